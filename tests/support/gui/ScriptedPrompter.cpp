/*
 * Stands in for the program's message boxes and file dialogs: a call appends an entry to `prompts`
 * and returns without opening a window. Questions take their reply from the front of `answers`,
 * while the three file dialogs share `fileNames`, so a test queues replies in the order the code
 * under test will ask. ScopedPrompter puts such an object in place through Prompter::install and
 * hands the earlier one back when it is destroyed.
 */
#include "tests/support/gui/ScriptedPrompter.h"

namespace quorva::test {

void ScriptedPrompter::critical(QWidget*, const QString& title, const QString& text)
{
    prompts.append({QStringLiteral("critical"), title, text});
}

void ScriptedPrompter::warning(QWidget*, const QString& title, const QString& text)
{
    prompts.append({QStringLiteral("warning"), title, text});
}

void ScriptedPrompter::information(QWidget*, const QString& title, const QString& text)
{
    prompts.append({QStringLiteral("information"), title, text});
}

void ScriptedPrompter::about(QWidget*, const QString& title, const QString& text)
{
    prompts.append({QStringLiteral("about"), title, text});
}

QMessageBox::StandardButton ScriptedPrompter::question(QWidget*, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton,
                                                       QMessageBox::Icon)
{
    prompts.append({QStringLiteral("question"), title, text});
    if (!answers.isEmpty()) {
        return answers.takeFirst();
    }
    // The caller's default button is ignored: Yes|No gives No, Yes|No|Cancel gives Cancel.
    return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
}

QString ScriptedPrompter::openFileName(QWidget*, const QString& caption, const QString&,
                                       const QString& filter)
{
    prompts.append({QStringLiteral("open"), caption, filter});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedPrompter::saveFileName(QWidget*, const QString& caption, const QString&,
                                       const QString& filter, const QString& defaultSuffix)
{
    // The suffix is recorded but not appended; a queued name comes back exactly as the test wrote
    // it.
    prompts.append({QStringLiteral("save"), caption, filter, defaultSuffix});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedPrompter::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    prompts.append({QStringLiteral("directory"), caption, QString()});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QStringList ScriptedPrompter::lines() const
{
    QStringList out;
    for (const Prompt& prompt : prompts) {
        out << prompt.kind + QStringLiteral(": ") + prompt.title + QStringLiteral(": ") +
                   prompt.text;
    }
    return out;
}

void ScriptedPrompter::clear()
{
    // Unused replies go too, so none is left over for a later step.
    prompts.clear();
    answers.clear();
    fileNames.clear();
}

ScopedPrompter::ScopedPrompter()
{
    // The plain pointer is taken before the move, because ownership passes to install().
    auto prompter = std::make_unique<ScriptedPrompter>();
    m_prompter = prompter.get();
    m_previous = quorva::gui::Prompter::install(std::move(prompter));
}

ScopedPrompter::~ScopedPrompter()
{
    quorva::gui::Prompter::install(std::move(m_previous));
}

} // namespace quorva::test
