#pragma once

#include <QProgressDialog>

#include "configclient/tasks/camera/ConnectThread.h"

namespace dolvane::tasks::camera {

// The modal progress dialog of one connection attempt: runs a ConnectThread at once and shows
// its steps; a failure is an "Error" box. Reaching 1000 closes it by itself. The destructor waits
// for the thread (whose connect is bounded by the client's time-outs).
class ConnectDialog : public QProgressDialog {
    Q_OBJECT

public:
    ConnectDialog(CameraSettings* settings, quorva::com::client::Client& client,
                  QWidget* parent = nullptr);
    ~ConnectDialog() override;

private slots:
    void connectThreadProgress(float value, const QString& text);
    void connectThreadDone(bool error, const QString& message);

private:
    ConnectThread m_thread;
};

} // namespace dolvane::tasks::camera
