// The camera task against the real quorva_server program, started by the task itself as a child
// process (the test runs in a network namespace of its own, so the server's fixed ports are
// free): connect through the connect dialog, the live image in each display mode, "Already
// connected.", a region of interest that reaches the server and its config.xml, saving the
// camera image, and a disconnect that shuts the child down.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUndoStack>
#include <atomic>
#include <clocale>
#include <memory>

#include "client/Client.h"
#include "configclient/SettingsKeys.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/CameraSettings.h"
#include "configclient/tasks/camera/Controller.h"
#include "configclient/tasks/camera/ImageToolbar.h"
#include "configclient/tasks/camera/QHistoryComboBox.h"
#include "configclient/tasks/camera/ROIToolbar.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/camera/View.h"
#include "tests/configclient/camera/CameraViewChecks.h"
#include "tests/configclient/camera/SceneBody.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/concurrent/Lock.h"

using dolvane::tasks::camera::Task;
using dolvane::tasks::camera::View;
using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

using dolvane::test::near;
using dolvane::test::objectCount;
using dolvane::test::Part;
using dolvane::test::streamingMask;
using dolvane::test::tinted;

namespace {

// Tells on which thread the connection ended: the receive thread means the server closed it.
class DisconnectWitness : public quorva::util::Listener<UpdateEvent> {
public:
    // Runs on whichever thread raises the event, while the test reads the flags on its own thread,
    // hence the atomics. A state other than Connected counts as an ending, so a test clears `seen`
    // before the disconnect it wants to watch.
    void onEvent(const UpdateEvent& event) override
    {
        if (event.kind == UpdateEvent::ConnectionChanged && event.source != nullptr &&
            event.source->state() != Client::Connected) {
            // Stored before `seen`: a reader that finds `seen` set also finds the answer that
            // belongs to it.
            byServer = QThread::currentThread() != QCoreApplication::instance()->thread();
            seen = true;
        }
    }
    std::atomic<bool> seen{false};
    std::atomic<bool> byServer{false};
};

} // namespace

// Qt Test runs the slots in the order of their declaration, and here they form one session.
// connectStartsLocalServer leaves a running child, a connected client and the test scene; the
// slots after it use these until disconnectShutsDownTheChild ends them. Moving a slot, or running
// one of the later ones alone, takes away the state it starts from.
class TaskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void actionsWhileDisconnected();
    void controllerEditsSettings();
    void defaultPasswordIsASetting();
    void startFailureIsAnErrorBox();
    void saveWithoutImageReportsError();
    void connectStartsLocalServer();
    void displayModesAtTheServer_data();
    void displayModesAtTheServer();
    void secondConnectIsRefused();
    void regionOfInterestReachesServer();
    void saveImageToFile();
    void saveIntoMissingFolderReportsError();
    void disconnectShutsDownTheChild();
    void connectAgainWhileTheChildEnds();

private:
    // Renders the whole view anew at each call; `p` is in view coordinates, which match image
    // coordinates once showImageUnscaled has been called.
    QColor pixel(const QPoint& p) { return QColor(m_view->grab().toImage().pixel(p)); }
    bool waitForPixel(const QPoint& p, const QColor& colour);

    QTemporaryDir m_dir;
    QString m_previousDir;
    // Records message boxes and file dialogs instead of showing them. A test queues the answers to
    // file dialogs in `fileNames` and clears the record before it acts, so that it compares its
    // own prompts only.
    quorva::test::ScopedPrompter m_prompter;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Task> m_task;
    // Belongs to the task; not to be used after m_task is reset.
    View* m_view = nullptr;
    // Kept after the scene has been sent, until cleanupTestCase closes it.
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    DisconnectWitness m_witness;
};

void TaskTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The child server keeps its config.xml in the working directory it inherits.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_client = std::make_unique<Client>();
    m_client->addListener(&m_witness);
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    // Replaces the program the task would start by the built server; startFailureIsAnErrorBox
    // changes it for a while and must put it back.
    m_task->localServer().setProgram(QUORVA_SERVER_PROGRAM);
    m_view = m_task->cameraView();
    QVERIFY(m_view != nullptr);
    // The size of the scene image, so that the pixel positions used by the tests lie inside the
    // view.
    m_view->resize(640, 480);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TaskTest::cleanupTestCase()
{
    m_tool.reset();
    // Before the task and the client go, so that no event of their teardown reaches the witness.
    m_client->removeListener(&m_witness);
    m_task.reset();
    m_client.reset();
    // Leaves the temporary directory before the destructor of m_dir deletes it.
    QDir::setCurrent(m_previousDir);
}

// Tries up to 500 times with 20 ms between, so about ten seconds plus the time for the grabs.
// qWait runs the event loop, without which no new frame would be painted. On a timeout it logs the
// colour last seen, since the caller's QVERIFY would only report false.
bool TaskTest::waitForPixel(const QPoint& p, const QColor& colour)
{
    for (int i = 0; i < 500; ++i) {
        if (near(pixel(p), colour)) {
            return true;
        }
        QTest::qWait(20);
    }
    qWarning() << "pixel" << p << "is" << pixel(p) << "not" << colour;
    return false;
}

// Has to run before the first connect: it fixes the order and the texts of the actions, and which
// of them are enabled without a connection.
void TaskTest::actionsWhileDisconnected()
{
    QCOMPARE(m_task->name(), QString("Camera"));
    QCOMPARE(m_task->helpId(), 310);
    const QList<QAction*> actions = m_task->actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->text(), QString("Connect to Server"));
    QCOMPARE(actions[1]->text(), QString("Disconnect from Server"));
    QCOMPARE(actions[2]->text(), QString("Install Server"));
    QCOMPARE(actions[3]->text(), QString("Uninstall Server"));
    QCOMPARE(actions[4]->text(), QString("Save image to file"));
    QVERIFY(m_task->connectAction()->isEnabled());
    QVERIFY(!m_task->disconnectAction()->isEnabled());
    QVERIFY(!m_task->saveImageAction()->isEnabled());
    // Installing on and removing from a smart camera are offered while not connected.
    QVERIFY(m_task->installAction()->isEnabled());
    QVERIFY(m_task->uninstallAction()->isEnabled());
    QVERIFY(Task::isLocalAddress("127.0.0.1"));
    QVERIFY(Task::isLocalAddress("localhost"));
    QVERIFY(!Task::isLocalAddress("192.168.0.20"));
}

// Types into the controller's fields and reads the task's settings back at once, without a connect
// in between. The edits stay in the task, so the later connects use the changed login and
// password.
void TaskTest::controllerEditsSettings()
{
    auto* controller = qobject_cast<dolvane::tasks::camera::Controller*>(m_task->controller());
    QVERIFY(controller != nullptr);
    QCOMPARE(controller->loginEdit->text(), QString("user"));
    QCOMPARE(controller->passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(controller->addressBox->currentText(), QString("127.0.0.1"));
    // Every keystroke reaches the settings that the next connect reads.
    QTest::keyClicks(controller->loginEdit, "x");
    QCOMPARE(m_task->settings().login, QString("userx"));
    QTest::keyClicks(controller->passwordEdit, "7");
    QCOMPARE(m_task->settings().password, QString("lanterns7"));
    controller->addressBox->setEditText("10.0.0.5");
    QCOMPARE(m_task->settings().address, QString("10.0.0.5"));
    controller->addressBox->storeCurrentItem();
    controller->addressBox->setEditText("127.0.0.1");
    controller->addressBox->storeCurrentItem();
    QCOMPARE(QSettings().value("tasks/camera/addressHistory").toStringList(),
             QStringList({"127.0.0.1", "10.0.0.5"}));
    QCOMPARE(m_task->settings().address, QString("127.0.0.1"));
    // One button per action, in the task's order, following the action.
    const QList<QToolButton*> buttons = controller->findChildren<QToolButton*>();
    QCOMPARE(buttons.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons[i]->defaultAction(), m_task->actions()[i]);
    }
}

// CameraSettings reads the stored default when it is constructed, so a fresh object is made after
// each change of the key. Without the key the built-in password applies.
void TaskTest::defaultPasswordIsASetting()
{
    using dolvane::tasks::camera::CameraSettings;
    const QString key = dolvane::SettingsKeys::Camera::defaultPassword.key();
    QSettings settings;
    settings.remove(key);
    QCOMPARE(CameraSettings().password, QString("lanterns"));
    settings.setValue(key, "site-secret");
    QCOMPARE(CameraSettings().password, QString("site-secret"));
    // Takes the key away again, so that settings made later start from the built-in password.
    settings.remove(key);
}

void TaskTest::startFailureIsAnErrorBox()
{
    m_prompter->clear();
    m_task->localServer().setProgram(m_dir.filePath("no_such_server"));
    m_task->connectAction()->trigger();
    // Compared directly after the trigger, without waiting: the failed start is reported before
    // the action returns, and no connect dialog is left behind.
    QCOMPARE(m_prompter->lines(), QStringList{"critical: Error: Could not launch Quorva Server."});
    QVERIFY(m_task->connectAction()->isEnabled());
    QVERIFY(m_task->connectDialog() == nullptr);
    // Time for a connection attempt that went on in spite of the failed start to show itself in
    // the client's state.
    QTest::qWait(200);
    QCOMPARE(m_client->state(), Client::Disconnected);
    // connectStartsLocalServer uses the same task and needs the real program again.
    m_task->localServer().setProgram(QUORVA_SERVER_PROGRAM);
}

void TaskTest::saveWithoutImageReportsError()
{
    m_prompter->clear();
    m_prompter->fileNames << m_dir.filePath("empty.png");
    // Called by name because the save action is disabled while there is no image, and triggering a
    // disabled action does nothing. The call is made on the object's own thread, so it has
    // finished when the prompts are counted.
    QMetaObject::invokeMethod(m_task.get(), "saveImageToDisk");
    // The file dialog comes first and the error second: the missing image is only noticed after a
    // file name has been chosen.
    QCOMPARE(m_prompter->prompts.size(), 2);
    QCOMPARE(m_prompter->prompts[0].kind, QString("save"));
    QCOMPARE(m_prompter->prompts[0].title, QString("Save camera image to file"));
    QCOMPARE(m_prompter->prompts[1].kind, QString("critical"));
    QVERIFY(m_prompter->prompts[1].text.startsWith("The image could not be saved.\n Error: "));
    QVERIFY(!QFile::exists(m_dir.filePath("empty.png")));
}

void TaskTest::connectStartsLocalServer()
{
    m_prompter->clear();
    m_task->connectAction()->trigger();
    // The dialog is up from the click on, also while the child server starts.
    QVERIFY(m_task->connectDialog() != nullptr);
    QVERIFY(m_task->connectDialog()->isVisible());
    QVERIFY(m_task->localServer().isRunning());
    QVERIFY(!m_task->connectAction()->isEnabled());
    // Covers both the start of the child and the connection to it, hence the long limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), Client::Connected, 20000);
    // The client's state can change before the window has handled the event, so the actions and
    // the dialog are waited for separately.
    QTRY_VERIFY(m_task->disconnectAction()->isEnabled());
    QTRY_VERIFY(m_task->connectDialog() == nullptr);
    QVERIFY(m_task->connectedToLocalServer());
    QVERIFY(m_task->saveImageAction()->isEnabled());
    QVERIFY(!m_task->connectAction()->isEnabled());
    QVERIFY(!m_task->installAction()->isEnabled());
    QVERIFY(!m_task->uninstallAction()->isEnabled());
    QCOMPARE(m_prompter->lines(), QStringList());
    // The view shows its region tool bar once it knows of the connection; only then is its image
    // laid out at one view pixel for each image pixel.
    QTRY_VERIFY(m_view->roiToolbar()->isVisible());
    dolvane::test::showImageUnscaled(*m_view);

    // A fresh server's camera is black until the test-tool channel gives it a scene.
    QVERIFY(waitForPixel(Part.center(), QColor(0, 0, 0)));
    m_tool = std::make_unique<quorva::test::ChannelClient>(7454);
    QVERIFY(m_tool->hello());
    // The rectangle covers x 250 to 349 and y 180 to 259 and has to agree with `Part`, at whose
    // centre and corners the tests look.
    QVERIFY(m_tool->send("SetCameraSource", quorva::test::sceneBody(250, 180, 350, 260)));
    QVERIFY(waitForPixel(Part.center(), QColor(200, 200, 200)));
}

// The mask has bit 1 for the original image and bit 2 for the binarized one, so "both" asks for 1
// + 2 = 3. The original mode comes last because the save test later expects the plain grey values
// 200 and 30, and a first row in another mode makes the first click change something.
void TaskTest::displayModesAtTheServer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QColor>("inside");
    QTest::addColumn<QColor>("outside");
    QTest::newRow("binarized") << 1 << 2 << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("both") << 2 << 3 << tinted(200) << QColor(30, 30, 30);
    QTest::newRow("original") << 0 << 1 << QColor(200, 200, 200) << QColor(30, 30, 30);
}

void TaskTest::displayModesAtTheServer()
{
    QFETCH(int, mode);
    QFETCH(int, mask);
    QFETCH(QColor, inside);
    QFETCH(QColor, outside);
    auto* toolbar = m_view->imageToolbar();
    // Indexed by the display mode: 0 original, 1 binarized, 2 both.
    QWidget* const buttons[] = {toolbar->showOrgImgButton, toolbar->showBinImgButton,
                                toolbar->showBothImgsButton};
    QTest::mouseClick(buttons[mode], Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // The mask is waited for first; the colours can only settle once the server sends the parts of
    // the new mode.
    QTRY_COMPARE_WITH_TIMEOUT(streamingMask(*m_client), mask, 10000);
    QVERIFY(waitForPixel(Part.center(), inside));
    // One pixel inside and two pixels outside opposite corners bound the drawn rectangle without
    // depending on how its very edge is painted.
    QVERIFY(waitForPixel(Part.topLeft() + QPoint(1, 1), inside));
    QVERIFY(waitForPixel(Part.bottomRight() - QPoint(1, 1), inside));
    QVERIFY(waitForPixel(Part.topLeft() - QPoint(2, 2), outside));
    QVERIFY(waitForPixel(Part.bottomRight() + QPoint(2, 2), outside));
}

void TaskTest::secondConnectIsRefused()
{
    m_prompter->clear();
    // Called directly, because the connect action is disabled while a connection exists.
    m_task->connectToServer();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter->lines(),
                              QStringList{"critical: Error: Already connected."}, 10000);
    // The refusal must leave the existing connection alone and the disconnect action usable.
    QCOMPARE(m_client->state(), Client::Connected);
    QTRY_VERIFY(m_task->disconnectAction()->isEnabled());
}

// Sets a region by mouse and follows it to the server through the number of objects found. The
// region is left in place on purpose: disconnectShutsDownTheChild looks for it in config.xml.
void TaskTest::regionOfInterestReachesServer()
{
    m_client->setStreamingConfig(1 | 4);
    // The scene's rectangle is the one object. Seeing 1 before the region is set shows that the
    // later 0 comes from the region.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), std::int32_t{1}, 10000);
    QTest::mouseClick(m_view->roiToolbar()->setROIButton, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, 4));
    QTest::mouseMove(m_view, QPoint(20, 20));
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(m_view, QPoint(100, 100));
    QTest::mouseMove(m_view, QPoint(200, 170));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 170));
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_client->analyzerConfig().ROI.X, std::int16_t{20});
    // Both ends of the drag belong to the region: 200 - 20 + 1 = 181 wide and 170 - 20 + 1 = 151
    // high.
    QCOMPARE(m_client->analyzerConfig().ROI.Width, std::int16_t{181});
    QCOMPARE(m_client->analyzerConfig().ROI.Height, std::int16_t{151});
    m_client->setStreamingConfig(1 | 4);
    // The region ends at x 200, left of the part that starts at x 250, so no object remains. The
    // client has the new region at once, but the count changes only with a later frame, hence the
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), std::int32_t{0}, 10000);
    m_view->setDisplayMode(0);
}

void TaskTest::saveImageToFile()
{
    m_prompter->clear();
    const QString path = m_dir.filePath("camera.png");
    m_prompter->fileNames << path;
    m_task->saveImageAction()->trigger();
    QCOMPARE(m_prompter->lines().size(), 1); // the file dialog only
    QImage saved(path);
    QVERIFY(!saved.isNull());
    // The file holds the whole camera image. The points checked next lie outside the region set
    // before, so they also show that the region neither crops nor blanks the saved picture.
    QCOMPARE(saved.size(), QSize(640, 480));
    QCOMPARE(QColor(saved.pixel(Part.center())), QColor(200, 200, 200));
    QCOMPARE(QColor(saved.pixel(10, 10)), QColor(30, 30, 30));
    // Cancelling the dialog writes nothing and shows nothing.
    m_prompter->clear();
    // No file name is queued, which the scripted prompter treats as a cancelled dialog.
    m_task->saveImageAction()->trigger();
    QCOMPARE(m_prompter->lines().size(), 1);
}

void TaskTest::saveIntoMissingFolderReportsError()
{
    m_prompter->clear();
    m_prompter->fileNames << m_dir.filePath("missing/folder/camera.png");
    m_task->saveImageAction()->trigger();
    QCOMPARE(m_prompter->prompts.size(), 2);
    QCOMPARE(m_prompter->prompts[1].kind, QString("critical"));
    QCOMPARE(m_prompter->prompts[1].title, QString("Error"));
    QVERIFY(m_prompter->prompts[1].text.startsWith("The image could not be saved.\n Error: "));
    // The fixed beginning is 38 characters long, so more than 40 means that a reason follows it.
    QVERIFY(m_prompter->prompts[1].text.size() > 40);
}

void TaskTest::disconnectShutsDownTheChild()
{
    // Events of earlier tests, such as state changes on the way to a connection, may have set it
    // already.
    m_witness.seen = false;
    m_task->disconnectAction()->trigger();
    QVERIFY(!m_task->disconnectAction()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), Client::Disconnected, 10000);
    // The child ends after the connection does, since it still writes its configuration; the file
    // is read only after this wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_task->localServer().isRunning(), 15000);
    // The server closed the connection itself: it had received ServerShutdown.
    QVERIFY(m_witness.seen);
    QVERIFY(m_witness.byServer);
    QTRY_VERIFY(m_task->connectAction()->isEnabled());
    QVERIFY(!m_task->saveImageAction()->isEnabled());
    // The region was saved with the configuration.
    QFile config(m_dir.filePath("config.xml"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray xml = config.readAll();
    const qsizetype roi = xml.indexOf("<ROI>");
    QVERIFY(roi >= 0);
    // Only the text of the ROI element is searched, so that an X or Width of another section
    // cannot satisfy the check. The values 20 and 181 are those of the drag in
    // regionOfInterestReachesServer.
    const QByteArray section = xml.mid(roi, xml.indexOf("</ROI>") - roi);
    QVERIFY2(section.contains("<X>20</X>") && section.contains("<Width>181</Width>"),
             section.constData());
}

void TaskTest::connectAgainWhileTheChildEnds()
{
    m_prompter->clear();
    // A complete connect and disconnect first, only to have a child that is just ending when the
    // second connect begins.
    m_task->connectAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), Client::Connected, 20000);
    QTRY_VERIFY(m_task->disconnectAction()->isEnabled());
    m_task->disconnectAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_task->connectAction()->isEnabled(), 10000);
    // At once, while the child is still saving and ending: the dialog waits for its end without
    // holding the window, then starts a new one.
    m_task->connectAction()->trigger();
    QVERIFY(m_task->connectDialog() != nullptr && m_task->connectDialog()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), Client::Connected, 20000);
    QTRY_VERIFY(m_task->connectDialog() == nullptr);
    QVERIFY(m_task->connectedToLocalServer());
    QVERIFY(m_task->localServer().isRunning());
    QCOMPARE(m_prompter->lines(), QStringList());
    m_task->disconnectAction()->trigger();
    // The last child must be gone before the cleanup, because it writes to the temporary directory
    // that is deleted afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(!m_task->localServer().isRunning(), 15000);
}

int main(int argc, char** argv)
{
    // Before anything asks for a standard path, so that the test stays out of the user's own
    // directories.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // After the application object, whose constructor takes the locale from the environment on
    // Unix; C number functions then keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    TaskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TaskTest.moc"
