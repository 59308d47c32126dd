#pragma once

#include <QLabel>

#include "client/Client.h"
#include "client/gui/UpdateNoticePoster.h"

namespace dolvane::statusbar {

// Shows whether the protocol client is connected: an online or offline picture with a tool
// tip. Connection notices arrive on other threads and are re-read on the GUI thread.
class ConnectionStatus : public QLabel {
    Q_OBJECT

public:
    ConnectionStatus(quorva::com::client::Client& client, QWidget* parent = nullptr);

    // Sets picture and tool tip from the client's connection state.
    void refresh();

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::statusbar
