/*
 * Creates both indicators as children of the bar, which therefore deletes them, and adds them from
 * the left without stretch.
 */
#include "configclient/statusbar/StatusBar.h"

#include "configclient/statusbar/ConnectionStatus.h"
#include "configclient/statusbar/FPSCounter.h"

namespace dolvane::statusbar {

StatusBar::StatusBar(quorva::com::client::Client& client, QWidget* parent)
    : QStatusBar(parent), m_connectionStatus(new ConnectionStatus(client, this)),
      m_fpsCounter(new FPSCounter(client, this))
{
    setSizeGripEnabled(true);
    addWidget(m_connectionStatus, 0);
    addWidget(m_fpsCounter, 0);
}

} // namespace dolvane::statusbar
