/*
 * Shows manual pages in a separate window with back, forward and contents buttons. A request
 * reuses the help window that belongs to the caller's top-level window or creates one, then loads
 * the page and remembers the contents page for its button. Clicked links pass through a handler
 * that decides between this window and the desktop, and the browser's signals keep the buttons and
 * the title current.
 */
#include "platform/htmlhelp/HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace htmlhelp {

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)),
      m_back(new QAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"), this)),
      m_forward(new QAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"), this)),
      m_contents(new QAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Contents"), this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window, so a pointer from showPage() is good only until then, and the
    // next request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(m_back);
    bar->addAction(m_forward);
    bar->addAction(m_contents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser);

    // Pages of the manual open here; anything else (the maker's site) goes to the desktop.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A relative link is resolved against the page shown: "b.html" on "/m/a.html" opens
        // "/m/b.html".
        if (link.isLocalFile() || link.isRelative()) {
            m_browser->setSource(m_browser->source().resolved(link));
        } else {
            QDesktopServices::openUrl(link);
        }
    });
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    // The page is looked up at the click, so a later open() changes where the button leads.
    connect(m_contents, &QAction::triggered, this,
            [this] { m_browser->setSource(m_contentsPage); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(m_browser->documentTitle()); });
}

HelpWindow* HelpWindow::showPage(const QString& page, const QString& contents, QWidget* owner)
{
    // The parent is the owner's top-level window, so all widgets inside it share one help window.
    // Without an owner there is nothing to search, and each call makes a new window.
    QWidget* parent = owner != nullptr ? owner->window() : nullptr;
    HelpWindow* window = parent != nullptr
                             ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
    if (window == nullptr) {
        window = new HelpWindow(parent);
        window->resize(window->sizeHint());
    }
    window->open(QUrl::fromLocalFile(page), QUrl::fromLocalFile(contents));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void HelpWindow::open(const QUrl& page, const QUrl& contents)
{
    m_contentsPage = contents;
    // A page already shown is not set again, which keeps the reader's place.
    if (m_browser->source() != page) {
        m_browser->setSource(page);
    }
}

} // namespace htmlhelp
