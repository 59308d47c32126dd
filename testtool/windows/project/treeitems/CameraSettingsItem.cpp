/*
 * Shows and edits the camera settings in the project tree, and offers a menu entry that resets the
 * server's image source. The item and its three children are bound to strings inside the settings
 * object, so an edit in the tree is written straight into the model without a separate apply step.
 * That object must therefore outlive the items. The reset works on the connected client and leaves
 * these settings as they are.
 */
#include "testtool/windows/project/treeitems/CameraSettingsItem.h"

#include <QIcon>
#include <QMenu>

#include "client/Client.h"
#include "client/gui/Prompter.h"
#include "testtool/project/CameraSettings.h"
#include "testtool/windows/project/treeitems/PasswordItem.h"

namespace tirsel::windows::project::treeitems {

namespace {

const QString AddressIcon = QStringLiteral(":/icons/network.png");
const QString LoginIcon = QStringLiteral(":/icons/user.png");
const QString PasswordIcon = QStringLiteral(":/icons/key.png");

// Sets the fixed decoration of a child item. These roles go to the tree item's own storage,
// because EditorItem redirects just the display and edit roles of column 0 to the bound value.
void describe(QTreeWidgetItem& item, const QString& icon, const QString& toolTip,
              const QString& help)
{
    item.setIcon(0, QIcon(icon));
    item.setToolTip(0, toolTip);
    item.setWhatsThis(0, help);
}

} // namespace

// The children are created with this item as their tree parent, which places them below it in the
// order address, login, password and makes it delete them. The member pointers are there for
// access and own nothing.
CameraSettingsItem::CameraSettingsItem(QTreeWidgetItem* parent, quorva::com::client::Client& client,
                                       tirsel::project::CameraSettings* settings)
    : EditorItem<QString>(parent, &settings->name, CameraSettingsType), m_client(client),
      m_address(new EditorItem<QString>(this, &settings->address)),
      m_login(new EditorItem<QString>(this, &settings->login)),
      m_password(new PasswordItem(this, &settings->password))
{
    const QString icon = QString::fromLatin1(Icon);
    setIcon(0, QIcon(icon));
    setWhatsThis(0, helpPrefix(icon) +
                        tr("<b>Camera Settings</b><br><br>This tree item contains the smart "
                           "camera's configuration parameters. Expand the item to see all "
                           "available camera settings.<br><br><b>Double click</b> this item to "
                           "change the <em>camera's name</em>."));
    describe(*m_address, AddressIcon,
             tr("IP address of the camera to connect to.\nDouble click to edit."),
             helpPrefix(AddressIcon) +
                 tr("<b>IP address of the camera</b><br><br>This tree item provides the currently "
                    "configured IP address of the network camera Quorva Server is running "
                    "on.<br><br><b>Double click</b> this item to change the IP address."));
    describe(*m_login, LoginIcon, tr("Username for camera connection.\nDouble click to edit."),
             helpPrefix(LoginIcon) +
                 tr("<b>User name used for user identifikation</b><br><br>This tree item "
                    "provides the currently configured user name to be used, if the camera "
                    "expects a user name to identify the connection client.<br><br><b>Double "
                    "click</b> this item to change the user name."));
    describe(*m_password, PasswordIcon,
             tr("Password for camera connection.\nDouble click to edit."),
             helpPrefix(PasswordIcon) +
                 tr("<b>Password used for user authentication</b><br><br>This tree item "
                    "provides the currently configured password to be used, if the camera "
                    "expects user name and password to authenticate the connection "
                    "client.<br><br><b>Double click</b> this item to change the password."));
}

// The caller owns the menu. Using this item as the receiver ties the entry to it: if the item is
// deleted first, the connection goes too.
std::unique_ptr<QMenu> CameraSettingsItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QIcon(QStringLiteral(":/icons/image_unset.png")), tr("Reset image source"),
                    this, &CameraSettingsItem::unsetSource_Triggered);
    return menu;
}

// Checks the connection at the click, not when the menu is built, since it can change while the
// menu is open. Without a connection the user gets a message and the client is left alone.
void CameraSettingsItem::unsetSource_Triggered()
{
    if (!isConnected(m_client)) {
        quorva::gui::prompter().information(
            boxParent(), tr("Information"),
            tr("Tirsel has to be connected to Quorva Server in order to reset the image source."));
        return;
    }
    m_client.unsetCameraSource();
    quorva::gui::prompter().information(
        boxParent(), tr("Information"),
        tr("The Quorva image source has been reset. The camera's internal image sensor is going "
           "to be used for image aquisition."));
}

} // namespace tirsel::windows::project::treeitems
