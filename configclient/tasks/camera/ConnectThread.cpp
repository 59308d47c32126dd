#include "configclient/tasks/camera/ConnectThread.h"

#include <exception>

#include "configclient/tasks/camera/CameraSettings.h"

namespace dolvane::tasks::camera {

ConnectThread::ConnectThread(CameraSettings* settings, quorva::com::client::Client& client)
    : m_address(settings->address), m_client(client)
{
}

void ConnectThread::run()
{
    if (m_client.state() == quorva::com::client::Client::Connected) {
        emit done(true, "Already connected.");
        return;
    }
    try {
        emit progress(0.33f, "Connecting to camera.");
        const QByteArray host = m_address.toLatin1();
        m_client.connect(host.constData());
        emit progress(0.66f, "Sending system time.");
        m_client.sendSystemTime();
    } catch (const std::exception& e) {
        emit done(true, QString::fromLocal8Bit(e.what()));
        return;
    }
    emit progress(1.0f, "Connected.");
    emit done(false, QString());
}

} // namespace dolvane::tasks::camera
