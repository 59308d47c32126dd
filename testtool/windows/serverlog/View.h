#pragma once

#include <QSize>
#include <QWidget>

#include <array>
#include <atomic>
#include <vector>

#include "client/UpdateEvent.h"
#include "client/gui/ServerLogFollower.h"
#include "vision/logging/LogEvent.h"
#include "vision/util/Listener.h"

class QComboBox;
class QEvent;
class QToolButton;

namespace quorva::com::client {
class Client;
}

namespace tirsel::windows::serverlog {

class LogList;

// The connected camera server's logs, from the protocol client's mirror of the server loggers:
// while the streaming button is checked and the tool is connected, the server's log streaming
// is on, the selector lists the server's loggers and the list shows the chosen one's entries,
// filtered by level, followed by every entry the server pushes. The filters and the button's
// state are kept in the settings group "serverlogs".
class View : public QWidget,
             public quorva::util::Listener<quorva::com::client::UpdateEvent>,
             public quorva::util::Listener<quorva::logging::LogEvent> {
    Q_OBJECT

public:
    // Posted to the view on a connection change, a streaming change and pushed entries.
    static constexpr int LogUpdateEventType = 1000;

    // Follows client (the project's when null), which outlives the view.
    explicit View(QWidget* parent = nullptr, quorva::com::client::Client* client = nullptr);
    // Leaves both listener lists, stores the settings and switches the server's streaming off
    // when this view switched it on.
    ~View() override;

    QSize sizeHint() const override { return QSize(400, 150); }

    // Connection notices (on the connecting or disconnecting thread) and the notice that the
    // mirror's loggers were replaced (on the receive thread).
    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    // Mirrored entries, on the receive thread under the client's data lock and the logger's lock.
    void onEvent(const quorva::logging::LogEvent& event) override;

    LogList* list() const { return m_list; }
    QComboBox* selector() const { return m_selector; }
    QToolButton* streamingButton() const { return m_streamingButton; }
    QToolButton* filterButton(int level) const { return m_filterButtons[level]; }
    bool isStreaming() const { return m_stream.isStreaming(); }
    int selectedLogger() const { return m_selectedLogger; }

public slots:
    void onLogChanged(int index);
    void onUpdateChanged(bool checked);
    void onFineFilterUpdate(bool on);
    void onInfoFilterUpdate(bool on);
    void onWarningFilterUpdate(bool on);
    void onErrorFilterUpdate(bool on);

protected:
    void customEvent(QEvent* event) override;

private:
    void postUpdate();
    void handleUpdate();
    // Lists the mirror's loggers again and shows one: the first, or with keepSelection the one
    // chosen before while there is one.
    void refillSelector(bool keepSelection);
    void refresh();
    void setFilter(int level, bool on);
    void appendShown(const std::vector<quorva::logging::LogEntry>& entries);

    quorva::com::client::Client& m_client;
    LogList* m_list = nullptr;
    QComboBox* m_selector = nullptr;
    QToolButton* m_streamingButton = nullptr;
    std::array<QToolButton*, 4> m_filterButtons{};
    std::array<bool, 4> m_filters{true, true, true, true};
    int m_selectedLogger = 0;
    quorva::gui::ServerLogFollower m_stream;
    std::atomic<bool> m_updatePosted{false};
};

} // namespace tirsel::windows::serverlog
