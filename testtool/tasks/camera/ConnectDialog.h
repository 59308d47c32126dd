#pragma once

#include <QProgressDialog>
#include <QString>

#include "testtool/tasks/camera/ConnectThread.h"

namespace tirsel::project {
class CameraSettings;
}

namespace tirsel::tasks::camera {

// Modal progress dialog that connects the given client (the project's) on its own thread; a failure
// is shown in an "Error" box. Cancel (or closing the dialog) stops the attempt at once: the client
// ends a connect in progress when it is disconnected from another thread, so the wait for the
// thread when the dialog is destroyed is short and the window never freezes.
class ConnectDialog : public QProgressDialog {
    Q_OBJECT

public:
    ConnectDialog(const tirsel::project::CameraSettings* settings, tirsel::client::Client& client,
                  QWidget* parent = nullptr);
    ~ConnectDialog() override;

public slots:
    void connectThreadProgress(float fraction, const QString& text);
    void connectThreadDone(bool error, const QString& text);
    // Gives up the attempt unless it has already ended; a stopped attempt reports no error.
    void stopAttempt();

private:
    tirsel::client::Client& m_client;
    ConnectThread m_thread;
    bool m_finished = false;
    bool m_stopped = false;
};

} // namespace tirsel::tasks::camera
