#pragma once

#include <QString>
#include <QThread>

namespace tirsel::project {
class CameraSettings;
}

namespace tirsel::tasks::camera {

// Connects the project's client to the camera settings' address off the GUI thread, reporting
// progress(fraction 0..1, step text) and done(error, text).
class ConnectThread : public QThread {
    Q_OBJECT

public:
    explicit ConnectThread(const tirsel::project::CameraSettings* settings,
                           QObject* parent = nullptr);

signals:
    void progress(float fraction, const QString& text);
    void done(bool error, const QString& text);

protected:
    void run() override;

private:
    // Copied on the GUI thread: the project tree may edit the settings meanwhile.
    QString m_address;
};

} // namespace tirsel::tasks::camera
