#pragma once

#include <QDialog>

#include "configclient/tasks/camera/UninstallServerThread.h"

class QDialogButtonBox;
class QProgressDialog;

namespace dolvane::tasks::camera {

// Asks "Uninstall Server?" and on OK removes the server from the camera in a worker, showing
// each step. Closing the dialog (Cancel, Escape, close button) stops a running removal.
class UninstallServerDialog : public QDialog {
    Q_OBJECT

public:
    explicit UninstallServerDialog(CameraAccess access, QWidget* parent = nullptr);
    ~UninstallServerDialog() override;

    void reject() override;

private slots:
    void uninstallServer();
    void uninstallThreadProgress(float done, const QString& currentAction);
    void uninstallThreadDone(bool error, const QString& errorText);

private:
    UninstallServerThread m_thread;
    QProgressDialog* m_progress;
    QDialogButtonBox* m_buttons;
    bool m_closing = false;
};

} // namespace dolvane::tasks::camera
