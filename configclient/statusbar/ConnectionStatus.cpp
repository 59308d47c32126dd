/*
 * Keeps the label in line with the client by reading its state anew for every notice taken, rather
 * than trusting the notice to carry it.
 */
#include "configclient/statusbar/ConnectionStatus.h"

#include <QPixmap>

namespace dolvane::statusbar {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

ConnectionStatus::ConnectionStatus(Client& client, QWidget* parent)
    : QLabel(parent), m_client(client), m_notices(client, this, {UpdateEvent::ConnectionChanged})
{
    setMargin(3);
    // Shows the state already reached at construction, since notices only tell of later changes.
    refresh();
}

void ConnectionStatus::refresh()
{
    if (m_client.state() == Client::Connected) {
        setPixmap(QPixmap(QStringLiteral(":/images/icons/online.png")));
        setToolTip(tr("Connected to the server"));
    } else {
        setPixmap(QPixmap(QStringLiteral(":/images/icons/offline.png")));
        setToolTip(tr("Disconnected from the server"));
    }
}

void ConnectionStatus::customEvent(QEvent* event)
{
    std::uint32_t kinds = 0;
    if (m_notices.take(event, kinds)) {
        refresh();
    }
}

} // namespace dolvane::statusbar
