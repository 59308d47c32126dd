#pragma once

// A prompter for Qt Tests: it records every box and dialog the code under test opens and
// answers from queues the test fills beforehand.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

#include "client/gui/Prompter.h"

namespace quorva::test {

class ScriptedPrompter : public quorva::gui::Prompter {
public:
    struct Prompt {
        QString kind; // "critical", "warning", "information", "about", "question", "open",
                      // "save", "directory"
        QString title;
        QString text;                      // the message, or the file dialog's filter
        QString defaultSuffix = QString(); // of a save dialog
    };

    // Answers, used in order; an empty queue answers a question with Cancel (or No when Cancel
    // is not offered) and a file dialog with an empty name.
    QList<QMessageBox::StandardButton> answers;
    QStringList fileNames;
    QList<Prompt> prompts;

    void critical(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void information(QWidget*, const QString& title, const QString& text) override;
    void about(QWidget*, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon) override;
    QString openFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString& filter, const QString& defaultSuffix) override;
    QString existingDirectory(QWidget*, const QString& caption, const QString& dir) override;

    // "kind: title: text" of every prompt so far, for readable comparisons.
    QStringList lines() const;
    void clear();
};

// Installs a ScriptedPrompter for the lifetime of the object and restores the previous one.
class ScopedPrompter {
public:
    ScopedPrompter();
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

    ScriptedPrompter& operator*() { return *m_prompter; }
    ScriptedPrompter* operator->() { return m_prompter; }

private:
    ScriptedPrompter* m_prompter;
    std::unique_ptr<quorva::gui::Prompter> m_previous;
};

} // namespace quorva::test
