#pragma once

#include <QString>
#include <QUrl>

namespace htmlhelp {

// Help files as HTML pages opened with the desktop's viewer. A help file name such as
// "<helpdir>/Dolvane_en.chm" stands for the folder "<helpdir>/Dolvane_en" that holds
// "index.html" (the table of contents) and "context-<number>.html" per help context.
class HtmlHelp {
public:
    // The outcome of opening a page: empty when it was handed to the viewer, else a text for
    // the user.
    struct Result {
        QString error;
        bool ok() const { return error.isEmpty(); }
    };

    // The folder and the page a help file and context stand for (context < 0: contents).
    static QString folderOf(const QString& helpFile);
    static QString pageOf(const QString& helpFile, int context);

    // Opens the table of contents or the page of a help context. A missing page or a desktop
    // without a viewer gives a Result with the reason; nothing is thrown.
    static Result displayTopics(const QString& helpFile);
    static Result displayContext(const QString& helpFile, int context);

private:
    static Result open(const QString& page);
};

} // namespace htmlhelp
