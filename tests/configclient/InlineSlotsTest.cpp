// The short slots of the project and the task framework.
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "configclient/project/Project.h"
#include "configclient/tasks/Task.h"
#include "tests/configclient/DolvaneTestMain.h"

using dolvane::project::Project;

namespace {

// A task whose view and controller the test sets and destroys.
class ProbeTask : public dolvane::tasks::Task {
public:
    // The using declarations below make both setters public in this class, so the test can call
    // them from outside.
    ProbeTask() : Task(QStringLiteral("Probe")) {}
    using Task::setController;
    using Task::setView;
};

} // namespace

class InlineSlotsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row too, not just once per test function.
    void cleanup() { dolvane::Program::tearDown(); }

    void setModifiedAlwaysNotifies_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("unmodified stays unmodified") << false << false;
        QTest::newRow("becomes modified") << false << true;
        QTest::newRow("modified stays modified") << true << true;
        QTest::newRow("becomes unmodified") << true << false;
    }

    void setModifiedAlwaysNotifies()
    {
        QFETCH(bool, before);
        QFETCH(bool, after);
        Project& project = Project::singleton();
        // Sets the starting state before the spies exist, so the notification of this call isn't
        // counted.
        project.setModified(before);
        QSignalSpy changed(&project, &Project::modifiedStatusChanged);
        QSignalSpy modified(&project, &Project::modified);
        project.setModified(after);
        QCOMPARE(project.isModified(), after);
        // One notification is expected even if the value stays the same, as in the row from false
        // to false. A setter that returned early on an equal value would fail here.
        QCOMPARE(changed.count(), 1);
        // The other signal has to stay silent, also in the row that goes from false to true.
        QCOMPARE(modified.count(), 0);
    }

    void taskForgetsAViewOrControllerDestroyedElsewhere()
    {
        ProbeTask task;
        auto* view = new QWidget;
        auto* controller = new QWidget;
        task.setView(view);
        task.setController(controller);
        QCOMPARE(task.view(), view);
        // The widget is deleted behind the task's back, so the task has to notice the destruction
        // by itself. View and controller are deleted one after the other to show that losing one
        // leaves the other pointer alone.
        delete view;
        QCOMPARE(task.view(), nullptr);
        QCOMPARE(task.controller(), controller);
        delete controller;
        QCOMPARE(task.controller(), nullptr);
        // The task's destructor then deletes nothing twice (a sanitizer build shows it).
    }
};

DOLVANE_TEST_MAIN(InlineSlotsTest)
#include "InlineSlotsTest.moc"
