#pragma once

#include <QSize>

#include "client/gui/CoalescingPoster.h"
#include "client/gui/LogFollower.h"
#include "testtool/windows/FilteredLogView.h"
#include "vision/logging/LogEvent.h"
#include "vision/util/Listener.h"

class QEvent;
class QToolButton;

namespace quorva::logging {
class Logger;
class Logging;
} // namespace quorva::logging

namespace tirsel::windows::log {

// The tool's own log: the entries of the registry's logger "Client", filtered by level, saved
// as a log file (*.wpn) or cleared. Entries logged on any thread are queued by the follower and
// shown on the GUI thread; the filters are kept in the settings group "logs".
class View : public FilteredLogView, public quorva::util::Listener<quorva::logging::LogEvent> {
    Q_OBJECT

public:
    static constexpr int LogUpdateEventType = 1000;

    // registry: the process-wide registry unless a test gives its own.
    explicit View(QWidget* parent = nullptr, quorva::logging::Logging* registry = nullptr);
    ~View() override;

    QSize sizeHint() const override { return QSize(400, 150); }

    // Any thread, under the entry's logger lock.
    void onEvent(const quorva::logging::LogEvent& event) override;

    QToolButton* saveButton() const { return m_saveButton; }
    QToolButton* clearButton() const { return m_clearButton; }

public slots:
    // True when the file was written.
    bool onSaveLogPressed();
    void onClearLogPressed();

protected:
    void customEvent(QEvent* event) override;

private:
    void refresh() override;
    quorva::logging::Logger& clientLogger() const;

    quorva::logging::Logging& m_registry;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_clearButton = nullptr;
    quorva::gui::LogFollower m_follower;
    quorva::gui::CoalescingPoster m_updates;
};

} // namespace tirsel::windows::log
