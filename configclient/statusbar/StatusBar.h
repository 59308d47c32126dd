#pragma once

#include <QStatusBar>

#include "client/Client.h"

namespace dolvane::statusbar {

class ConnectionStatus;
class FPSCounter;

// The main window's status bar: the connection status, then the frame rate.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    StatusBar(quorva::com::client::Client& client, QWidget* parent = nullptr);

    ConnectionStatus* connectionStatus() const { return m_connectionStatus; }
    FPSCounter* fpsCounter() const { return m_fpsCounter; }

private:
    ConnectionStatus* m_connectionStatus;
    FPSCounter* m_fpsCounter;
};

} // namespace dolvane::statusbar
