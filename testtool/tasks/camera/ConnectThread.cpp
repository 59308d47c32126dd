#include "testtool/tasks/camera/ConnectThread.h"

#include <exception>

#include "testtool/project/CameraSettings.h"
#include "testtool/project/Project.h"

namespace tirsel::tasks::camera {

ConnectThread::ConnectThread(const tirsel::project::CameraSettings* settings, QObject* parent)
    : QThread(parent), m_address(settings != nullptr ? settings->address : QString())
{
    setTerminationEnabled(false);
}

void ConnectThread::run()
{
    tirsel::client::Client& client = tirsel::project::Project::singleton().client;
    if (client.state() == quorva::com::client::Client::Connected) {
        emit done(true, QStringLiteral("Already connected."));
        return;
    }
    emit progress(0.5F, QStringLiteral("Connecting to camera."));
    try {
        client.connect(m_address.toLatin1().constData());
    } catch (const std::exception& e) {
        emit done(true, QString::fromLocal8Bit(e.what()));
        return;
    }
    emit progress(1.0F, QStringLiteral("Connected."));
    emit done(false, QString());
}

} // namespace tirsel::tasks::camera
