/*
 * Fills the tool bar from the shared Actions object, styles the buttons made for those actions and
 * puts the logo link behind a stretching spacer. The order of the calls is the order on screen.
 * Only the window title is translated here, at creation and on each language change.
 */
#include "testtool/toolbar/Bar.h"

#include <QLabel>
#include <QToolButton>

#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/Actions.h"
#include "testtool/toolbar/Link.h"

namespace tirsel::toolbar {

Bar::Bar(QWidget* parent) : QToolBar(parent), m_link(nullptr)
{
    // QMainWindow::saveState() and restoreState() recognise a tool bar by its object name.
    setObjectName(QStringLiteral("Toolbar"));
    setMinimumHeight(31);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // QToolBar does not take ownership of actions added this way, so they must stay alive as long
    // as the bar uses them.
    const Actions& actions = Actions::singleton();
    addAction(actions.newProjectAction);
    addAction(actions.openAction);
    addAction(actions.saveAction);
    addSeparator();
    addAction(actions.connectAction);
    addSeparator();
    addAction(actions.showProjectAction);
    addAction(actions.showLogAction);
    addAction(actions.showServerLogsAction);
    addSeparator();
    addAction(actions.whatsThisAction);
    addAction(actions.helpContentsAction);
    addAction(actions.exitAction);

    // Has to follow the addAction() calls, since the buttons exist only from then on. Separators
    // have no QToolButton; the cast gives null and they are skipped.
    for (QAction* action : this->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setAutoRaise(true);
            button->setMinimumSize(MinimumButtonWidth, MinimumButtonHeight);
        }
    }

    auto* spacer = new QLabel(this);
    // Takes up the free width, which pushes the logo to the right; the label's own height is left
    // out of the layout.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    addWidget(spacer);
    m_link = new Link(this);
    addWidget(m_link);

    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Bar::translate);
    translate();
}

void Bar::translate()
{
    setWindowTitle(tr("Toolbar"));
}

} // namespace tirsel::toolbar
