// The project, the main window and the status bar against the real camera server.
#include <QAction>
#include <QDir>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QUndoStack>
#include <functional>
#include <memory>

#include "configclient/Actions.h"
#include "configclient/MainWindow.h"
#include "configclient/project/Project.h"
#include "configclient/statusbar/ConnectionStatus.h"
#include "configclient/statusbar/FPSCounter.h"
#include "configclient/statusbar/StatusBar.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/PushGainChange.h"
#include "tests/support/gui/ScriptedPrompter.h"

namespace {

// A scripted prompter that runs a check whenever a question opens, as a user looks at the
// window then.
class QuestionWatcher : public quorva::test::ScriptedPrompter {
public:
    explicit QuestionWatcher(std::function<void()> onQuestion) : m_onQuestion(std::move(onQuestion))
    {
    }

    // The callback runs before the scripted answer is looked up, so it sees the program as it is
    // while the question is open, before any answer has taken effect.
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon) override
    {
        m_onQuestion();
        return ScriptedPrompter::question(parent, title, text, buttons, defaultButton, icon);
    }

    // Installed for its lifetime.
    class Scope {
    public:
        // Keeps a plain pointer to the watcher before ownership moves to install(), which hands
        // back the prompter that was active. Answers scripted through the scope go to this
        // watcher, not to the fixture's prompter.
        explicit Scope(std::function<void()> onQuestion)
        {
            auto watcher = std::make_unique<QuestionWatcher>(std::move(onQuestion));
            m_watcher = watcher.get();
            m_previous = quorva::gui::Prompter::install(std::move(watcher));
        }
        // Puts the earlier prompter back, which releases the watcher. Nested scopes must end in
        // reverse order, or an outdated prompter would be reinstalled.
        ~Scope() { quorva::gui::Prompter::install(std::move(m_previous)); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        QuestionWatcher* operator->() const { return m_watcher; }

    private:
        // Not owned: the installed prompter holds the object, and this pointer is valid only until
        // the scope ends.
        QuestionWatcher* m_watcher;
        std::unique_ptr<quorva::gui::Prompter> m_previous;
    };

private:
    std::function<void()> m_onQuestion;
};

} // namespace

using dolvane::MainWindow;
using dolvane::project::Project;
using dolvane::windows::settings::analyzer::AnalyzerConfigView;
using quorva::com::client::Client;

// Each test gets a temporary current directory, a scripted prompter and an in-process server,
// while the client under test belongs to the Project singleton. Tests change the configuration on
// one side, connect or disconnect, and then compare both sides. Values that cross the connection
// are mostly polled, because they arrive through events.
class ProjectServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_previousDir;
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;

    static Client& client() { return Project::singleton().client(); }

    // Goes through the undo stack, unlike setting the camera configuration directly: each call
    // made while editing adds one step, which the undo tests count.
    static void pushGainChange(std::int32_t gain)
    {
        dolvane::test::pushGainChange("Change gain", gain);
    }

    // The project with that camera gain, saved as "walkproj.quorva" (a configuration of its own).
    static void saveProjectWithGain(std::int32_t gain)
    {
        // The whole configuration is read, changed in one field and written back, so the other
        // camera values stay as they were. The file name is relative and lands in the test's
        // temporary directory.
        quorva::camera::CameraConfig camera = client().cameraConfig();
        camera.Gain = gain;
        client().setCameraConfig(camera);
        Project::singleton().setFileName(QFileInfo("walkproj.quorva"));
        Project::singleton().save();
    }

private slots:
    // The current directory moves to the temporary one before the server and the program's objects
    // are created, so relative file names used by the test resolve there.
    void init()
    {
        QSettings().clear();
        m_temp = std::make_unique<QTemporaryDir>();
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_temp->path());
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
        m_server = std::make_unique<dolvane::test::InProcessServer>();
    }

    // The order matters. The program goes first, while its server and the scripted prompter still
    // exist, and the current directory is restored before the temporary one is deleted.
    void cleanup()
    {
        dolvane::Program::tearDown();
        m_server.reset();
        m_prompter.reset();
        QDir::setCurrent(m_previousDir);
        m_temp.reset();
    }

    void projectLoadedWhileConnectedReachesTheServer()
    {
        MainWindow::singleton();
        quorva::camera::CameraConfig camera = client().cameraConfig();
        camera.Gain = 13;
        client().setCameraConfig(camera);
        quorva::analysis::AnalyzerConfig analyzer = client().analyzerConfig();
        analyzer.MinPolygonSize = 65536; // 2.0 with 15 fraction bits
        client().setAnalyzerConfig(analyzer);
        Project::singleton().setFileName(QFileInfo("sent.quorva"));
        Project::singleton().save();

        m_server->connect(client());
        QCOMPARE(client().state(), Client::Connected);
        // Shows that connecting replaced the gain of 13 set above. Without this, the later check
        // for 13 could pass on a leftover value instead of one loaded from the file.
        QVERIFY(client().cameraConfig().Gain != 13); // the server's values came in

        (*m_prompter)->answers << QMessageBox::Yes;
        (*m_prompter)->fileNames << "sent.quorva";
        QVERIFY(MainWindow::singleton().on_openAction_triggered());
        QCOMPARE((*m_prompter)->prompts.first().title, QString("Override camera configuration"));
        QVERIFY(!Project::singleton().isModified());

        // The server takes over the configuration asynchronously, so its values are polled. They
        // must arrive before the disconnect, since that is when the server writes them to its
        // file. The stored 65536 is 2.0 times 32768, hence "2.000000" in the XML.
        QTRY_COMPARE(m_server->server().analyzer().getConfig().MinPolygonSize, 65536);
        QTRY_COMPARE(m_server->server().camera().getConfig().Gain, 13);
        client().disconnect();
        // The server writes config.xml when its client leaves.
        QTRY_VERIFY(m_server->configXml().contains("<MinPolygonSize>2.000000</MinPolygonSize>"));
        QVERIFY(m_server->configXml().contains("<Gain>13</Gain>"));
    }

    // The kinds list holds the prompts in the order they open. "question" alone means the file
    // dialog was not reached; "question", "open" means it followed the answer.
    void openWhileConnectedAsksBeforeTheFileDialog_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("no") << int(QMessageBox::No) << QStringList{"question"};
        QTest::newRow("closed") << int(QMessageBox::Escape) << QStringList{"question"};
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"question", "open"};
    }

    void openWhileConnectedAsksBeforeTheFileDialog()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, kinds);
        MainWindow& window = MainWindow::singleton();
        m_server->connect(client());
        (*m_prompter)->answers << QMessageBox::StandardButton(answer);
        const bool result = window.on_openAction_triggered();
        // Only Yes makes the slot return true. That row scripts no file name, so the result is not
        // evidence that a file was loaded.
        QCOMPARE(result, answer == QMessageBox::Yes);
        QStringList asked;
        for (const auto& prompt : (*m_prompter)->prompts) {
            asked << prompt.kind;
        }
        QCOMPARE(asked, kinds);
    }

    void connectWithAProjectFromAFileAsksWhichConfigurationToKeep_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("editedGain"); // changed after opening, 0 for none
        QTest::addColumn<bool>("projectKept");
        QTest::newRow("send the project") << int(QMessageBox::Yes) << 0 << true;
        QTest::newRow("send the project as edited") << int(QMessageBox::Yes) << 17 << true;
        QTest::newRow("take the camera's") << int(QMessageBox::No) << 0 << false;
        QTest::newRow("box closed") << int(QMessageBox::Escape) << 0 << false;
    }

    // Saves a project with gain 13, opens it, optionally edits the gain to 17, then connects to a
    // server with a different gain. With Yes the project's gain, 13 or 17, must end up on both
    // sides; with No or a closed box the server's gain must.
    void connectWithAProjectFromAFileAsksWhichConfigurationToKeep()
    {
        QFETCH(int, answer);
        QFETCH(int, editedGain);
        QFETCH(bool, projectKept);
        MainWindow& window = MainWindow::singleton();
        saveProjectWithGain(13);
        (*m_prompter)->fileNames << "walkproj.quorva";
        QVERIFY(window.on_openAction_triggered());
        if (editedGain != 0) {
            pushGainChange(editedGain);
        }
        // Remembered before connecting because sending the project must leave its modified state
        // unchanged, whereas taking the camera's configuration must set it.
        const bool modifiedBefore = Project::singleton().isModified();
        const int projectGain = editedGain != 0 ? editedGain : 13;
        const int serverGain = m_server->server().camera().getConfig().Gain;
        // If the two gains were equal, the checks below could not tell which side's configuration
        // was kept.
        QVERIFY(serverGain != projectGain);
        (*m_prompter)->prompts.clear();

        // While the question is open, the project's configuration is the one shown.
        int gainWhileAsked = 0;
        // Replaces the fixture's prompter from here on, so the answer is scripted on this object
        // and its prompt list starts empty. The callback records the client's gain at the moment
        // the question opens.
        QuestionWatcher::Scope asking(
            [&gainWhileAsked] { gainWhileAsked = client().cameraConfig().Gain; });
        asking->answers << QMessageBox::StandardButton(answer);
        m_server->connect(client());
        QTRY_COMPARE(asking->prompts.size(), 1);
        QCOMPARE(asking->prompts.first().title, QString("Override camera configuration"));
        QCOMPARE(gainWhileAsked, projectGain);
        const int kept = projectKept ? projectGain : serverGain;
        // The client and the server are checked separately: the same configuration has to hold on
        // both sides, whichever one was chosen.
        QTRY_COMPARE(client().cameraConfig().Gain, kept);
        QTRY_COMPARE(m_server->server().camera().getConfig().Gain, kept);
        QCOMPARE(Project::singleton().isModified(), projectKept ? modifiedBefore : true);
        QCOMPARE(window.isWindowModified(), Project::singleton().isModified());
        // The connect clears the history; the answer adds no step.
        QCOMPARE(Project::singleton().undoStack().count(), 0);

        client().disconnect();
        // The server writes its file after the client leaves, so the content is polled. It shows
        // that the kept gain was also stored, not just held in memory.
        QTRY_VERIFY(m_server->configXml().contains(QString("<Gain>%1</Gain>").arg(kept)));
    }

    // Follows one project through four connects. The first asks and sends gain 13, the second
    // finds both sides equal and stays silent, the third asks and takes the camera's 9, and the
    // fourth takes 9 again without asking.
    void connectAsksOnlyWhileTheServerLacksTheProjectsConfiguration()
    {
        MainWindow& window = MainWindow::singleton();
        saveProjectWithGain(13);
        QVERIFY(Project::singleton().hasOwnConfiguration());

        (*m_prompter)->answers << QMessageBox::Yes;
        m_server->connect(client());
        QTRY_COMPARE((*m_prompter)->prompts.size(), 1);
        QTRY_COMPARE(m_server->server().camera().getConfig().Gain, 13);
        client().disconnect();

        // The server has it now: the next connect keeps both as they are, without a word.
        m_server->connect(client());
        // A question that must not open gives nothing to poll for, so the test waits a fixed time
        // in which a wrongly opened one would be recorded. The prompt count then has to be
        // unchanged.
        QTest::qWait(300);
        QCOMPARE((*m_prompter)->prompts.size(), 1);
        QCOMPARE(client().cameraConfig().Gain, 13);
        QTRY_VERIFY(!window.isWindowModified());
        client().disconnect();

        // A project that took a camera's configuration has none of its own to ask about.
        quorva::camera::CameraConfig camera = client().cameraConfig();
        camera.Gain = 9;
        // Set directly on the server while the client is disconnected, so the two sides hold
        // different gains at the next connect.
        m_server->server().camera().setConfig(camera);
        QTRY_COMPARE(m_server->server().camera().getConfig().Gain, 9);
        (*m_prompter)->answers << QMessageBox::No;
        // The project still has a configuration of its own here, so this edit to 21 leads to a
        // question. The answer No replaces 21 with the camera's 9 and ends that ownership.
        pushGainChange(21);
        m_server->connect(client());
        QTRY_COMPARE((*m_prompter)->prompts.size(), 2);
        QTRY_COMPARE(client().cameraConfig().Gain, 9);
        QVERIFY(!Project::singleton().hasOwnConfiguration());
        client().disconnect();
        // An edit alone does not give the project a configuration of its own again: 22 is silently
        // replaced by 9 on connecting.
        pushGainChange(22);
        m_server->connect(client());
        QTest::qWait(300);
        QCOMPARE((*m_prompter)->prompts.size(), 2);
        QCOMPARE(client().cameraConfig().Gain, 9);
    }

    void connectingClearsTheUndoHistoryAndMarksTheProjectModified()
    {
        MainWindow& window = MainWindow::singleton();
        pushGainChange(3);
        pushGainChange(4);
        // The two pushed changes may already have marked the project as modified. Resetting the
        // flag makes sure that the modified window seen later comes from the connect.
        Project::singleton().setModified(false);
        QCOMPARE(Project::singleton().undoStack().count(), 2);
        QVERIFY(dolvane::Actions::singleton().undoAction->isEnabled());

        m_server->connect(client());
        QTRY_COMPARE(Project::singleton().undoStack().count(), 0);
        QVERIFY(!dolvane::Actions::singleton().undoAction->isEnabled());
        QTRY_VERIFY(window.isWindowModified());
        // A project without a file of its own takes the server's configuration unasked.
        QVERIFY((*m_prompter)->prompts.isEmpty());

        // A disconnect keeps the history.
        pushGainChange(5);
        client().disconnect();
        // Delivers events still pending after the disconnect, so a history cleared late would show
        // up in the count below.
        QCoreApplication::processEvents();
        QCOMPARE(Project::singleton().undoStack().count(), 1);
    }

    // Types a value, then presses Ctrl+Z and Ctrl+Y with the focus still in the spin box. The keys
    // must move the project's undo stack, and the server must follow, rather than only the text in
    // the field being edited.
    void undoKeysInASettingsSpinBoxActOnTheProject()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        m_server->connect(client());
        auto* pages = qobject_cast<QToolBox*>(window.settingsWindow()->widget());
        QVERIFY(pages != nullptr);
        auto* page = window.settingsWindow()->findChild<AnalyzerConfigView*>();
        QVERIFY(page != nullptr);
        pages->setCurrentWidget(page);
        QSpinBox* box = page->findChildren<QSpinBox*>().value(0);
        QVERIFY(box != nullptr);
        // The connect's configuration and image size have reached the page.
        QTRY_VERIFY(box->isVisible() && box->isEnabled() && box->maximum() > box->value() + 7);
        // The clearing done by the connect has to be over before anything is typed. If it came
        // later, it would remove the step this test counts.
        QTRY_COMPARE(Project::singleton().undoStack().count(), 0);
        const auto serverValue = [this] {
            return m_server->server().analyzer().getConfig().MinPolygonSize;
        };
        const std::int32_t before = serverValue();

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Selecting everything makes the typed digits replace the old number instead of adding to
        // it. The number is 7 above the current value, which the wait above ensured is below the
        // maximum, and Return commits it.
        box->selectAll();
        QTest::keyClicks(box, QString::number(box->value() + 7));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(serverValue() != before);
        const std::int32_t changed = serverValue();
        // Typing may take several key presses, but the committed edit must count as a single undo
        // step.
        QCOMPARE(Project::singleton().undoStack().count(), 1);

        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(serverValue(), before);
        // Undoing moves the index from 1 to 0 and keeps the step on the stack, which is what lets
        // Ctrl+Y bring it back.
        QCOMPARE(Project::singleton().undoStack().index(), 0);
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(serverValue(), changed);
        QCOMPARE(Project::singleton().undoStack().index(), 1);
    }

    void statusBarFollowsTheConnectionAndTheFrames()
    {
        MainWindow& window = MainWindow::singleton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dolvane::statusbar::StatusBar* bar = window.mainStatusBar();
        QCOMPARE(window.statusBar(), bar);
        QCOMPARE(bar->connectionStatus()->toolTip(), QString("Disconnected from the server"));
        QVERIFY(!bar->fpsCounter()->isVisible());

        m_server->connect(client());
        QTRY_COMPARE(bar->connectionStatus()->toolTip(), QString("Connected to the server"));
        QTRY_VERIFY(bar->fpsCounter()->isVisible());
        // On the first connection the counter is visible and counting, but has no text until a
        // rate has been worked out.
        QVERIFY(bar->fpsCounter()->text().isEmpty());
        QVERIFY(bar->fpsCounter()->isCounting());

        client().setStreamingConfig(4); // frames only
        // A period may end before the first frame arrives and show "0.0 fps". The wait therefore
        // goes on until a rate other than zero appears, which proves that frames are being
        // counted.
        QTRY_VERIFY_WITH_TIMEOUT(bar->fpsCounter()->text().endsWith(" fps") &&
                                     bar->fpsCounter()->text() != "0.0 fps",
                                 10000);

        client().disconnect();
        QTRY_COMPARE(bar->connectionStatus()->toolTip(), QString("Disconnected from the server"));
        QTRY_VERIFY(!bar->fpsCounter()->isVisible());
        QVERIFY(!bar->fpsCounter()->isCounting());

        // The next connection shows the last rate again until the first tick.
        const QString last = bar->fpsCounter()->text();
        m_server->connect(client());
        QTRY_VERIFY(bar->fpsCounter()->isVisible());
        QCOMPARE(bar->fpsCounter()->text(), last);
    }

    // The expected texts correspond to a period of 1.5 seconds, rounded to one decimal: 15 / 1.5
    // is 10.0, 1 / 1.5 is 0.67 and shows as 0.7, and 40 / 1.5 is 26.67 and shows as 26.7.
    void frameRateIsTheCountOfOnePeriod_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0.0 fps";
        QTest::newRow("15 in a period") << 15 << "10.0 fps";
        QTest::newRow("one") << 1 << "0.7 fps";
        QTest::newRow("40") << 40 << "26.7 fps";
    }

    void frameRateIsTheCountOfOnePeriod()
    {
        QFETCH(int, frames);
        QFETCH(QString, text);
        // A separate counter on the same client, without the main window or a connection. Frames
        // are announced through notifyNewData() and the period is ended by calling updateRate()
        // directly, so the result does not depend on real time.
        dolvane::statusbar::FPSCounter counter(client());
        for (int i = 0; i < frames; ++i) {
            client().notifyNewData();
        }
        counter.updateRate();
        QCOMPARE(counter.text(), text);
        // With no frames since the last call, the rate must be zero. A count that was not reset
        // would show the previous rate again; for the row with 0 frames both calls give the same
        // text.
        counter.updateRate(); // counting starts again
        QCOMPARE(counter.text(), QString("0.0 fps"));
    }
};

DOLVANE_TEST_MAIN(ProjectServerTest)
#include "ProjectServerTest.moc"
