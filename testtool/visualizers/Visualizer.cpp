/*
 * Builds the central frame and decides which page is in front and how large it is. The data does
 * not pass through here: the hub's requests go straight to the view concerned, which takes them
 * over and then emits activate(), and only then does the frame switch pages. The auto-resize flag
 * is read once on construction, drives both the button and the scroll area, and is stored on
 * destruction.
 */
#include "testtool/visualizers/Visualizer.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "testtool/SettingsKeys.h"
#include "testtool/util/SignalManager.h"
#include "testtool/visualizers/ImageObjectsView.h"
#include "testtool/visualizers/MatchingsView.h"

namespace tirsel::visualizers {

using util::SignalManager;

namespace {
const auto& AutoResize = SettingsKeys::Visualizer::autoResize;

// A size to give a page: its maximum where it has one, else what it asks for.
QSize nativeSize(const QWidget& page)
{
    // After a 1280 x 960 image the image page has exactly that maximum, so it returns to the
    // image's native size. Before the first image it has none and falls through to its hint, at
    // least 320 x 240.
    const QSize maximum = page.maximumSize();
    if (maximum.width() < QWIDGETSIZE_MAX && maximum.height() < QWIDGETSIZE_MAX) {
        return maximum;
    }
    // A plain QWidget without a layout, such as the empty page, hints at (-1, -1); the minimum
    // size lifts that to (0, 0).
    return page.sizeHint().expandedTo(page.minimumSize());
}
} // namespace

Visualizer::Visualizer(QWidget* parent, SignalManager* hub) : QFrame(parent)
{
    if (hub == nullptr) {
        hub = SignalManager::singleton();
    }
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);

    // Read before the widgets are made, because the button and the scroll area both start from it.
    m_autoResize = AutoResize.value();

    const QString icon = QStringLiteral(":/icons/doc_resize.png");
    m_autoResizeButton = new QToolButton(this);
    m_autoResizeButton->setObjectName(QStringLiteral("autoResize"));
    m_autoResizeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_autoResizeButton->setAutoRaise(true);
    m_autoResizeButton->setMinimumSize(31, 30);
    m_autoResizeButton->setToolTip(QStringLiteral("Auto resize view."));
    m_autoResizeButton->setIcon(QIcon(icon));
    m_autoResizeButton->setCheckable(true);
    // Set before toggled is connected: the handler uses the scroll area and the stack, which do
    // not exist yet.
    m_autoResizeButton->setChecked(m_autoResize);
    m_autoResizeButton->setWhatsThis(
        QStringLiteral("<img src=\"") + icon +
        QStringLiteral("\" align=\"absmiddle\">&nbsp;&nbsp;<b>") + tr("Auto resize view") +
        QStringLiteral("</b><br><br> ") +
        tr("If this tool button is checked, the visualisation is automatically resized to the "
           "maximum size fitting into the visualisation area. The aspect ratio is "
           "prevented.<br><br><em><b>Note:</b> The visualisation cannot be resized to a size "
           "smaller than a specific  minimum size (e.g. the image's native width and height in "
           "pixels, when displaying an camera image).</em>"));
    connect(m_autoResizeButton, &QToolButton::toggled, this, &Visualizer::on_autoResize_toggled);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_autoResizeButton);
    buttonRow->addStretch();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_scrollArea->setWidgetResizable(m_autoResize);
    m_scrollArea->setWhatsThis(QStringLiteral(
        "<b>Visualizing area</b><br><div>According to the item selected in the <b>project "
        "tree</b>, this area provides a visualisation of the selected element.<br><br>The most "
        "simple visualisation is drawing the base image ( <img src=\":/icons/image.png\" > ) of "
        "a test record. A test record item ( <img src=\":/icons/tag.png\"> ) e.g. provides a "
        "more advanced visualisation technique by overlaying the test record's base image with "
        "the related objects obtained from the image anaylsis.</div>"));

    // Connected before the views are made: the empty page is current before they clear.
    connect(hub, &SignalManager::showNothing, this, &Visualizer::showNothing);
    m_stack = new QStackedWidget;
    // Pages are added in the order of the Page enum, because showNothing() selects by index: empty
    // 0, image 1, matchings 2.
    m_stack->addWidget(new QWidget);
    // The views get the resolved hub, so they and this frame follow the same one. addWidget()
    // makes the stack their parent, and the image view resizes that parent when an image arrives.
    m_imageView = new ImageObjectsView(nullptr, hub);
    m_stack->addWidget(m_imageView);
    m_matchingsView = new MatchingsView(nullptr, hub);
    m_stack->addWidget(m_matchingsView);
    // The scroll area takes ownership of the stack, which was made without a parent.
    m_scrollArea->setWidget(m_stack);

    connect(m_imageView, &ImageObjectsView::activate, this, &Visualizer::on_widget_activate);
    // An image that expired before its request arrived comes as showImage or showObjects, not as
    // showNothing, so the view has to report it for the empty page to appear.
    connect(m_imageView, &ImageObjectsView::cleared, this, &Visualizer::showNothing);
    connect(m_matchingsView, &MatchingsView::activate, this, &Visualizer::on_widget_activate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->addLayout(buttonRow);
    column->addWidget(m_scrollArea);
}

Visualizer::~Visualizer()
{
    // The one place where the flag is written to the settings; toggling changes only the member.
    AutoResize.setValue(m_autoResize);
}

void Visualizer::on_autoResize_toggled(bool on)
{
    m_autoResize = on;
    // Switched before the resizing below: while the flag is on, the scroll area fits the stack to
    // its viewport again after a resize. Turning it on needs no more than this call.
    m_scrollArea->setWidgetResizable(on);
    QWidget* page = m_stack->currentWidget();
    if (!on && page != nullptr) {
        // The empty page and the table have no maximum: they keep a size of their own instead
        // of growing to the largest widget size.
        page->resize(nativeSize(*page));
        // The scroll area holds the stack and not the page, so the stack needs the size too: at
        // 1280 x 960 in a smaller viewport, it gets scroll bars.
        m_stack->resize(page->size());
    }
}

void Visualizer::on_widget_activate(QWidget* page)
{
    // The page has to be one of the stack's own; both views pass themselves with activate().
    m_stack->setCurrentWidget(page);
}

void Visualizer::showNothing()
{
    // Only the page changes. On the hub's signal the views clear themselves through their own
    // connections; after cleared() the table keeps its matchings behind the empty page.
    m_stack->setCurrentIndex(EmptyPage);
}

} // namespace tirsel::visualizers
