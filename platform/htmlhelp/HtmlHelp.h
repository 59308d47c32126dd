#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace htmlhelp {

// Help files as HTML pages. A help file name such as "<helpdir>/Dolvane_en.chm" stands for the
// folder "<helpdir>/Dolvane_en" that holds "index.html" (the table of contents) and
// "context-<number>.html" per help context. A page opens in the desktop's HTML viewer where the
// desktop has one, and otherwise in the program's own help window (HelpWindow), so the manual
// always opens.
class HtmlHelp {
public:
    // The outcome of opening a page: empty when it is shown, else a text for the user.
    struct Result {
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    // Where pages open: Automatic asks the desktop whether it has an HTML viewer (see
    // desktopHasViewer); the others force one way (tests, and users who set it).
    enum class Viewer { Automatic, Desktop, HelpWindow };
    static void setViewer(Viewer viewer);
    static Viewer viewer();

    // Whether the desktop has a program for HTML pages: a display of its own (not the offscreen
    // or minimal platform) and a BROWSER variable or a handler of text/html that xdg-mime names
    // and that is installed. Asked each time help opens (a few milliseconds).
    static bool desktopHasViewer();

    // The folder and the page a help file and context stand for (context < 0: contents).
    static QString folderOf(const QString& helpFile);
    static QString pageOf(const QString& helpFile, int context);

    // Opens the table of contents or the page of a help context; the help window belongs to
    // owner's window (none: a window of its own). A missing page, or a desktop viewer that
    // refuses it, gives a Result with the reason; nothing is thrown.
    static Result displayTopics(const QString& helpFile, QWidget* owner = nullptr);
    static Result displayContext(const QString& helpFile, int context, QWidget* owner = nullptr);

private:
    static Result open(const QString& page, const QString& contents, QWidget* owner);
};

} // namespace htmlhelp
