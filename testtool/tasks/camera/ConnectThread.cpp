/*
 * Makes one connection attempt per run and reports it through signals emitted on the worker
 * thread. Each path through run() ends with a single done().
 */
#include "testtool/tasks/camera/ConnectThread.h"

#include <exception>

#include "testtool/client/Client.h"
#include "testtool/project/CameraSettings.h"

namespace tirsel::tasks::camera {

// Null settings are accepted and give an empty address.
ConnectThread::ConnectThread(const tirsel::project::CameraSettings* settings,
                             tirsel::client::Client& client, QObject* parent)
    : QThread(parent), m_address(settings != nullptr ? settings->address : QString()),
      m_client(client)
{
    setTerminationEnabled(false);
}

void ConnectThread::run()
{
    tirsel::client::Client& client = m_client;
    if (client.state() == quorva::com::client::Client::Connected) {
        emit done(true, QStringLiteral("Already connected."));
        return;
    }
    emit progress(0.5F, QStringLiteral("Connecting to camera."));
    try {
        // Characters outside Latin-1 are lost in the conversion; the temporary byte array lives
        // until connect() returns.
        client.connect(m_address.toLatin1().constData());
    } catch (const std::exception& e) {
        // An exception must not leave run(), so the failure travels as text.
        emit done(true, QString::fromLocal8Bit(e.what()));
        return;
    }
    emit progress(1.0F, QStringLiteral("Connected."));
    emit done(false, QString());
}

} // namespace tirsel::tasks::camera
