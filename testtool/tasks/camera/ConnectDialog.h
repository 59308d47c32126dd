#pragma once

#include <QProgressDialog>
#include <QString>

#include "testtool/tasks/camera/ConnectThread.h"

namespace tirsel::project {
class CameraSettings;
}

namespace tirsel::tasks::camera {

// Modal progress dialog that connects the project's client on its own thread; a failure is
// shown in an "Error" box. Cancel closes the dialog; the attempt itself ends on its own (the
// client's connect time-outs bound it), and the dialog waits for it when destroyed.
class ConnectDialog : public QProgressDialog {
    Q_OBJECT

public:
    ConnectDialog(const tirsel::project::CameraSettings* settings, QWidget* parent = nullptr);
    ~ConnectDialog() override;

public slots:
    void connectThreadProgress(float fraction, const QString& text);
    void connectThreadDone(bool error, const QString& text);

private:
    ConnectThread m_thread;
};

} // namespace tirsel::tasks::camera
