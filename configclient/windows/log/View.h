#pragma once

#include <QWidget>

#include <atomic>

#include "client/gui/LogFollower.h"
#include "client/gui/NoticePoster.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logging.h"

class QComboBox;
class QEvent;
class QTextEdit;

namespace dolvane::windows::log {

// The program's own log: a box chooses one logger of the logging registry, the text shows its
// entries one line each and grows while new entries arrive.
class View : public QWidget {
    Q_OBJECT
public:
    // Shows the process-wide registry.
    explicit View(QWidget* parent = nullptr);
    // Shows the given registry (which must outlive the view).
    View(quorva::logging::Logging& registry, QWidget* parent);
    ~View() override;

    QSize sizeHint() const override;

    QTextEdit* text() const { return m_text; }
    QComboBox* loggerBox() const { return m_loggerBox; }
    int currentLogger() const { return m_follower.current(); }

public slots:
    void onLogChanged(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    // A new entry, on the logging thread under its logger's lock: 0 when lines are queued or
    // loggers wait to be listed, else -1.
    int noticeOf(const quorva::logging::LogEvent& event);
    void refreshLoggerBox();

    quorva::logging::Logging& m_registry;
    QTextEdit* m_text;
    QComboBox* m_loggerBox;
    quorva::gui::LogFollower m_follower;
    // Set by a logging thread that found the followed index held by a logger the view does not
    // follow yet (the first logger appearing), cleared by the GUI thread when it reloads.
    std::atomic<bool> m_reloadWanted{false};
    // Loggers listed in the box, for the logging threads (which never touch the box).
    std::atomic<int> m_listedLoggers{0};
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::windows::log
