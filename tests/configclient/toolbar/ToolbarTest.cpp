// The main tool bar in the real main window, offscreen.
#include "configclient/toolbar/Bar.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include "configclient/Actions.h"
#include "configclient/MainWindow.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/toolbar/Link.h"
#include "platform/kelm_qt/gui/widgets/HyperLabel.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/ProgramSession.h"

using dolvane::Actions;
using dolvane::MainWindow;

// Each test runs inside its own program session: the singletons of the main window, the actions
// and the root task are used between start() in init() and end() in cleanup().
class ToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_session.start(); }
    void cleanup() { m_session.end(); }

    // Compares the bar entry by entry with a list built from the same action objects, so a new,
    // moved or missing button fails here. Whoever changes the bar has to change the list too.
    void holdsTheActionsInOrderAndTheLogoAtTheEnd()
    {
        MainWindow& window = MainWindow::singleton();
        dolvane::toolbar::Bar* bar = window.toolBar();
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->objectName(), QStringLiteral("Toolbar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Toolbar"));
        QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
        const Actions& actions = Actions::singleton();
        // A null entry stands for a separator, whose action belongs to the bar and cannot be named
        // here.
        QList<QAction*> expected{actions.newProjectAction,
                                 actions.openAction,
                                 actions.saveAction,
                                 nullptr,
                                 actions.undoAction,
                                 actions.redoAction,
                                 nullptr,
                                 actions.optionsAction,
                                 nullptr};
        // The tasks' actions follow the last separator. They are asked from the root task, so the
        // test holds for however many it has.
        expected += dolvane::tasks::RootTask::singleton().actions();
        const QList<QAction*> shown = bar->actions();
        // The two extra entries are the spacer and the logo link, which come after the listed
        // actions.
        QCOMPARE(shown.size(), expected.size() + 2);
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i] == nullptr) {
                QVERIFY2(shown[i]->isSeparator(), qPrintable(QString::number(i)));
            } else {
                QCOMPARE(shown[i], expected[i]);
            }
        }
        // An expanding label pushes the logo to the right end.
        auto* spacer = qobject_cast<QLabel*>(bar->widgetForAction(shown[expected.size()]));
        QVERIFY(spacer != nullptr);
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(shown.last(), bar->linkAction());
        auto* link = qobject_cast<dolvane::toolbar::Link*>(bar->widgetForAction(shown.last()));
        QVERIFY(link != nullptr);
        auto* logo = link->findChild<kelm::qt::gui::widgets::HyperLabel*>();
        QVERIFY(logo != nullptr);
        QVERIFY(!logo->pixmap().isNull());
        QCOMPARE(logo->link(), QString::fromLatin1(dolvane::toolbar::Link::Address));
    }

    // Drives the link between bar and action from both sides: first through the program's own
    // action, then through the toggle action that Qt gives every tool bar. After each step both
    // must agree.
    void visibilityAndTheToolbarActionGoTogether()
    {
        MainWindow& window = MainWindow::singleton();
        // isVisible() is false for a child of a hidden window, so the window has to be on screen
        // before the bar is checked.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dolvane::toolbar::Bar* bar = window.toolBar();
        QAction* action = Actions::singleton().showToolbarAction;
        QVERIFY(bar->isVisible());
        QVERIFY(action->isChecked());

        action->trigger(); // unchecks itself and hides the bar
        QVERIFY(!action->isChecked());
        QVERIFY(!bar->isVisible());
        action->trigger();
        QVERIFY(action->isChecked());
        QVERIFY(bar->isVisible());

        // The main window's tool bar context menu hides it through its own toggle action.
        bar->toggleViewAction()->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!action->isChecked());
        bar->toggleViewAction()->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(action->isChecked());
    }

    void languageChangeRetitles()
    {
        dolvane::toolbar::Bar* bar = MainWindow::singleton().toolBar();
        // The title is already "Toolbar" in English, so without this wrong text the check below
        // would pass even if the language change retitled nothing.
        bar->setWindowTitle(QStringLiteral("stale"));
        kelm::qt::translation::Manager::singleton().setLanguage(QStringLiteral("en"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Toolbar"));
    }

private:
    dolvane::test::ProgramSession m_session;
};

DOLVANE_TEST_MAIN(ToolbarTest)
#include "ToolbarTest.moc"
