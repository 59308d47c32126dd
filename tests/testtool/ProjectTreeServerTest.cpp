// The project tree's server actions against the real camera server program on its fixed ports
// (in a network namespace of its own): an image of another size than the server's camera is
// refused with a warning instead of being sent, images of the right size reach the server as
// its image source, and analysing one record or all records puts the results into the tree.
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>

#include "tests/integration/ServerProcess.h"
#include "tests/support/ConnectWithRetries.h"
#include "tests/testtool/RecordingPrompter.h"
#include "testtool/project/Project.h"
#include "testtool/windows/project/ProjectTreeWidget.h"

using quorva::com::client::UpdateEvent;
using tirsel::project::Project;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;
using tirsel::windows::project::ProjectTreeWidget;

namespace {

// All tests here work on this one project and its client, so the connection made in initTestCase()
// serves the whole run. Records are cleared between tests by init().
Project& project()
{
    return Project::singleton();
}

// Counts the frames the server streamed to the project's client.
class StreamCounter : public quorva::util::Listener<UpdateEvent> {
public:
    explicit StreamCounter(quorva::com::client::Client& client) : m_client(client)
    {
        client.addListener(this);
    }
    // Has to take the listener out before the mutex and the counter are destroyed, because a
    // notice arriving later would use both.
    ~StreamCounter() override { m_client.removeListenerAndWait(this); }

    void onEvent(const UpdateEvent& event) override
    {
        if (event.kind == UpdateEvent::NewData) {
            // Notices can arrive on a different thread from the one on which the test polls
            // streams(), so both sides take the lock.
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_streams;
        }
    }
    int streams()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_streams;
    }

private:
    quorva::com::client::Client& m_client;
    std::mutex m_mutex;
    int m_streams = 0;
};

} // namespace

// The server is started and connected once in initTestCase(), since its ports are fixed, and
// stopped in cleanupTestCase(). Around each test or data row, init() and cleanup() provide an
// empty project, a new tree and a new box recorder. A test adds picture files as records, finds
// the tree item by its text and triggers an entry of that item's context menu, as a user would. It
// then checks the recorded boxes, the record's data and the tree's items.
class ProjectTreeServerTest : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last: the server's folder lies inside it and must outlast
    // the process object.
    QTemporaryDir m_dir;
    std::unique_ptr<quorva::test::ServerProcess> m_server;
    std::unique_ptr<tirsel::test::PrompterScope> m_prompter;
    std::unique_ptr<ProjectTreeWidget> m_tree;

    // A picture file of that size: a white square on black, in colour or grey.
    QString writeImage(const QString& name, int width, int height, bool colour)
    {
        QImage picture(width, height, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
        picture.fill(colour ? QColor(200, 30, 30) : QColor(Qt::black));
        // Integer division places the square. At 640 by 480 it covers columns 213 to 319 and rows
        // 160 to 239, left of and above the centre. In colour it is blue on red.
        for (int y = height / 3; y < height / 2; ++y) {
            for (int x = width / 3; x < width / 2; ++x) {
                picture.setPixelColor(x, y, colour ? QColor(30, 30, 220) : QColor(Qt::white));
            }
        }
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        // An empty string tells the caller that the picture could not be saved.
        return picture.save(path, "PNG") ? path : QString();
    }

    // The name becomes the file name without its extension, and the record takes it from there.
    // For "picture" the tree shows a record "picture" with a child "picture.png".
    TestRecord* addRecord(const QString& name, int width, int height, bool colour = false)
    {
        return project().addTestRecordFromFile(writeImage(name, width, height, colour));
    }

    QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& text)
    {
        // A null parent gives null instead of a crash, so lookups can be nested and a missing
        // level shows up as a failed check. With equal texts the first child wins.
        for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text) {
                return parent->child(i);
            }
        }
        return nullptr;
    }

    // Looked up anew on each call instead of being stored, so it stays right after the tree has
    // been rebuilt.
    QTreeWidgetItem* recordsItem() { return childNamed(m_tree->topLevelItem(0), "Test Records"); }

    bool trigger(QTreeWidgetItem* target, const QString& entry)
    {
        // The menu must live until the action has run, since it holds the actions. An item without
        // a menu or without the entry gives false; true just says that the entry was found, so
        // tests check the effect themselves.
        const std::unique_ptr<QMenu> menu = ProjectTreeWidget::contextMenuFor(target);
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->text() == entry) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    void connectTool()
    {
        QVERIFY(quorva::test::connectWithRetries(project().client));
        QCOMPARE(project().client.state(), quorva::com::client::Client::Connected);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // The folder has to exist before the server process is started with it.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server")));
        m_server = std::make_unique<quorva::test::ServerProcess>(
            QUORVA_SERVER_PROGRAM, m_dir.filePath(QStringLiteral("server")).toStdString());
        QVERIFY(m_server->started());
        // Connecting waits for this output, so that it does not race with the server's start.
        QVERIFY(m_server->waitForOutput(" started."));
        connectTool();
        // The sizes are known once the client is connected. The pictures and the expected messages
        // in the tests below are written for 640 by 480, so another camera size must fail here
        // first.
        QCOMPARE(project().client.imageWidth.load(), 640);
        QCOMPARE(project().client.imageHeight.load(), 480);
        project().client.setStreamingConfig(15);
    }

    void init()
    {
        // The recorder comes first, so that a box shown while the project is reset or the tree is
        // built would be caught too. newProject() then drops the records of the test before; the
        // client stays connected.
        m_prompter = std::make_unique<tirsel::test::PrompterScope>();
        project().newProject();
        m_tree = std::make_unique<ProjectTreeWidget>(project());
        m_tree->show();
    }

    void cleanup()
    {
        // The tree goes before the recorder, in reverse order of init(), so no tree is left that
        // could show a box unrecorded.
        m_tree.reset();
        m_prompter.reset();
    }

    void cleanupTestCase()
    {
        // The qualified name picks the disconnect() of Client itself, whatever else the object's
        // type calls by that name. The client leaves and the project is destroyed while the server
        // still runs, so neither sees the connection break.
        project().client.quorva::com::client::Client::disconnect();
        Project::destroySingleton();
        // Null when initTestCase() failed before it could create the process.
        if (m_server) {
            if (QTest::currentTestFailed()) {
                qInfo("server output:\n%s", m_server->output().c_str());
            }
            // SIGKILL cannot be caught or ignored, so the wait that follows does not depend on the
            // server shutting down by itself.
            m_server->signal(SIGKILL);
            m_server->waitForExit();
        }
    }

    // Both commands that send one image warn alike when the server cannot take it.
    void sendingOneImageSendsOnlyImagesOfTheServersSize_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("colour");
        // Kind, title and text of the expected box joined by ": ", as the test joins them; hence
        // the doubled word in "warning: Warning:".
        QTest::addColumn<QString>("box");
        // Frames streamed back: an image of another size is dropped by the server unanswered,
        // so the warning is all the user would learn.
        QTest::addColumn<int>("streams");
        const QString use = QStringLiteral("Use image as source");
        const QString analyze = QStringLiteral("Analyze image");
        QTest::newRow("use 320x240 grey")
            << use << 320 << 240 << false
            << "warning: Warning: The image has 320x240 pixels, but Quorva Server takes images of "
               "640x480 pixels. The image has not been sent."
            << 0;
        // This row and the next differ in colour alone and expect the same outcome: size decides
        // whether an image is sent, colour does not.
        QTest::newRow("use 640x480 grey") << use << 640 << 480 << false
                                          << "information: Information: The image has been "
                                             "sent to Quorva Server."
                                          << 1;
        QTest::newRow("use 640x480 colour") << use << 640 << 480 << true
                                            << "information: Information: The image has been "
                                               "sent to Quorva Server."
                                            << 1;
        QTest::newRow("analyze 800x600 colour")
            << analyze << 800 << 600 << true
            << "warning: Warning: The image has 800x600 pixels, but Quorva Server takes images of "
               "640x480 pixels. The image has not been sent."
            << 0;
    }
    void sendingOneImageSendsOnlyImagesOfTheServersSize()
    {
        QFETCH(QString, command);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, colour);
        QFETCH(QString, box);
        QFETCH(int, streams);
        // Must be listening before the command is triggered, or a frame that comes back quickly
        // would be missed.
        StreamCounter counter(project().client);
        TestRecord* record = addRecord(QStringLiteral("picture"), width, height, colour);
        QVERIFY(record != nullptr);
        QTreeWidgetItem* recordItem = childNamed(recordsItem(), "picture");
        // The two commands sit on different items: analysing on the record, using the image as
        // source on the image file below it.
        QTreeWidgetItem* target = command == QStringLiteral("Analyze image")
                                      ? recordItem
                                      : childNamed(recordItem, QStringLiteral("picture.png"));
        QVERIFY(trigger(target, command));
        // Checked without waiting, because the box is shown before the command returns. Exactly
        // one is expected, whether the image was sent or refused.
        QCOMPARE((*m_prompter)->boxes.size(), std::size_t(1));
        const auto& shown = (*m_prompter)->boxes.front();
        QCOMPARE(QStringLiteral("%1: %2: %3").arg(shown.kind, shown.title, shown.text), box);
        if (streams > 0) {
            // The server analyses the image it was given and streams the frame back.
            QTRY_VERIFY_WITH_TIMEOUT(counter.streams() >= streams, 15000);
        } else {
            // A refused image must leave no trace of a result. That nothing comes back is not
            // waited for.
            QVERIFY(!record->hasData(Result));
        }
        // Neither a sent nor a refused image may cost the connection, which later rows and tests
        // go on using.
        QCOMPARE(project().client.state(), quorva::com::client::Client::Connected);
    }

    void resetImageSourceSaysSo()
    {
        // The entry belongs to the camera's item, whose text is the camera name from the settings.
        // It is read from there because newProject() sets it anew before each test.
        QVERIFY(trigger(childNamed(m_tree->topLevelItem(0), project().cameraSettings.name),
                        QStringLiteral("Reset image source")));
        QCOMPARE((*m_prompter)->titles(), QStringList{"Information"});
        QVERIFY((*m_prompter)
                    ->boxes.front()
                    .text.startsWith(QStringLiteral("The Quorva image source has been reset.")));
    }

    void analyzeImagePutsTheResultIntoTheTree()
    {
        TestRecord* record = addRecord(QStringLiteral("square"), 640, 480);
        QVERIFY(record != nullptr);
        QTreeWidgetItem* item = childNamed(recordsItem(), QStringLiteral("square"));
        QVERIFY(trigger(item, QStringLiteral("Analyze image")));
        // Checked straight after the trigger: for a single record the command returns once the
        // result is there, unlike the run over all records.
        QVERIFY(record->hasData(Result));
        QCOMPARE((*m_prompter)->boxes.size(), std::size_t(0));
        QTreeWidgetItem* result = childNamed(item, QStringLiteral("Result"));
        QVERIFY(result != nullptr);
        QVERIFY(childNamed(result, QStringLiteral("Matchings")) != nullptr);
        // Ties the item to the frame in both directions: it must be present when objects were
        // found and absent when none were, so the test does not depend on what the server finds in
        // the picture.
        QCOMPARE(childNamed(result, QStringLiteral("Objects")) != nullptr,
                 record->dataFrame(Result)->ObjectCount > 0);
    }

    // Records the server cannot take are passed over, and the box at the end of the run names
    // each with its reason; names with "%1" and "%2" in them stay as they are.
    void analyzeAllListsTheSkippedRecordsAtTheEnd()
    {
        TestRecord* first = addRecord(QStringLiteral("a_first"), 640, 480);
        // A name like this would be damaged by chained arg() calls: once it has been inserted, the
        // next arg() would replace the "%1" inside the name with its own value. The colour record
        // below does the same with "%2".
        QVERIFY(addRecord(QStringLiteral("b_%1 wide"), 800, 600) != nullptr);
        QVERIFY(addRecord(QStringLiteral("c_part%2b"), 320, 240, true) != nullptr);
        TestRecord* last = addRecord(QStringLiteral("d_last"), 640, 480, true);
        QVERIFY(first != nullptr && last != nullptr);
        QVERIFY(trigger(recordsItem(), QStringLiteral("Analyze all images")));
        // The run goes on after the trigger returns and needs the event loop, which qWaitFor()
        // keeps turning for up to 60 seconds.
        QVERIFY(QTest::qWaitFor([] { return !project().isRunActive(); }, 60000));
        // Delivers what is still queued when the run reports its end, before the boxes and records
        // are read.
        QCoreApplication::processEvents();

        QVERIFY(first->hasData(Result));
        QVERIFY(last->hasData(Result));
        // A single box lists both skipped records in the order they were added, and nothing
        // interrupts the run on the way. The records after a skipped one are still analysed, as
        // d_last shows.
        QCOMPARE((*m_prompter)->titles(), QStringList{"Test records skipped"});
        QCOMPARE((*m_prompter)->boxes.front().text,
                 QStringLiteral("These test records were not analysed:\n\n"
                                "Test record 'b_%1 wide' is skipped: its image is 800x600 pixels, "
                                "the server takes 640x480.\n"
                                "Test record 'c_part%2b' is skipped: its image is 320x240 pixels, "
                                "the server takes 640x480."));
        for (TestRecord* record : project().testRecords()) {
            QCOMPARE(record->hasData(Result), record == first || record == last);
        }
    }

    void analyzeAllAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<bool>("kept");
        // Yes and No both start the run and differ in what happens to the existing result. Cancel
        // keeps that result as well, because nothing runs, and the record without a result then
        // stays without one.
        QTest::newRow("Yes overwrites") << int(QMessageBox::Yes) << true << false;
        QTest::newRow("No keeps existing results") << int(QMessageBox::No) << true << true;
        QTest::newRow("Cancel runs nothing") << int(QMessageBox::Cancel) << false << true;
    }
    void analyzeAllAsksBeforeOverwriting()
    {
        QFETCH(int, answer);
        QFETCH(bool, ran);
        QFETCH(bool, kept);
        TestRecord* analysed = addRecord(QStringLiteral("analysed"), 640, 480);
        TestRecord* fresh = addRecord(QStringLiteral("fresh"), 640, 480);
        QVERIFY(analysed != nullptr && fresh != nullptr);
        // A result of an earlier run, told apart by its frame.
        analysed->setAnalysisData(Result, std::make_shared<quorva::database::Matchings>(),
                                  std::make_shared<quorva::analysis::Frame>());
        analysed->setImageData(Result, std::make_shared<quorva::image::Image>(640, 480, 1));
        // Holding the old frame keeps its address taken, so a different pointer after the run
        // proves that the result was replaced.
        const auto earlier = analysed->dataFrame(Result);
        // The data was set on the record directly, so the signal is sent by hand to make the tree
        // show the earlier result.
        emit project().testRecordsRebuilt();

        (*m_prompter)->answers = {static_cast<QMessageBox::StandardButton>(answer)};
        QVERIFY(trigger(recordsItem(), QStringLiteral("Analyze all images")));
        QCOMPARE((*m_prompter)->titles(), QStringList{"Overwrite existing results?"});
        // After Yes or No the run is still active here, because it has to wait for the event loop.
        // After Cancel it was never started.
        QCOMPARE(project().isRunActive(), ran);
        QVERIFY(QTest::qWaitFor([] { return !project().isRunActive(); }, 60000));
        QCoreApplication::processEvents();

        QCOMPARE(fresh->hasData(Result), ran);
        QCOMPARE(analysed->dataFrame(Result) == earlier, kept);
        QCOMPARE(childNamed(childNamed(recordsItem(), "fresh"), "Result") != nullptr, ran);
        // Holds for all three answers: the earlier result is either kept or replaced, so its item
        // must not vanish.
        QVERIFY(childNamed(childNamed(recordsItem(), "analysed"), "Result") != nullptr);
    }
};

// Creates the application object before any test runs, which the tree widget and its menus
// require.
QTEST_MAIN(ProjectTreeServerTest)
#include "ProjectTreeServerTest.moc"
