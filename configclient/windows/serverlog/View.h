#pragma once

#include <QWidget>

#include <atomic>

#include "client/UpdateEvent.h"
#include "client/gui/ServerLogFollower.h"
#include "vision/logging/LogEvent.h"
#include "vision/util/Listener.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QTextEdit;

namespace quorva::com::client {
class Client;
}

namespace dolvane::windows::serverlog {

// The connected camera server's log, from the protocol client's mirror of the server's loggers.
// "Update" switches the server's log streaming on and off; a box chooses the mirrored logger.
class View : public QWidget,
             public quorva::util::Listener<quorva::com::client::UpdateEvent>,
             public quorva::util::Listener<quorva::logging::LogEvent> {
    Q_OBJECT
public:
    // Posted to the view on a connection change, an "Update" change and queued lines.
    static constexpr int LogUpdateEventType = 1000;

    // Follows the given protocol client (which must outlive the view).
    View(quorva::com::client::Client& client, QWidget* parent = nullptr);
    // Removes both listeners; switches the server's streaming off when this view switched it on.
    ~View() override;

    QSize sizeHint() const override;

    // Connection notices, on the thread that connects or disconnects; the notice that the
    // mirror's loggers were replaced, on the receive thread.
    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    // Mirrored entries, on the receive thread under the client's data lock and the logger's lock.
    void onEvent(const quorva::logging::LogEvent& event) override;

    QTextEdit* text() const { return m_text; }
    QComboBox* loggerBox() const { return m_loggerBox; }
    QCheckBox* updateBox() const { return m_updateBox; }
    bool isStreaming() const { return m_stream.isStreaming(); }
    int currentLogger() const { return m_stream.current(); }

public slots:
    void onUpdateChanged(int state);
    void onLogChanged(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    void postUpdate();
    // Lists the mirror's loggers again and shows one: the first, or with keepSelection the one
    // at the chosen index while there is one.
    void refillLoggerBox(bool keepSelection);

    quorva::com::client::Client& m_client;
    QTextEdit* m_text;
    QComboBox* m_loggerBox;
    QCheckBox* m_updateBox;
    quorva::gui::ServerLogFollower m_stream;
    std::atomic<bool> m_updatePosted{false};
};

} // namespace dolvane::windows::serverlog
