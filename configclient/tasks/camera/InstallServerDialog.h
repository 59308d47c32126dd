#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <memory>

#include "configclient/tasks/camera/ConnectThread.h"
#include "configclient/tasks/camera/IdentifyCameraThread.h"
#include "configclient/tasks/camera/InstallServerThread.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressDialog;

namespace dolvane::tasks::camera {

// Identifies the smart camera as soon as it opens (at most DiscoveryTimeoutMillis), tells
// whether its model is supported and installs the camera server on request; with "Connect after
// installation" it then connects the client to the camera's new server, showing the steps in the
// same progress dialog, and closes as accepted only once connected (a failure is an "Error" box
// and Install can be pressed again). Closing it (Cancel, Escape, the close button) stops any
// running worker first.
class InstallServerDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int DiscoveryTimeoutMillis = 10'000;

    InstallServerDialog(CameraAccess access, quorva::com::client::Client& client,
                        QWidget* parent = nullptr);
    ~InstallServerDialog() override;

    // The model's configuration file for a hardware ID's model, empty when not supported.
    static QString configFileFor(const QString& model);
    // Whether the user asked to connect once the installation succeeded.
    bool connectAfterInstallation() const;

    void reject() override;

private slots:
    void installServer();
    void onDiscoveryTimeout();
    void progress(float done, const QString& currentAction);
    void identifyThreadDone();
    void onInfoMAC(const QString& mac);
    void onInfoHW(const QString& hw);
    void onInfoFW(const QString& fw);
    void onInfoSerial(const QString& serial);
    void installationThreadDone();
    void connectThreadDone(bool error, const QString& errorMessage);

private:
    struct Row {
        QLabel* icon;
        QLabel* caption;
        QLabel* value;
    };

    Row makeRow(const QString& caption, const QString& name);
    // Shows a value (escaped: it comes from the camera) or "not found"; true when found.
    static bool showValue(const Row& row, const QString& value);

    const CameraAccess m_access;
    quorva::com::client::Client& m_client;
    IdentifyCameraThread m_identifyThread;
    InstallServerThread m_installThread;
    // One per connect after an installation.
    std::unique_ptr<ConnectThread> m_connectThread;
    bool m_macFound = false;
    bool m_hwFound = false;
    bool m_fwFound = false;
    bool m_serialFound = false;
    bool m_closing = false;
    QString m_hardware;
    QProgressDialog* m_progressDialog;
    QTimer* m_discoveryTimer;
    QLabel* m_imageLabel;
    QLabel* m_statusLabel;
    Row m_macRow;
    Row m_hwRow;
    Row m_fwRow;
    Row m_serialRow;
    QLabel* m_resultIconLabel;
    QLabel* m_resultTextLabel;
    QCheckBox* m_permanentCheckBox;
    QCheckBox* m_connectAfterCheckBox;
    QDialogButtonBox* m_buttonBox;
};

} // namespace dolvane::tasks::camera
