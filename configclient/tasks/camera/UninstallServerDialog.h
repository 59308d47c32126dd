#pragma once

#include <QDialog>

#include "configclient/tasks/camera/UninstallServerThread.h"

class QDialogButtonBox;
class QProgressDialog;

namespace dolvane::tasks::camera {

// Asks "Uninstall Server?" and on OK removes the server from the camera in a worker, showing
// each step. A close asked for during the removal (Escape, the close button) waits for it
// without blocking the window: the removal runs to its end, its outcome is shown, and the dialog
// then closes. A removal stopped half-way would leave the camera with a stopped server, some of
// its files and a start-up script that still starts it.
class UninstallServerDialog : public QDialog {
    Q_OBJECT

public:
    explicit UninstallServerDialog(CameraAccess access, QWidget* parent = nullptr);
    ~UninstallServerDialog() override;

    void reject() override;

    // Whether a close waits for the running removal.
    bool closeWhenDone() const { return m_closeWhenDone; }

private slots:
    void uninstallServer();
    void uninstallThreadProgress(float done, const QString& currentAction);
    void uninstallThreadDone(bool error, const QString& errorText);

private:
    UninstallServerThread m_thread;
    QProgressDialog* m_progress;
    QDialogButtonBox* m_buttons;
    bool m_removing = false; // from OK until the worker's done() has arrived
    bool m_closeWhenDone = false;
};

} // namespace dolvane::tasks::camera
