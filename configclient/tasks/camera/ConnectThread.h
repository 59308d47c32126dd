#pragma once

#include <QString>
#include <QThread>

#include "client/Client.h"

namespace dolvane::tasks::camera {

class CameraSettings;

// Connects the protocol client to the address of the camera settings and sends the local time,
// reporting each step. Emits done(true, text) for a failure (also "Already connected."), else
// progress 0.33, 0.66, 1.0 and done(false, "").
class ConnectThread : public QThread {
    Q_OBJECT

public:
    // The address is taken now, on the GUI thread.
    ConnectThread(CameraSettings* settings, quorva::com::client::Client& client);

signals:
    void progress(float value, const QString& text);
    void done(bool error, const QString& message);

protected:
    void run() override;

private:
    QString m_address;
    quorva::com::client::Client& m_client;
};

} // namespace dolvane::tasks::camera
