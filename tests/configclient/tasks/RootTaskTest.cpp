// The task tree with stand-in tasks of the program's shape: Camera, Calibration with Modify
// below it, Database and Object Recognition, each with a view, a controller and an action.
#include "configclient/tasks/RootTask.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "configclient/tasks/ControllerWidget.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "tests/support/gui/UrlCatcher.h"

using dolvane::tasks::RootTask;
using dolvane::tasks::Task;
using dolvane::tasks::TaskFactory;

namespace {

// Every object a stand-in task made, to see that the tree deletes each exactly once.
struct Made {
    // A QPointer turns null when its object is deleted, whoever deletes it, so a later test can
    // check each entry without touching freed memory.
    QList<QPointer<QObject>> objects;
    // Goes up as the last step of the StandIn constructor and down in its destructor, so 0 after
    // the root is gone means that every finished task was destroyed.
    int tasksAlive = 0;
};

// Each task keeps a reference to the Made it reports to, so that object must outlive the whole
// tree.
class StandIn : public Task {
public:
    // The children arrive ready built and are counted before their parent. They are taken by value
    // because ownership passes through here into addChild.
    StandIn(Made& made, const QString& name, int helpId, std::vector<std::unique_ptr<Task>> kids)
        : Task(QIcon(), name), m_made(made)
    {
        setHelpId(helpId);
        auto* view = new QLabel(name + " view");
        // The object name is what shownView and shownController read back, so the "<task> view"
        // and "<task> controller" patterns must stay in step with the tests.
        view->setObjectName(name + " view");
        setView(view);
        auto* controller = new ControllerWidget();
        controller->setObjectName(name + " controller");
        setController(controller);
        auto* action = new QAction(name + " action");
        addAction(action);
        // Three objects are recorded for each task. The view, controller and action are created
        // without a parent, so their deletion is up to the task that received them.
        made.objects << view << controller << action;
        for (auto& kid : kids) {
            addChild(std::move(kid));
        }
        ++made.tasksAlive;
    }
    ~StandIn() override { --m_made.tasksAlive; }

private:
    Made& m_made;
};

// Gives one factory for each top-level task. There are four of them but five tasks, since the
// Calibration factory also makes Modify. The factories hold a reference to the Made object, which
// must still exist when they are called.
std::vector<TaskFactory> programShape(Made& made)
{
    // Calling leaf makes no task yet, it returns a factory. That inner lambda copies the name and
    // id because leaf's parameters are gone by the time the factory runs.
    auto leaf = [&made](const QString& name, int id) {
        return [&made, name, id]() -> std::unique_ptr<Task> {
            return std::make_unique<StandIn>(made, name, id, std::vector<std::unique_ptr<Task>>());
        };
    };
    TaskFactory calibration = [&made]() -> std::unique_ptr<Task> {
        std::vector<std::unique_ptr<Task>> kids;
        // The vector is filled by push_back because an initializer list would have to copy the
        // unique_ptr, which cannot be copied.
        kids.push_back(
            std::make_unique<StandIn>(made, "Modify", 103, std::vector<std::unique_ptr<Task>>()));
        return std::make_unique<StandIn>(made, "Calibration", 320, std::move(kids));
    };
    return {leaf("Camera", 310), calibration, leaf("Database", 330),
            leaf("Object Recognition", 340)};
}

// Lists the items from top to bottom, parents before their children, with two spaces in front of
// any item that has a parent. Modify below Calibration becomes "  Modify". A third level would get
// the same two spaces, so the list tells top level from nested but not how deep.
QStringList names(const QTreeWidget& tree)
{
    QStringList out;
    // The iterator takes a non-const tree, hence the cast; the loop just reads from it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        out << QString((*it)->parent() != nullptr ? "  " : "") + (*it)->text(0);
    }
    return out;
}

// Reads the page from the stack and not from currentTask(), so that a test notices when the two
// disagree. The stack must have a current widget, so this does not suit a tree without tasks.
QString shownView(const RootTask& root)
{
    return root.viewStack()->currentWidget()->objectName();
}

QString shownController(const RootTask& root)
{
    return root.controllerStack()->currentWidget()->objectName();
}

} // namespace

class RootTaskTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_root and therefore destroyed after it: the task destructors still write to
    // this counter.
    Made m_made;
    std::unique_ptr<RootTask> m_root;

    // Selects a task the way a user does, with a mouse click at the middle of its row. The name
    // must match the whole text, and the search covers nested items too.
    void clickItem(const QString& name)
    {
        QTreeWidget* tree = m_root->tree();
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree itself. An item below a collapsed parent has no usable rectangle.
        const QRect rect = tree->visualItemRect(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init()
    {
        // The counter starts afresh before the tree is built, as the new tasks count themselves
        // into it during construction.
        m_made = Made();
        m_root = std::make_unique<RootTask>(programShape(m_made));
        QWidget* panel = m_root->controller();
        panel->resize(300, 600);
        panel->show();
        // Without this Modify would lie hidden below Calibration and clickItem could not hit it.
        m_root->tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }

    // The old tree has to go before the next init() resets m_made, or its destructors would count
    // down the fresh counter.
    void cleanup() { m_root.reset(); }

    void startShowsTheTreeAndTheFirstTask()
    {
        QCOMPARE(m_root->name(), QString("Tasks"));
        QCOMPARE(names(*m_root->tree()), (QStringList{"Camera", "Calibration", "  Modify",
                                                      "Database", "Object Recognition"}));
        QCOMPARE(m_root->groupBox()->title(), QString("Camera"));
        QCOMPARE(shownView(*m_root), QString("Camera view"));
        QCOMPARE(shownController(*m_root), QString("Camera controller"));
        QCOMPARE(m_root->currentTask()->name(), QString("Camera"));
        // Camera has a help id and is the current task, yet the help action stays hidden until a
        // task is clicked.
        QVERIFY(!m_root->helpAction()->isVisible());
        QCOMPARE(m_root->actions(), QList<QAction*>{m_root->helpAction()});
    }

    // One nested and one top-level task, because both must lead to the same result when clicked.
    void clickingATaskShowsItsViewControllerAndHelp_data()
    {
        QTest::addColumn<QString>("task");
        QTest::newRow("sub-task") << "Modify";
        QTest::newRow("top-level task") << "Database";
    }

    void clickingATaskShowsItsViewControllerAndHelp()
    {
        QFETCH(QString, task);
        clickItem(task);
        QCOMPARE(m_root->currentTask()->name(), task);
        QCOMPARE(shownView(*m_root), task + " view");
        QCOMPARE(shownController(*m_root), task + " controller");
        QCOMPARE(m_root->groupBox()->title(), task);
        QCOMPARE(m_root->helpAction()->text(), "Help on the " + task + " Task");
        QVERIFY(m_root->helpAction()->isVisible());
    }

    // Each row starts from Database, so "Database" in the second column means that the switch was
    // refused and nothing changed.
    void switchTaskKnowsOnlyTheTopLevel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Modify is no child of the root") << "Modify"
                                                        << "Database";
        QTest::newRow("unknown") << "Nothing"
                                 << "Database";
        QTest::newRow("Camera") << "Camera"
                                << "Camera";
    }

    void switchTaskKnowsOnlyTheTopLevel()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Camera is shown at the start, so without this click the Camera row would pass even if
        // switchTask did nothing.
        clickItem("Database");
        QTreeWidgetItem* selected = m_root->tree()->currentItem();
        m_root->switchTask(name);
        QCOMPARE(m_root->currentTask()->name(), shown);
        QCOMPARE(shownView(*m_root), shown + " view");
        // Even when the switch to Camera succeeds, the selection stays on Database: switchTask
        // changes the shown page and leaves the tree alone.
        QCOMPARE(m_root->tree()->currentItem(), selected);
    }

    // The counterpart of switchTask: here the selection moves to Camera while the view and the
    // title stay with Database.
    void selectCameraTaskMovesOnlyTheSelection()
    {
        clickItem("Database");
        Task* camera = m_root->selectCameraTask();
        QVERIFY(camera != nullptr);
        QCOMPARE(camera->name(), QString("Camera"));
        QCOMPARE(m_root->tree()->currentItem()->text(0), QString("Camera"));
        QCOMPARE(shownView(*m_root), QString("Database view"));
        QCOMPARE(m_root->groupBox()->title(), QString("Database"));
    }

    // With no factories the group box falls back to the plain title "Task", and both task getters
    // return null, which callers have to expect.
    void aTreeWithoutTasks()
    {
        RootTask empty(std::vector<TaskFactory>{});
        QCOMPARE(empty.groupBox()->title(), QString("Task"));
        QVERIFY(empty.currentTask() == nullptr);
        QVERIFY(empty.selectCameraTask() == nullptr);
        empty.showHelp(); // no current task: nothing to open
    }

    void helpOpensThePageOfTheCurrentTask()
    {
        QTemporaryDir help;
        QSettings().setValue("helpdir", help.path());
        QVERIFY(QDir(help.path()).mkpath("Dolvane_en"));
        // The page name is built from the help id: Modify has 103, so its page is
        // context-103.html. An empty file is enough, since it just has to exist.
        QFile page(help.path() + "/Dolvane_en/context-103.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        quorva::test::ScopedPrompter prompter;
        quorva::test::UrlCatcher catcher;
        // File URLs now go to the catcher's open slot, so no browser starts. This needs the
        // Desktop viewer set below, which hands the page to QDesktopServices.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        htmlhelp::HtmlHelp::setViewer(htmlhelp::HtmlHelp::Viewer::Desktop);

        clickItem("Modify");
        m_root->helpAction()->trigger();
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toLocalFile(), QFileInfo(page).absoluteFilePath());
        QVERIFY(prompter->prompts.isEmpty());

        // A task whose page is missing gets a message, not a crash.
        clickItem("Database");
        m_root->helpAction()->trigger();
        // The catcher is a local object, so it is taken out of QDesktopServices before it goes out
        // of scope. The viewer is global state as well and is put back for the other tests.
        QDesktopServices::unsetUrlHandler("file");
        htmlhelp::HtmlHelp::setViewer(htmlhelp::HtmlHelp::Viewer::Automatic);
        QCOMPARE(catcher.urls.size(), 1);
        // Database has the id 330 and no such page was written, so the second trigger adds one
        // prompt and the number of caught URLs stays at 1.
        QCOMPARE(prompter->prompts.size(), 1);
        QVERIFY(prompter->prompts[0].text.contains("context-330.html"));
        QSettings().remove("helpdir");
    }

    void deletingTheRootDeletesEveryPartOnce()
    {
        // Four top-level tasks and Modify make 5, with three recorded objects each that is 15.
        // Checking this first keeps the loop below from passing on an empty list.
        QCOMPARE(m_made.tasksAlive, 5);
        QCOMPARE(m_made.objects.size(), 15);
        m_root.reset();
        QCOMPARE(m_made.tasksAlive, 0);
        for (const QPointer<QObject>& object : m_made.objects) {
            QVERIFY(object.isNull());
        }
    }

    void aViewDestroyedElsewhereIsNotDeletedAgain()
    {
        Task* camera = m_root->findTask("Camera");
        QVERIFY(camera != nullptr);
        // The task still exists here and must notice by itself that its view is gone; the getter
        // then returns null and not a dangling pointer.
        delete camera->view();
        QVERIFY(camera->view() == nullptr);
        delete camera->controller();
        QVERIFY(camera->controller() == nullptr);
        m_root.reset(); // under the address sanitizer a second delete would show here
        QCOMPARE(m_made.tasksAlive, 0);
    }
};

DOLVANE_TEST_MAIN(RootTaskTest)
#include "RootTaskTest.moc"
