#pragma once

#include <QString>
#include <QThread>

namespace tirsel::client {
class Client;
}
namespace tirsel::project {
class CameraSettings;
}

namespace tirsel::tasks::camera {

// Connects the given client to the camera settings' address off the GUI thread, reporting
// progress(fraction 0..1, step text) and done(error, text). The thread reaches nothing but what
// it is given when it is built; the client must outlive it.
class ConnectThread : public QThread {
    Q_OBJECT

public:
    ConnectThread(const tirsel::project::CameraSettings* settings, tirsel::client::Client& client,
                  QObject* parent = nullptr);

signals:
    void progress(float fraction, const QString& text);
    void done(bool error, const QString& text);

protected:
    void run() override;

private:
    // Copied on the GUI thread: the project tree may edit the settings meanwhile.
    QString m_address;
    tirsel::client::Client& m_client;
};

} // namespace tirsel::tasks::camera
