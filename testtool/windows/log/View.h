#pragma once

#include <QSize>

#include "client/gui/LogFollower.h"
#include "client/gui/NoticePoster.h"
#include "testtool/windows/FilteredLogView.h"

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
class View : public FilteredLogView {
    Q_OBJECT

public:
    // registry: the process-wide registry unless a test gives its own.
    explicit View(QWidget* parent = nullptr, quorva::logging::Logging* registry = nullptr);
    ~View() override;

    QSize sizeHint() const override { return QSize(400, 150); }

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
    // Entries queued before the event is handled are shown by that one event.
    quorva::gui::NoticePoster m_notices;
};

} // namespace tirsel::windows::log
