#pragma once

#include <QString>

#include "testtool/windows/project/treeitems/EditorItem.h"

namespace quorva::com::client {
class Client;
}
namespace tirsel::project {
class CameraSettings;
}

namespace tirsel::windows::project::treeitems {

class PasswordItem;

// The project's camera settings: column 0 edits the camera's name; its children edit the
// address, the login and the password. Its menu resets the image source of the server the
// client is connected to.
class CameraSettingsItem : public EditorItem<QString> {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/camera.png";

    CameraSettingsItem(QTreeWidgetItem* parent, quorva::com::client::Client& client,
                       tirsel::project::CameraSettings* settings);

    std::unique_ptr<QMenu> createContextMenu() override;

    EditorItem<QString>* addressItem() const { return m_address; }
    EditorItem<QString>* loginItem() const { return m_login; }
    PasswordItem* passwordItem() const { return m_password; }

public slots:
    void unsetSource_Triggered();

private:
    quorva::com::client::Client& m_client;
    EditorItem<QString>* m_address;
    EditorItem<QString>* m_login;
    PasswordItem* m_password;
};

} // namespace tirsel::windows::project::treeitems
