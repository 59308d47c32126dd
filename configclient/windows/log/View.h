#pragma once

#include <QWidget>

#include <atomic>

#include "client/gui/CoalescingPoster.h"
#include "client/gui/LogFollower.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logging.h"
#include "vision/util/Listener.h"

class QComboBox;
class QEvent;
class QTextEdit;

namespace dolvane::windows::log {

// The program's own log: a box chooses one logger of the logging registry, the text shows its
// entries one line each and grows while new entries arrive.
class View : public QWidget, public quorva::util::Listener<quorva::logging::LogEvent> {
    Q_OBJECT
public:
    // Posted to the view when queued lines or new loggers are waiting.
    static constexpr int LogUpdateEventType = 1000;

    // Shows the process-wide registry.
    explicit View(QWidget* parent = nullptr);
    // Shows the given registry (which must outlive the view).
    View(quorva::logging::Logging& registry, QWidget* parent);
    ~View() override;

    QSize sizeHint() const override;

    // Listener operation, on the logging thread under the logger's lock.
    void onEvent(const quorva::logging::LogEvent& event) override;

    QTextEdit* text() const { return m_text; }
    QComboBox* loggerBox() const { return m_loggerBox; }
    int currentLogger() const { return m_follower.current(); }

public slots:
    void onLogChanged(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    void refreshLoggerBox();

    quorva::logging::Logging& m_registry;
    QTextEdit* m_text;
    QComboBox* m_loggerBox;
    quorva::gui::LogFollower m_follower;
    // Set by a logging thread that found the followed index held by a logger the view does not
    // follow yet (the first logger appearing), cleared by the GUI thread when it reloads.
    std::atomic<bool> m_reloadWanted{false};
    quorva::gui::CoalescingPoster m_updates;
    // Loggers listed in the box, for the logging threads (which never touch the box).
    std::atomic<int> m_listedLoggers{0};
};

} // namespace dolvane::windows::log
