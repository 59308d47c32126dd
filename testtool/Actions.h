#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include "client/gui/ExplicitSingleton.h"
#include "client/gui/NoticePoster.h"
#include "client/gui/ProjectActions.h"

namespace quorva::com::client {
class Client;
}

namespace tirsel {

// The test tool's commands as one set of shared actions: the menus, the tool bar, the docks, the
// project tree and the tray icon show and trigger the same objects; the main window wires what
// they do. The connect action's check mark follows the connection of the client the main window
// hands over (notices are re-read on the GUI thread); its texts follow the connection only when
// translate() runs.
class Actions : public QObject,
                public quorva::gui::ProjectActions,
                public quorva::gui::ExplicitSingleton<Actions> {
    Q_OBJECT

public:
    ~Actions() override;

    QAction* connectAction;
    QAction* helpContentsAction;
    QAction* aboutAction;
    QAction* whatsThisAction;
    QAction* showProjectAction;
    QAction* showLogAction;
    QAction* showServerLogsAction;

    // The what's-this text of an action with a description: icon, bold title, the shortcut in
    // parentheses and the description.
    static QString whatsThisText(const QString& icon, const QString& title, const QString& shortcut,
                                 const QString& description);

    // GUI thread: the connect action follows client from now on instead of the one before (its
    // check mark from the next connection change, its texts from the next translate()); until
    // then its texts say "not connected". The client outlives the actions or the next call.
    void followConnection(quorva::com::client::Client& client);

public slots:
    // Sets every text, tool tip, shortcut and what's-this help again; the connect action's set
    // is chosen by the connection state at this moment.
    void translate();

protected:
    void customEvent(QEvent* event) override;

private:
    friend class quorva::gui::ExplicitSingleton<Actions>;
    Actions();

    quorva::com::client::Client* m_client = nullptr;
    quorva::gui::NoticePoster m_notices;
};

} // namespace tirsel
