// The server log window against the real camera server program on its fixed ports (in a network
// namespace of its own): connecting with streaming wanted lists the server's loggers and shows
// the first one, every override of the camera's image shows "Image source overriden" exactly
// once also while the list is refreshed meanwhile, streaming off and on, a lost and a new
// connection, and the filters and the streaming button kept in the settings.
#include <QComboBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include "client/Client.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/ConnectWithRetries.h"
#include "tests/testtool/RecordingPrompter.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/client/Client.h"
#include "testtool/windows/serverlog/LogList.h"
#include "testtool/windows/serverlog/View.h"
#include "vision/logging/LoggingSnapshot.h"

using quorva::image::Image;
using tirsel::windows::serverlog::View;

namespace {

// Must match the wording of the log entry letter for letter, since rowsWith searches for it as it
// stands.
const QString Override = QStringLiteral("Image source overriden");

// Black 640 x 480 image with a white 60 x 60 square whose left edge is at column 100 + shift:
// shift 0 fills columns 100 to 159, shift 120 columns 220 to 279. The column is not checked, so
// shift has to stay between -100 and 480 to keep the square within its rows.
std::shared_ptr<const Image> squareImage(int shift)
{
    auto image = std::make_shared<Image>(640, 480, 1);
    image->fill(0);
    for (int y = 200; y < 260; ++y) {
        for (int x = 100 + shift; x < 160 + shift; ++x) {
            image->data()[y * 640 + x] = 255;
        }
    }
    return image;
}

// Column 1 holds the entry's text. Items that are merely hidden would still be counted, so a
// result of 0 means the rows are gone from the list.
int rowsWith(const View& view, const QString& text)
{
    int count = 0;
    for (int i = 0; i < view.list()->topLevelItemCount(); ++i) {
        if (view.list()->topLevelItem(i)->text(1).contains(text)) {
            ++count;
        }
    }
    return count;
}

QStringList names(const QComboBox& box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i) {
        list << box.itemText(i);
    }
    return list;
}

// Counts the Streams that reached a client: the server answers each image with one.
class StreamCounter : public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    explicit StreamCounter(quorva::com::client::Client& client) : m_client(client)
    {
        client.addListener(this);
    }
    // Unregisters while streams still exists; an event delivered later would write to a destroyed
    // counter.
    ~StreamCounter() override { m_client.removeListenerAndWait(this); }
    void onEvent(const quorva::com::client::UpdateEvent& event) override
    {
        if (event.kind == quorva::com::client::UpdateEvent::NewData) {
            ++streams;
        }
    }
    // Atomic so that events may arrive on another thread than the one polling the count.
    std::atomic<int> streams{0};

private:
    quorva::com::client::Client& m_client;
};

} // namespace

// Each test makes its own client and view, but all of them talk to one server process that runs
// from initTestCase to cleanupTestCase. Its loggers may therefore already hold entries from
// earlier tests, which is why the tests compare with counts taken at their start instead of fixed
// totals.
class ServerLogWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, while the folder it was given still
    // exists.
    std::unique_ptr<quorva::test::ServerProcess> m_server;

    static void endConnection(tirsel::client::Client& client)
    {
        // The qualified name runs the base class's disconnect itself, bypassing any override in
        // the derived client.
        client.quorva::com::client::Client::disconnect();
    }

    // Sends an image and waits for the frame the server analysed from it; `meanwhile` runs
    // on the GUI thread while it waits.
    static bool overrideImage(tirsel::client::Client& client, int shift,
                              const std::function<void()>& meanwhile = {})
    {
        // Registered before the image is sent, so that an answer arriving before the wait begins
        // is counted as well.
        StreamCounter counter(client);
        client.setStreamingConfig(15);
        client.setCameraSource(squareImage(shift));
        return QTest::qWaitFor(
            [&] {
                // Runs ahead of the check on each poll, so meanwhile is called at least once even
                // if the stream has already arrived.
                if (meanwhile) {
                    meanwhile();
                }
                return counter.streams.load() > 0;
            },
            10000);
    }

    static bool streamingWithLoggers(const View& view)
    {
        // Both conditions are needed: the selector keeps its loggers when streaming stops, so its
        // count alone would not show that streaming has resumed.
        return QTest::qWaitFor([&] { return view.isStreaming() && view.selector()->count() > 0; },
                               10000);
    }

    static int selectLogger(View& view, const QString& name)
    {
        // An unknown name gives -1, which clears the selection and is returned for the caller to
        // check. Callers wanting "Camera" test for > 0, because index 0 is the logger shown by
        // default and choosing it would change nothing.
        const int index = view.selector()->findText(name);
        view.selector()->setCurrentIndex(index);
        return index;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<quorva::test::ServerProcess>(QUORVA_SERVER_PROGRAM,
                                                                 m_dir.path().toStdString());
        QVERIFY(m_server->started());
        // Tests connect right away, so the server has to report that it is up before the first one
        // runs.
        QVERIFY(m_server->waitForOutput(" started."));
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase failed, and an invalid temporary folder ends
        // that method before the server is created.
        if (m_server) {
            m_server->signal(SIGTERM);
            QVERIFY(m_server->waitForExit().has_value());
        }
    }

    // Runs before each test function, so every view starts from the default settings, with the
    // streaming button and the filters checked, whatever the previous test stored.
    void init() { QSettings().clear(); }

    void connectingFillsTheSelectorWithTheServersLoggers()
    {
        tirsel::test::PrompterScope prompter;
        tirsel::client::Client client;
        View view(client);
        QVERIFY(!view.streamingButton()->isEnabled());
        QVERIFY(!view.selector()->isEnabled());
        QVERIFY(view.streamingButton()->isChecked());

        QVERIFY(quorva::test::connectWithRetries(client));
        QVERIFY(streamingWithLoggers(view));
        QVERIFY(view.streamingButton()->isEnabled());
        QVERIFY(view.selector()->isEnabled());

        const quorva::logging::LoggingSnapshot mirror = client.serverLogSnapshot();
        QStringList mirrored;
        for (const auto& logger : mirror.loggers) {
            mirrored << QString::fromStdString(logger.name);
        }
        QCOMPARE(names(*view.selector()), mirrored);
        for (const char* name : {"Server", "Camera", "Analysis", "Database", "Tirsel Server"}) {
            QVERIFY2(mirrored.contains(QLatin1String(name)), name);
        }
        // The first logger is shown, its whole ring.
        QCOMPARE(view.selector()->currentIndex(), 0);
        QCOMPARE(view.selectedLogger(), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Compared with >= because the server may log more after the snapshot was taken.
                return view.list()->topLevelItemCount() >= int(mirror.loggers[0].entries.size());
            },
            5000));
        QVERIFY(view.list()->topLevelItemCount() > 0);
        QCOMPARE(view.list()->topLevelItem(0)->text(1),
                 QString::fromStdString(mirror.loggers[0].entries.front().text));
        endConnection(client);
        QVERIFY(prompter->boxes.empty());
    }

    void everyOverrideShowsOnceAlsoAcrossRefreshes()
    {
        tirsel::test::PrompterScope prompter;
        tirsel::client::Client client;
        View view(client);
        QVERIFY(quorva::test::connectWithRetries(client));
        QVERIFY(streamingWithLoggers(view));
        QVERIFY(selectLogger(view, QStringLiteral("Camera")) > 0);
        // Baseline for all later counts. If it is 0, the test expects 1 row after the first
        // override, 13 after the loop, 14 once the entry made under the filter is shown, and 15
        // after the one made while another logger was selected.
        const int before = rowsWith(view, Override);

        QVERIFY(overrideImage(client, 0));
        QVERIFY(QTest::qWaitFor([&] { return rowsWith(view, Override) == before + 1; }, 5000));

        // Overrides while the list is refreshed again and again (each filter change reloads
        // the ring): each shows once, neither lost nor doubled between ring and pushed entries.
        constexpr int Overrides = 12;
        for (int i = 0; i < Overrides; ++i) {
            // The shifts run from 10 to 120. Two clicks per poll leave the filter as it was, and
            // handling events between them lets pushed entries arrive while the filter is switched
            // over.
            QVERIFY(overrideImage(client, 10 * (i + 1), [&] {
                view.filterButton(1)->click();
                QCoreApplication::processEvents();
                view.filterButton(1)->click();
            }));
        }
        // Waiting for at least the expected number lets a surplus row end the wait too; the pause
        // then gives late duplicates time to appear before the exact comparison.
        QVERIFY(QTest::qWaitFor([&] { return rowsWith(view, Override) >= before + 1 + Overrides; },
                                10000));
        QTest::qWait(300);
        QCOMPARE(rowsWith(view, Override), before + 1 + Overrides);

        // The entries are FINE: hidden at once by the filter, and new ones kept out.
        view.filterButton(0)->click();
        QCOMPARE(rowsWith(view, Override), 0);
        QVERIFY(overrideImage(client, 5));
        // An absent row cannot be waited for, so a fixed pause gives a wrongly added one the
        // chance to show up.
        QTest::qWait(300);
        QCOMPARE(rowsWith(view, Override), 0);
        view.filterButton(0)->click();
        // Includes the override made while the filter was off: filtering affects what is listed,
        // not what is kept.
        QCOMPARE(rowsWith(view, Override), before + 2 + Overrides);

        // Entries of other loggers are not added to the shown one.
        const int rows = view.list()->topLevelItemCount();
        QVERIFY(selectLogger(view, QStringLiteral("Tirsel Server")) >= 0);
        QCOMPARE(rowsWith(view, Override), 0);
        QVERIFY(overrideImage(client, 15));
        QTest::qWait(300);
        QCOMPARE(rowsWith(view, Override), 0);
        selectLogger(view, QStringLiteral("Camera"));
        // The override made while "Tirsel Server" was shown added exactly one entry to Camera,
        // found on returning to it.
        QCOMPARE(view.list()->topLevelItemCount(), rows + 1);
        QCOMPARE(rowsWith(view, Override), before + 3 + Overrides);
        endConnection(client);
        QVERIFY(prompter->boxes.empty());
    }

    void streamingOffKeepsTheListAndOnListsAgain()
    {
        tirsel::test::PrompterScope prompter;
        tirsel::client::Client client;
        View view(client);
        QVERIFY(quorva::test::connectWithRetries(client));
        QVERIFY(streamingWithLoggers(view));
        // A logger other than the first is chosen so that the jump back to index 0 further down
        // proves the list was fetched anew.
        const int camera = selectLogger(view, QStringLiteral("Camera"));
        QVERIFY(camera > 0);
        const int rows = view.list()->topLevelItemCount();

        view.streamingButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return !view.isStreaming(); }, 2000));
        // Still succeeds with log streaming off, because it waits for the client's own data
        // updates and not for the view.
        QVERIFY(overrideImage(client, 20));
        QTest::qWait(300);
        QCOMPARE(view.list()->topLevelItemCount(), rows);
        QCOMPARE(view.selector()->currentIndex(), camera);

        view.streamingButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return view.isStreaming(); }, 10000));
        QCOMPARE(view.selector()->currentIndex(), 0);
        QCOMPARE(view.selectedLogger(), 0);

        // A lost connection disables the button and keeps the list; a new one streams again.
        const int shown = view.list()->topLevelItemCount();
        endConnection(client);
        QVERIFY(QTest::qWaitFor([&] { return !view.streamingButton()->isEnabled(); }, 2000));
        QVERIFY(!view.isStreaming());
        QCOMPARE(view.list()->topLevelItemCount(), shown);
        QVERIFY(quorva::test::connectWithRetries(client));
        QVERIFY(streamingWithLoggers(view));
        QVERIFY(view.streamingButton()->isEnabled());
        endConnection(client);

        // Connecting with the button unchecked lists nothing.
        view.streamingButton()->setChecked(false);
        // The first view is still alive on the same client and would stream again on connecting,
        // hence its unchecked button; the second view reads its state from the setting when
        // constructed.
        QSettings().setValue("serverlogs/update", false);
        View idle(client);
        QVERIFY(!idle.streamingButton()->isChecked());
        QVERIFY(quorva::test::connectWithRetries(client));
        QVERIFY(QTest::qWaitFor([&] { return idle.streamingButton()->isEnabled(); }, 2000));
        QTest::qWait(300);
        QCOMPARE(idle.selector()->count(), 0);
        QVERIFY(!idle.isStreaming());
        endConnection(client);
        QVERIFY(prompter->boxes.empty());
    }

    void filtersAndStreamingSurviveARestart()
    {
        tirsel::client::Client client;
        {
            // The inner scope destroys this view before the settings are read, so the second view
            // can get its state from nowhere else. No connection is needed for that.
            View view(client);
            view.filterButton(0)->click();
            view.filterButton(3)->click();
            view.streamingButton()->setChecked(false);
        }
        QSettings settings;
        QCOMPARE(settings.value("serverlogs/logFine").toBool(), false);
        QCOMPARE(settings.value("serverlogs/logInfo").toBool(), true);
        QCOMPARE(settings.value("serverlogs/logFatal").toBool(), false);
        QCOMPARE(settings.value("serverlogs/update").toBool(), false);
        View view(client);
        // Buttons 0 and 3 were clicked once and come back unchecked, while 1 and 2 were left alone
        // and must keep their default.
        QVERIFY(!view.filterButton(0)->isChecked());
        QVERIFY(view.filterButton(1)->isChecked());
        QVERIFY(view.filterButton(2)->isChecked());
        QVERIFY(!view.filterButton(3)->isChecked());
        QVERIFY(!view.streamingButton()->isChecked());
    }
};

TIRSEL_TEST_MAIN(ServerLogWindowTest)
#include "ServerLogWindowTest.moc"
