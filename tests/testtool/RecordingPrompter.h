/*
 * Stands in for the GUI's dialogs so that tests run without anyone to click. Message boxes are
 * written down and return at once, while questions and save dialogs take their results from queues
 * the test fills beforehand. PrompterScope installs the recorder and gives access to it, so a test
 * creates the scope first, queues answers through it, runs the code and then reads the records.
 * Answers are used up from the front, whereas records are appended in call order and never cleared
 * here.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "client/gui/Prompter.h"

namespace tirsel::test {

// Answers every box of the code under test and remembers what was shown; questions take the
// queued answers in order (Cancel when none is queued).
class RecordingPrompter : public quorva::gui::Prompter {
public:
    struct Box {
        QString kind;
        QString title;
        QString text;
    };

    void critical(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("critical"), title, text});
    }
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("warning"), title, text});
    }
    void information(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("information"), title, text});
    }
    void about(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("about"), title, text});
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton, QMessageBox::Icon) override
    {
        boxes.push_back({QStringLiteral("question"), title, text});
        // Grows with questions only, so its indexes differ from those of boxes: after a warning
        // and then a question, boxes holds two entries and offered one.
        offered.push_back(buttons);
        if (answers.empty()) {
            return QMessageBox::Cancel;
        }
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        // Acts as a cancelled dialog and, unlike saveFileName, leaves no record.
        return {};
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString& filter, const QString&) override
    {
        // Recorded before the queue is checked, so cancelled dialogs are listed too.
        saveDialogs.push_back({caption, dir, filter});
        if (saveNames.empty()) {
            return {};
        }
        QString name = saveNames.front();
        saveNames.pop_front();
        return name;
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

    QStringList titles() const
    {
        QStringList list;
        for (const Box& box : boxes) {
            list << box.title;
        }
        return list;
    }

    std::deque<Box> boxes;
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QMessageBox::StandardButtons> offered;
    // Names the save-file dialogs answer in turn (then none: cancelled), and each dialog's
    // caption, folder and filter.
    std::deque<QString> saveNames;
    std::deque<QStringList> saveDialogs;
};

// Installs a RecordingPrompter for a scope and restores the previous prompter afterwards.
class PrompterScope {
public:
    PrompterScope()
    {
        auto recording = std::make_unique<RecordingPrompter>();
        // The pointer must be taken before the move, which leaves recording null.
        m_prompter = recording.get();
        m_previous = quorva::gui::Prompter::install(std::move(recording));
    }
    // Ends the recorder's time as the installed prompter, so references obtained through the scope
    // must not be used after it.
    ~PrompterScope() { quorva::gui::Prompter::install(std::move(m_previous)); }
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

    RecordingPrompter& operator*() const { return *m_prompter; }
    RecordingPrompter* operator->() const { return m_prompter; }

private:
    RecordingPrompter* m_prompter = nullptr;
    std::unique_ptr<quorva::gui::Prompter> m_previous;
};

} // namespace tirsel::test
