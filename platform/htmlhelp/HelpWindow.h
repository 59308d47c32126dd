#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

namespace htmlhelp {

// The program's own help window, for desktops without an HTML viewer: a text browser with Back,
// Forward and Contents. Its title is the shown page's title. Links between the help pages stay
// in the window; links to the web go to the desktop.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // Shows the page in the help window of owner's window (made on first use and raised
    // afterwards; without an owner a window of its own); `contents` is the page the Contents
    // button goes back to. Returns that window.
    static HelpWindow* showPage(const QString& page, const QString& contents, QWidget* owner);

    QTextBrowser* browser() const { return m_browser; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* contentsAction() const { return m_contents; }
    QUrl contentsPage() const { return m_contentsPage; }

    QSize sizeHint() const override { return QSize(760, 600); }

private:
    explicit HelpWindow(QWidget* parent);
    void open(const QUrl& page, const QUrl& contents);

    QTextBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_contents;
    QUrl m_contentsPage;
};

} // namespace htmlhelp
