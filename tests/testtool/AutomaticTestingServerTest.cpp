// The test tool end to end against the real camera server program (in a network namespace of
// its own): templates put in through the configuration channel, a project of drawn scenes with
// known truth run through the test-tool channel by the main window's connect command and the
// automatic run, results checked against the truth, taken as references, saved, reloaded and
// run again; then the run's failure paths: a cancel, a time-out with its late answer, and the
// server killed in the middle of a run.

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <csignal>
#include <numbers>
#include <thread>

#include "client/Client.h"
#include "client/ClientException.h"
#include "client/database/TemplateLearning.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/ConnectWithRetries.h"
#include "tests/support/Scene.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/Actions.h"
#include "testtool/MainWindow.h"
#include "testtool/project/Project.h"
#include "testtool/statusbar/ConnectionStatus.h"
#include "testtool/statusbar/ProgressBar.h"
#include "testtool/statusbar/StatusBar.h"
#include "testtool/util/SignalManager.h"

using quorva::test::Scene;
using quorva::test::Shape;
using quorva::test::Vec2;
using tirsel::project::Project;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;
using tirsel::util::SignalManager;
using namespace std::chrono_literals;

namespace {

// The template is learned under this number, and a matching counts as the part when it carries it.
constexpr std::int32_t TemplateId = 7;
constexpr double Pi = std::numbers::pi;

// The part: an L, so that its rotation is unambiguous.
Shape part()
{
    // Pixels around the placement centre, which is the middle of the 120 by 80 bounding box. The
    // grip point the server reports may lie elsewhere, which is why m_grip is measured.
    return Shape(
        quorva::test::Ring{{-60, -40}, {60, -40}, {60, -5}, {-20, -5}, {-20, 40}, {-60, 40}});
}

struct Placement {
    Vec2 at;
    double degrees;
};

// What a record was drawn with.
struct Truth {
    // Base name of the PNG and, once that is added to the project, the name record() finds it by.
    QString name;
    // Left empty for a picture in which neither an object nor a matching may be found.
    std::vector<Placement> parts;
};

// The default size is the one the server accepts; the wrong-size record passes 320x240 instead.
Scene sceneOf(const std::vector<Placement>& parts, std::int16_t width = 640,
              std::int16_t height = 480)
{
    Scene scene(width, height);
    for (const Placement& p : parts) {
        scene.add(part().placed(p.degrees * Pi / 180.0, p.at));
    }
    return scene;
}

QImage toQImage(const quorva::image::Image& grey)
{
    QImage picture(grey.width(), grey.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        // Copied row by row because QImage pads its scan lines to a multiple of four bytes, while
        // the source rows follow each other without a gap.
        std::memcpy(picture.scanLine(y), grey.data() + y * grey.width(),
                    static_cast<std::size_t>(grey.width()));
    }
    return picture;
}

// A blue part on red: its hue plane carries the part for the server's default threshold.
QImage colourPicture(const Scene& scene)
{
    const quorva::image::Image cover = scene.grey();
    QImage picture(scene.width(), scene.height(), QImage::Format_RGB888);
    for (int y = 0; y < scene.height(); ++y) {
        for (int x = 0; x < scene.width(); ++x) {
            const int c = cover.data()[y * scene.width() + x];
            // Partly covered edge pixels go wholly to one colour, so that no mixed hue appears
            // along the outline.
            picture.setPixelColor(x, y, c >= 128 ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
    }
    return picture;
}

// Brings an angle into the range above -Pi up to and including Pi, so that two directions on
// either side of the half turn compare as close. For example 3.5 becomes 3.5 - 6.283 = -2.783, and
// -Pi itself becomes Pi.
double wrapRadians(double angle)
{
    while (angle > Pi) {
        angle -= 2 * Pi;
    }
    while (angle <= -Pi) {
        angle += 2 * Pi;
    }
    return angle;
}

// One radian is 32768 steps, so 16384 gives 0.5.
double radiansOf(std::int32_t q15)
{
    return static_cast<double>(q15) / 32768.0;
}

// A world position (identity transform: Q21 is Q14 times 128) back in pixels.
Vec2 pixelsOf(const Scene& scene, const quorva::database::Matching& m)
{
    // 2097152 (2 to the 21st) divided by 128 is 16384, which is 1.0 in Q14. Dividing as double
    // keeps the fraction. The scene is needed for its size, not its shapes, so callers pass an
    // empty one.
    return scene.fromQ14(m.PositionX / 128.0, m.PositionY / 128.0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these build on each other:
// the connection, the learned template, the project's records and their results carry over from
// slot to slot. Moving a slot or running one alone takes away what it starts from. The server is
// stopped and continued with signals to hold an analysis at a known point, and the last slot kills
// it.
class AutomaticTestingServerTest : public QObject {
    Q_OBJECT

private:
    // Holds the server's directory, the drawn pictures and the project files. As the first member
    // it is destroyed last, after the server object.
    QTemporaryDir m_dir;
    std::unique_ptr<quorva::test::ServerProcess> m_server;
    // A second connection beside the project's own client, used to put the template into the
    // server's database.
    std::unique_ptr<quorva::com::client::Client> m_configuration;
    // Created in initTestCase, before the program starts, and released after its teardown, so that
    // boxes from either are recorded instead of opened.
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;
    // Filled anew by projectOfScenesRunsAgainstTheTruth and read by the slots after it. The
    // time-out test takes d_two_parts by its index 3, so new scenes belong behind that one. The
    // wrong-size record is left out because it never gets a result.
    std::vector<Truth> m_truths;
    // The grip point's offset from the placement centre, from the unturned reference part.
    Vec2 m_grip{0, 0};
    // The rotation the server reports for the unturned reference part.
    double m_rotationZero = 0.0;
    // 1 or -1, the direction in which reported rotations grow compared with the drawn ones;
    // settled from b_turned before the truths are checked.
    double m_rotationSign = 1.0;

    QString imagePath(const QString& name) const { return m_dir.filePath(name + ".png"); }

    static Project& project() { return Project::singleton(); }

    // Null when no record has the name. Several callers use the result unchecked, relying on the
    // scenes having been added earlier.
    TestRecord* record(const QString& name) const
    {
        for (TestRecord* r : project().testRecords()) {
            if (r->name() == name) {
                return r;
            }
        }
        return nullptr;
    }

    void connectTool()
    {
        tirsel::MainWindow& window = tirsel::MainWindow::singleton();
        // Up to 100 attempts with 100 ms between them, so about ten seconds for the server to
        // accept. The boxes that failed attempts leave behind are cleared at the end, and the
        // calling test starts with an empty list.
        for (int attempt = 0; attempt < 100 && project().client.state() != 2; ++attempt) {
            window.on_connectToServer_triggered(true);
            if (project().client.state() != 2) {
                std::this_thread::sleep_for(100ms);
            }
        }
        QCOMPARE(project().client.state(), quorva::com::client::Client::Connected);
        (*m_prompter)->clear();
    }

    bool runAll(bool overwrite)
    {
        project().processAllTestRecords(overwrite, &tirsel::MainWindow::singleton());
        // The run has to be still going when the call returns; one that never started, or is
        // already over, counts as a failure here.
        if (!project().isRunActive()) {
            return false;
        }
        // Waiting this way keeps the event loop turning, unlike a plain sleep, so windows and
        // queued signals are served during the run.
        if (!QTest::qWaitFor([] { return !project().isRunActive(); }, 90000)) {
            return false;
        }
        // Delivers what was still queued when the run became inactive, before the caller looks at
        // results and prompts.
        QCoreApplication::processEvents();
        return true;
    }

    // The result of a record against the truth it was drawn with.
    void checkAgainstTruth(const Truth& truth)
    {
        // Held in a variable because the failure messages point into its bytes. A failed check
        // returns from this helper alone, so the caller's loop goes on to the next truth.
        const QByteArray trace = truth.name.toUtf8();
        TestRecord* r = record(truth.name);
        QVERIFY2(r != nullptr, trace.constData());
        QVERIFY2(r->hasData(Result), trace.constData());
        const quorva::analysis::Frame& frame = *r->dataFrame(Result);
        const quorva::database::Matchings& matchings = *r->dataMatchings(Result);
        // Equal counts rule out extra finds as well as missing ones. For e_empty both are 0 and
        // the loop below has nothing to do.
        QCOMPARE(int(frame.ObjectCount), int(truth.parts.size()));
        QCOMPARE(int(matchings.count), int(truth.parts.size()));
        const Scene scene = sceneOf({});
        for (const Placement& p : truth.parts) {
            // The matching of this part: the one nearest to where it was drawn.
            const double angle = p.degrees * Pi / 180.0;
            // The grip offset is treated as an outline of one point, so it is turned and moved
            // exactly as the part was. Unturned at (170, 240), it lands at 170 + m_grip.x, 240 +
            // m_grip.y.
            const Vec2 grip = Shape(quorva::test::Ring{m_grip}).placed(angle, p.at).outline()[0];
            // The order of the matchings is not relied on. With no matching at all this stays -1,
            // and the check after the loop fails before it could be used as an index.
            int best = -1;
            double bestDistance = 1e9;
            for (int i = 0; i < matchings.count; ++i) {
                const Vec2 at = pixelsOf(scene, matchings.Matching[std::size_t(i)]);
                const double d = std::hypot(at.x - grip.x, at.y - grip.y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            QVERIFY2(
                best >= 0 && bestDistance < 2.5,
                qPrintable(truth.name + QStringLiteral(": grip %1 px away").arg(bestDistance)));
            const quorva::database::Matching& m = matchings.Matching[std::size_t(best)];
            QCOMPARE(int(m.TemplateID), TemplateId);
            // What remains after taking off the reading for the unturned part and the drawn angle
            // in the server's direction. With a sign of -1, the 30 degree part should read
            // m_rotationZero - 0.524, which leaves 0. Wrapping is needed because the reading may
            // lie a full turn away from the sum; the tolerance is 3 degrees, about 0.052 rad.
            const double error =
                wrapRadians(radiansOf(m.Rotation) - m_rotationZero - m_rotationSign * angle);
            QVERIFY2(
                std::abs(error) < 3.0 * Pi / 180.0,
                qPrintable(truth.name + QStringLiteral(": rotation off by %1 rad").arg(error)));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("server")));
        m_server = std::make_unique<quorva::test::ServerProcess>(
            QUORVA_SERVER_PROGRAM, m_dir.filePath(QStringLiteral("server")).toStdString());
        QVERIFY(m_server->started());
        // The process exists before it is ready, so its own message is awaited before the tool
        // starts.
        QVERIFY(m_server->waitForOutput(" started."));
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
        tirsel::Program::start({QStringLiteral("Tirsel")});
        tirsel::MainWindow::singleton().show();
    }

    void cleanupTestCase()
    {
        // Null when the run failed before the template test made its connection.
        if (m_configuration) {
            m_configuration->disconnect();
        }
        tirsel::Program::tearDown();
        m_prompter.reset();
        // The last test releases the server after killing it, so there may be nothing left to end.
        if (m_server) {
            if (QTest::currentTestFailed() || qEnvironmentVariableIsSet("TIRSEL_TEST_VERBOSE")) {
                qInfo("server output:\n%s", m_server->output().c_str());
            }
            // A test that failed between SIGSTOP and SIGCONT leaves the process stopped; it is
            // woken before it is killed and waited for.
            m_server->signal(SIGCONT);
            m_server->signal(SIGKILL);
            m_server->waitForExit();
        }
    }

    void connectCommandConnectsThroughTheDialog()
    {
        // A name full of markup characters, so that the label would look different if it
        // interpreted them.
        project().cameraSettings.name = QStringLiteral("<b>Line</b> & Cell");
        connectTool();
        // Retried because the window may learn of the new connection state through the event loop,
        // after the client itself has connected.
        QTRY_VERIFY(tirsel::Actions::singleton().connectAction->isChecked());
        // The camera's texts come from project files: shown as text, never as markup.
        QLabel* text =
            tirsel::MainWindow::singleton().mainStatusBar()->connectionStatus()->textLabel();
        QTRY_COMPARE(text->text(), QStringLiteral("Connected to <b>Line</b> & Cell (127.0.0.1)"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // Connecting again is refused by the connect thread.
        tirsel::MainWindow::singleton().on_connectToServer_triggered(true);
        QCOMPARE((*m_prompter)->lines(),
                 QStringList{QStringLiteral("critical: Error: Already connected.")});
        (*m_prompter)->clear();
    }

    void connectionQuestionGuardsNewAndOpenButNotRecentFiles()
    {
        tirsel::MainWindow& window = tirsel::MainWindow::singleton();
        auto& prompter = *m_prompter;
        project().name = QStringLiteral("Kept");
        const QString abort = QStringLiteral("question: Abort connection?: Tirsel is currently "
                                             "connected to Quorva Server. Would you like to abort "
                                             "the connection?");

        prompter->answers << QMessageBox::Cancel;
        window.on_newProjectAction_triggered();
        prompter->answers << QMessageBox::Cancel;
        QVERIFY(!window.on_openAction_triggered());
        // Two questions and no "open: " line: Cancel ends the open command before its file dialog
        // is reached.
        QCOMPARE(prompter->lines(), (QStringList{abort, abort}));
        QCOMPARE(project().name, QStringLiteral("Kept"));
        QCOMPARE(project().client.state(), quorva::com::client::Client::Connected);
        prompter->clear();

        // A recent file is opened without asking about the connection.
        window.on_recentFilesTriggered(m_dir.filePath(QStringLiteral("gone.kzr")));
        // The file does not exist, so the error box is the single prompt; a connection question
        // would have made it two.
        QCOMPARE(prompter->prompts.size(), 1);
        QCOMPARE(prompter->prompts.front().title, QStringLiteral("Error - Opening project"));
        prompter->clear();

        // Yes ends the connection (keeping the camera on the last image if asked), and the
        // new project follows.
        prompter->answers << QMessageBox::Yes << QMessageBox::No;
        window.on_newProjectAction_triggered();
        QCOMPARE(project().client.state(), quorva::com::client::Client::Disconnected);
        QCOMPARE(project().name, QStringLiteral("New project"));
        prompter->clear();
        // The tests that follow expect a connected tool, and the new project has just ended the
        // connection.
        connectTool();
    }

    void templatesGoInThroughTheConfigurationChannel()
    {
        // The reference part, straight and centred, is learned from the tool's own result.
        const Truth reference{QStringLiteral("a_reference"), {{{320, 240}, 0}}};
        // (320, 240) is the middle of the 640x480 picture, and the part is unturned, so the
        // server's reading gives the grip offset and the zero rotation directly.
        QVERIFY(toQImage(sceneOf(reference.parts).grey()).save(imagePath(reference.name)));
        TestRecord* r = project().addTestRecordFromFile(imagePath(reference.name));
        QVERIFY(r != nullptr);
        project().client.setStreamingConfig(15);
        QVERIFY(project().analyzeTestRecord(r));
        // Exactly one object, because the template is learned from Objects[0] without any choice
        // among several.
        QCOMPARE(int(r->dataFrame(Result)->ObjectCount), 1);

        m_configuration = std::make_unique<quorva::com::client::Client>();
        QVERIFY(quorva::test::connectWithRetries(*m_configuration));
        quorva::database::Template templ;
        quorva::database::learnTemplate(templ, TemplateId, r->dataFrame(Result)->Objects[0]);
        // Starts from the database this client holds instead of an empty one, then puts the
        // learned template in.
        quorva::database::Database database(m_configuration->database);
        database.setTemplates(std::span<const quorva::database::Template>(&templ, 1));
        m_configuration->setDatabase(database);

        // The database reaches the server with the next frames.
        bool matched = false;
        // One analysis may still be answered with the old database, so the picture is sent again,
        // up to 30 times, until the single matching carries the new number. The count is tested
        // first, so entry 0 is read only when it is filled.
        for (int attempt = 0; attempt < 30 && !matched; ++attempt) {
            QVERIFY(project().analyzeTestRecord(r));
            matched = r->dataMatchings(Result)->count == 1 &&
                      r->dataMatchings(Result)->Matching[0].TemplateID == TemplateId;
        }
        QVERIFY(matched);
        // For example, a matching at (310, 232) gives an offset of (-10, -8) from the placement
        // centre.
        m_grip = pixelsOf(sceneOf({}), r->dataMatchings(Result)->Matching[0]);
        m_grip = Vec2{m_grip.x - 320, m_grip.y - 240};
        m_rotationZero = radiansOf(r->dataMatchings(Result)->Matching[0].Rotation);
        m_truths.push_back(reference);
        // Taken out again: the next test adds a record of the same name and expects exactly seven
        // in the project.
        QVERIFY(project().removeTestRecord(r));
    }

    void projectOfScenesRunsAgainstTheTruth()
    {
        // Turns in both directions, two parts in one picture and a picture without any.
        m_truths = {
            {QStringLiteral("a_reference"), {{{320, 240}, 0}}},
            {QStringLiteral("b_turned"), {{{200, 170}, 30}}},
            {QStringLiteral("c_turned_back"), {{{430, 300}, -75}}},
            {QStringLiteral("d_two_parts"), {{{170, 240}, 0}, {{470, 240}, 120}}},
            {QStringLiteral("e_empty"), {}},
        };
        for (const Truth& truth : m_truths) {
            QVERIFY(toQImage(sceneOf(truth.parts).grey()).save(imagePath(truth.name)));
            QVERIFY(project().addTestRecordFromFile(imagePath(truth.name)) != nullptr);
        }
        // A record the server cannot take, in the middle of the run.
        QVERIFY(toQImage(sceneOf({{{160, 120}, 0}}, 320, 240).grey())
                    .save(imagePath(QStringLiteral("f_wrong_size"))));
        QVERIFY(project().addTestRecordFromFile(imagePath(QStringLiteral("f_wrong_size"))));
        const Truth colour{QStringLiteral("g_colour"), {{{300, 260}, 45}}};
        QVERIFY(colourPicture(sceneOf(colour.parts)).save(imagePath(colour.name)));
        QVERIFY(project().addTestRecordFromFile(imagePath(colour.name)) != nullptr);
        // Three channels show that the picture stayed in colour on its way into the record.
        QCOMPARE(project().testRecords().back()->image()->channels(), std::uint8_t(3));
        m_truths.push_back(colour);
        // Not an image: refused when added, nothing in the project.
        {
            // The inner block closes the file, so the text is on disk before the project tries to
            // read it as a picture.
            QFile text(m_dir.filePath(QStringLiteral("notes.png")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("these are notes, not a picture\n");
        }
        QVERIFY(project().addTestRecordFromFile(m_dir.filePath(QStringLiteral("notes.png"))) ==
                nullptr);
        QCOMPARE((*m_prompter)->prompts.size(), 1);
        QCOMPARE((*m_prompter)->prompts.front().title, QStringLiteral("Image Error"));
        (*m_prompter)->clear();
        // Five scenes, the wrong-size picture and the colour one; the refused notes are not
        // counted.
        QCOMPARE(project().testRecordCount(), 7);

        // Saved and reloaded before the run.
        const QFileInfo file(m_dir.filePath(QStringLiteral("scenes.kzr")));
        // From here on the run works on records read back from the file, so the checks below also
        // cover saving and loading.
        project().save(file);
        project().load(file);
        QCOMPARE(project().testRecordCount(), 7);

        // Both spies are attached before the run, as a spy does not see signals sent before it
        // existed.
        QSignalSpy status(SignalManager::singleton(), &SignalManager::distributeData);
        QSignalSpy processing(&project(), &Project::processingRecord);
        QVERIFY(runAll(true));
        // The skipped record is announced like the others, hence seven and not six.
        QCOMPARE(processing.count(), 7);
        QVERIFY(!record(QStringLiteral("f_wrong_size"))->hasData(Result));
        QStringList texts;
        for (const QList<QVariant>& message : status) {
            // Argument 0 is the role and argument 1 its payload; messages with other roles are
            // passed over.
            if (message.at(0).value<SignalManager::Role>() == SignalManager::SetText) {
                texts << message.at(1).toString();
            }
        }
        const QString skipped = QStringLiteral(
            "Test record 'f_wrong_size' is skipped: its image is 320x240 pixels, the server "
            "takes 640x480.");
        QCOMPARE(texts, QStringList{skipped});
        // Seen in the status bar while the run goes on, and listed once it has ended.
        tirsel::statusbar::ProgressBar* progress =
            tirsel::MainWindow::singleton().mainStatusBar()->progressBar();
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->label()->text(), skipped);
        QCOMPARE((*m_prompter)->lines(),
                 QStringList{QStringLiteral("warning: Test records skipped: These test records "
                                            "were not analysed:\n\n") +
                             skipped});
        (*m_prompter)->clear();
        QVERIFY(project().isModified());

        // The turned part fixes which way the server counts rotations; every other record
        // must then agree with it.
        const quorva::database::Matchings& turned =
            *record(QStringLiteral("b_turned"))->dataMatchings(Result);
        QCOMPARE(int(turned.count), 1);
        // If the server counts as the scene does, r is near 0.524 and the distances are about 0
        // and 1.047, which gives 1. If it counts the other way, r is near -0.524, the distances
        // swap and the sign becomes -1.
        const double r = radiansOf(turned.Matching[0].Rotation) - m_rotationZero;
        m_rotationSign =
            std::abs(wrapRadians(r - Pi / 6)) < std::abs(wrapRadians(r + Pi / 6)) ? 1.0 : -1.0;
        for (const Truth& truth : m_truths) {
            checkAgainstTruth(truth);
        }
    }

    void resultsBecomeReferencesAndTheNextRunEqualsThem()
    {
        {
            // The flag is written with its mutex held, here and below. The inner block gives the
            // mutex back before the results are taken over, so it is not held during that call.
            QMutexLocker lock(&project().runningMutex);
            project().running = true;
        }
        project().useAllResultsAsReference(true);
        {
            QMutexLocker lock(&project().runningMutex);
            project().running = false;
        }
        const QFileInfo file(m_dir.filePath(QStringLiteral("references.kzr")));
        project().save(file);
        // Emptied before loading, so that the references checked next can have come from the file
        // alone.
        project().newProject();
        project().load(file);
        for (const Truth& truth : m_truths) {
            QVERIFY(record(truth.name)->hasData(Reference));
            // Results do not come back with the project, which is why the run below fills them
            // even without overwrite.
            QVERIFY(!record(truth.name)->hasData(Result));
        }

        QVERIFY(runAll(false));
        for (const Truth& truth : m_truths) {
            const QByteArray trace = truth.name.toUtf8();
            TestRecord* r = record(truth.name);
            QVERIFY2(r->hasData(Result), trace.constData());
            const quorva::database::Matchings& result = *r->dataMatchings(Result);
            const quorva::database::Matchings& reference = *r->dataMatchings(Reference);
            // Compared first because the loop uses one index for both lists; it also expects both
            // runs to report the matchings in the same order.
            QCOMPARE(result.count, reference.count);
            QCOMPARE(r->dataFrame(Result)->ObjectCount, r->dataFrame(Reference)->ObjectCount);
            for (int i = 0; i < result.count; ++i) {
                const auto& a = result.Matching[std::size_t(i)];
                const auto& b = reference.Matching[std::size_t(i)];
                // The reference went through the project file's XML, whose numbers may round
                // the last bits.
                QCOMPARE(a.TemplateID, b.TemplateID);
                // 16 steps of Q21 are an eighth of one Q14 step, and 4 steps of rotation are about
                // 0.00012 rad.
                QVERIFY2(std::abs(a.PositionX - b.PositionX) <= 16, trace.constData());
                QVERIFY2(std::abs(a.PositionY - b.PositionY) <= 16, trace.constData());
                QVERIFY2(std::abs(a.Rotation - b.Rotation) <= 4, trace.constData());
            }
        }
        // A second run without overwrite leaves complete results alone.
        QSignalSpy removed(&project(), &Project::testDataRemoved);
        QSignalSpy processing(&project(), &Project::processingRecord);
        QVERIFY(runAll(false));
        // The records are still gone through and announced, but nothing is removed from them, so
        // the complete results are kept and not made again.
        QCOMPARE(processing.count(), 7);
        QCOMPARE(removed.count(), 0);
    }

    void cancelEndsTheRecordBeingAnalysedAndKeepsTheOthers()
    {
        m_server->signal(SIGSTOP); // the first image gets no answer while the run waits
        QSignalSpy removed(&project(), &Project::testDataRemoved);
        // Started directly and not through runAll(), which would come back only after the end of
        // the run.
        project().processAllTestRecords(true, &tirsel::MainWindow::singleton());
        QVERIFY(project().isRunActive());
        // Overwriting drops a record's old data before its analysis. One removal therefore means
        // that the run has reached the first record and now waits for the stopped server.
        QTRY_COMPARE(removed.count(), 1);
        auto* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog != nullptr);
        dialog->close(); // the dialog's close cancels the run
        QVERIFY(QTest::qWaitFor([] { return !project().isRunActive(); }, 10000));
        // The server has to run again for the tests that follow, so it is woken as soon as the run
        // has ended.
        m_server->signal(SIGCONT);
        const QVector<TestRecord*> records = project().testRecords();
        QVERIFY(!records.front()->hasData(Result));
        // The later records still hold the results of the run before; f_wrong_size never had one
        // to keep.
        for (int i = 1; i < records.size(); ++i) {
            QCOMPARE(records[i]->hasData(Result), records[i]->name() != "f_wrong_size");
        }
    }

    void timeOutSaysSoAndItsLateAnswerIsNotTheNextOne()
    {
        // A short limit keeps the wait on the stopped server brief; the normal one is put back
        // right after the run, before the next analysis.
        project().setAnalysisTimeout(1500);
        m_server->signal(SIGSTOP);
        QSignalSpy status(SignalManager::singleton(), &SignalManager::distributeData);
        QVERIFY(runAll(true));
        project().setAnalysisTimeout(Project::AnalysisTimeoutMillis);
        bool lost = false;
        for (const QList<QVariant>& message : status) {
            lost = lost ||
                   (message.at(0).value<SignalManager::Role>() == SignalManager::SetText &&
                    message.at(1).toString() == QStringLiteral("Lost connection to the server."));
        }
        QVERIFY(lost);
        // Shown where the user looks, not only set in a hidden label.
        tirsel::statusbar::ProgressBar* progress =
            tirsel::MainWindow::singleton().mainStatusBar()->progressBar();
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->label()->text(), QStringLiteral("Lost connection to the server."));
        QVERIFY(!project().testRecords().front()->hasData(Result));
        // The server process is stopped, not gone, so the connection outlives the time-out and the
        // next analysis can use it.
        QCOMPARE(project().client.state(), quorva::com::client::Client::Connected);

        // While the next analysis, of two parts, waits, new frame data of another image
        // arrives first (as a late answer to an earlier image would): the analysis passes over
        // it and ends with its own two parts once the server wakes up.
        TestRecord* two = record(QStringLiteral("d_two_parts"));
        TestRecord* other = record(QStringLiteral("b_turned"));
        // A result left from before shows that the run ended at the first record without clearing
        // this one, and it supplies the frame fed in below.
        QVERIFY(other->hasData(Result));
        // The server is still stopped from above. This fires while analyzeTestRecord waits, which
        // works because that wait lets the event loop run; the server is woken after the foreign
        // frame has been put in, so that frame comes first.
        QTimer::singleShot(300, this, [this, other] {
            project().client.showRecordedFrame(*other->image(), *other->image(),
                                               *other->dataFrame(Result),
                                               *other->dataMatchings(Result));
            project().client.showingRecordedFrame = 0; // live frames again
            m_server->signal(SIGCONT);
        });
        QVERIFY(project().analyzeTestRecord(two));
        // b_turned has one part, so a count of 1 would mean that the foreign frame had been taken
        // for the answer.
        QCOMPARE(int(two->dataFrame(Result)->ObjectCount), 2);
        checkAgainstTruth(m_truths[3]);
    }

    void serverKilledMidRunEndsTheRunAndKeepsEarlierResults()
    {
        // Stopped beforehand, so that the kill is sure to meet a run still waiting for its first
        // answer.
        m_server->signal(SIGSTOP);
        QSignalSpy removed(&project(), &Project::testDataRemoved);
        QSignalSpy status(SignalManager::singleton(), &SignalManager::distributeData);
        project().processAllTestRecords(true, &tirsel::MainWindow::singleton());
        QVERIFY(project().isRunActive());
        QTRY_COMPARE(removed.count(), 1);
        // The kill goes first: woken before it, the server could still answer the waiting image.
        m_server->signal(SIGKILL);
        m_server->signal(SIGCONT);
        QVERIFY(m_server->waitForExit().has_value());
        QVERIFY(QTest::qWaitFor([] { return !project().isRunActive(); }, 20000));
        QCoreApplication::processEvents();
        // Retried because the client may notice the closed connection a little after the run has
        // ended.
        QTRY_COMPARE(project().client.state(), quorva::com::client::Client::Disconnected);
        const QVector<TestRecord*> records = project().testRecords();
        QVERIFY(!records.front()->hasData(Result));
        QVERIFY(records[1]->hasData(Result)); // from the run before
        QVERIFY(records[1]->hasData(Reference));
        QTRY_VERIFY(!tirsel::Actions::singleton().connectAction->isChecked());
        QTRY_COMPARE(tirsel::MainWindow::singleton()
                         .mainStatusBar()
                         ->connectionStatus()
                         ->textLabel()
                         ->text(),
                     QStringLiteral("Disconnected"));
        // Released here, so that cleanupTestCase finds no server and sends no signals to a process
        // that has already ended.
        m_server.reset();
    }
};

TIRSEL_TEST_MAIN(AutomaticTestingServerTest)
#include "AutomaticTestingServerTest.moc"
