/*
 * Fills the tool bar from the shared Actions and the root task's own actions, then keeps its title
 * translated. Visibility goes round in a loop: a click on showToolbarAction sets it, and the show
 * and hide events write the result back to the check mark.
 */
#include "configclient/toolbar/Bar.h"

#include <QAction>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>

#include "configclient/Actions.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/toolbar/Link.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::toolbar {

Bar::Bar(dolvane::tasks::RootTask& rootTask, QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar"));
    setMinimumHeight(31);
    const Actions& actions = Actions::singleton();
    addAction(actions.newProjectAction);
    addAction(actions.openAction);
    addAction(actions.saveAction);
    addSeparator();
    addAction(actions.undoAction);
    addAction(actions.redoAction);
    addSeparator();
    addAction(actions.optionsAction);
    addSeparator();
    addActions(rootTask.actions());
    // The empty label takes up the spare width, which pushes the Link added after it to the right
    // edge.
    auto* spacer = new QLabel(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    addWidget(spacer);
    m_linkAction = addWidget(new Link(this));

    connect(actions.showToolbarAction, &QAction::triggered, this, &Bar::on_showToolbar_triggered);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Bar::translate);
    translate();
}

void Bar::on_showToolbar_triggered()
{
    setVisible(Actions::singleton().showToolbarAction->isChecked());
}

void Bar::translate()
{
    setWindowTitle(tr("Toolbar"));
}

void Bar::showEvent(QShowEvent* event)
{
    // setChecked() emits toggled() but not triggered(), so this does not call
    // on_showToolbar_triggered() again.
    Actions::singleton().showToolbarAction->setChecked(true);
    event->accept();
}

void Bar::hideEvent(QHideEvent* event)
{
    Actions::singleton().showToolbarAction->setChecked(false);
    event->accept();
}

} // namespace dolvane::toolbar
