#pragma once

#include <QSize>

#include "client/gui/NoticePoster.h"
#include "client/gui/ServerLogFollower.h"
#include "testtool/windows/FilteredLogView.h"

class QComboBox;
class QEvent;
class QToolButton;

namespace quorva::com::client {
class Client;
}

namespace tirsel::windows::serverlog {

// The connected camera server's logs, from the protocol client's mirror of the server loggers:
// while the streaming button is checked and the tool is connected, the server's log streaming
// is on, the selector lists the server's loggers and the list shows the chosen one's entries,
// filtered by level, followed by every entry the server pushes. The filters and the button's
// state are kept in the settings group "serverlogs".
class View : public FilteredLogView {
    Q_OBJECT

public:
    // Follows client, which outlives the view.
    explicit View(quorva::com::client::Client& client, QWidget* parent = nullptr);
    // Stops listening, stores the settings and switches the server's streaming off
    // when this view switched it on.
    ~View() override;

    QSize sizeHint() const override { return QSize(400, 150); }

    QComboBox* selector() const { return m_selector; }
    QToolButton* streamingButton() const { return m_streamingButton; }
    bool isStreaming() const { return m_stream.isStreaming(); }
    int selectedLogger() const { return m_selectedLogger; }

public slots:
    void onLogChanged(int index);
    void onUpdateChanged(bool checked);

protected:
    void customEvent(QEvent* event) override;

private:
    void handleUpdate();
    void refresh() override;

    quorva::com::client::Client& m_client;
    QComboBox* m_selector = nullptr;
    QToolButton* m_streamingButton = nullptr;
    int m_selectedLogger = 0;
    quorva::gui::ServerLogFollower m_stream;
    // A connection change, a streaming change or pushed entries: one event for all that waits.
    quorva::gui::NoticePoster m_notices;
};

} // namespace tirsel::windows::serverlog
