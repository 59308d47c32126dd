#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace quorva::gui {

// Every message box, question and file dialog of the client programs goes through the current
// prompter, so that tests can answer them without a person. The default (DialogPrompter) shows
// the real Qt dialogs. Only the GUI thread calls a prompter.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Message boxes with one OK button.
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void about(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with the given buttons; returns the button chosen (the Escape button, or
    // NoButton, when the box was closed otherwise). `icon` selects the look of the box.
    virtual QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
             QMessageBox::Icon icon = QMessageBox::Question) = 0;

    // File dialogs; an empty result means the user cancelled. A save dialog with a default
    // suffix (without the dot) adds it to a typed name that has none.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter,
                                 const QString& defaultSuffix = QString()) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir) = 0;

    // The current prompter; a DialogPrompter until one is installed.
    static Prompter& current();
    // Installs a prompter and returns the previous one (null restores the default).
    static std::unique_ptr<Prompter> install(std::unique_ptr<Prompter> prompter);
};

// Shorthand for Prompter::current().
inline Prompter& prompter()
{
    return Prompter::current();
}

} // namespace quorva::gui
