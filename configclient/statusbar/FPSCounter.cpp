/*
 * Counts NewData events in an atomic that a GUI timer empties once per period, while connection
 * notices start and stop that timer and show or hide the label.
 */
#include "configclient/statusbar/FPSCounter.h"

namespace dolvane::statusbar {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

FPSCounter::FPSCounter(Client& client, QWidget* parent)
    : QLabel(parent), m_client(client), m_timer(this), m_notices(this)
{
    m_notices.listen<UpdateEvent>(client, [this](const UpdateEvent& event) {
        if (event.kind == UpdateEvent::NewData) {
            m_frames.fetch_add(1);
        }
        return event.kind == UpdateEvent::ConnectionChanged ? 0 : -1;
    });
    setMargin(3);
    hide();
    connect(&m_timer, &QTimer::timeout, this, &FPSCounter::updateRate);
}

void FPSCounter::updateRate()
{
    // Reading and resetting in one step loses no frame counted in between. With 45 frames in 1500
    // ms the text is "30.0 fps".
    const int frames = m_frames.exchange(0);
    setText(QString::number(frames / (PeriodMillis / 1000.0), 'f', 1) + QStringLiteral(" fps"));
}

void FPSCounter::customEvent(QEvent* event)
{
    std::uint32_t kinds = 0;
    if (!m_notices.take(event, kinds)) {
        return;
    }
    if (m_client.state() == Client::Connected) {
        m_timer.start(PeriodMillis);
        show();
    } else {
        m_timer.stop();
        hide();
    }
}

} // namespace dolvane::statusbar
