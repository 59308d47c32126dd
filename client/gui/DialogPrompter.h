/*
 * Shows messages, questions and file choosers as blocking Qt dialogs and hands the user's answer
 * back as the return value. Critical, warning, information and question boxes share one path that
 * widens the box to fit its title, while the about box and the open and folder choosers go
 * straight to Qt's static functions.
 */
#pragma once

#include "client/gui/Prompter.h"

namespace quorva::gui {

// The prompter of a running program: the real QMessageBox and QFileDialog, modal over `parent`.
class DialogPrompter : public Prompter {
public:
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    // With a suffix of "txt", typing "plan" gives "plan.txt"; cancelling gives an empty string.
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter, const QString& defaultSuffix) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
};

} // namespace quorva::gui
