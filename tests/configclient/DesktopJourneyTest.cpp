// Dolvane as a user meets it on a desktop: the real program on an X display (Xvfb) of
// 1600 x 1000 pixels with a window manager (openbox), against the real server program that the
// camera task starts, driven with real X input (xdotool). A first start shows the camera image
// at its own size; a replayed record's overlay stays above the main window through clicks in
// the record list, a task switch and a move of the window, and its button leads back to the
// live frames. Screenshots go to the build folder for people to look at.

#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "configclient/MainWindow.h"
#include "configclient/project/Project.h"
#include "configclient/recorder/FrameRecorder.h"
#include "configclient/recorder/ROWCloseButton.h"
#include "configclient/recorder/RecordOverlayWidget.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "configclient/windows/record/RecordTreeWidget.h"
#include "configclient/windows/record/Window.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"

using dolvane::recorder::FrameRecorder;
using dolvane::recorder::RecordOverlayWidget;
using dolvane::windows::record::RecordTreeWidget;

namespace {

// The program's output, nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The window ids after "window id #" in xprop's answer, in its order.
QList<WId> windowIds(const std::optional<QString>& answer)
{
    QList<WId> ids;
    const QString xpropAnswer = answer.value_or(QString());
    const qsizetype mark = xpropAnswer.indexOf(QLatin1Char('#'));
    if (mark < 0) {
        return ids;
    }
    for (const QString& word : xpropAnswer.mid(mark + 1).split(QLatin1Char(','))) {
        bool ok = false;
        const WId id = word.trimmed().toULongLong(&ok, 16);
        if (ok) {
            ids << id;
        }
    }
    return ids;
}

// Whether the window manager stacks `upper` above `lower`.
bool stackedAbove(WId upper, WId lower)
{
    const QList<WId> order = windowIds(run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
    return order.contains(upper) && order.contains(lower) &&
           order.indexOf(upper) > order.indexOf(lower);
}

WId transientFor(WId window)
{
    const QList<WId> ids =
        windowIds(run("xprop", {"-id", QString::number(window), "WM_TRANSIENT_FOR"}));
    return ids.isEmpty() ? 0 : ids.front();
}

// A real click of the first button at a point of the screen.
bool clickAt(const QPoint& global)
{
    return run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                           "click", "1"})
        .has_value();
}

bool clickOn(QWidget* widget, const QPoint& local)
{
    return clickAt(widget->mapToGlobal(local));
}

} // namespace

class DesktopJourneyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<dolvane::test::ConnectedProgram> m_program;

private slots:
    void initTestCase()
    {
        // A first start: no window layout stored by an earlier run.
        QSettings().clear();
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->start("openbox", {});
        if (!m_windowManager->waitForStarted(5000)) {
            QSKIP("openbox is not installed");
        }
        QVERIFY(QTest::qWaitFor(
            [] {
                return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .value_or(QString())
                    .contains('#');
            },
            10000));
        m_program = std::make_unique<dolvane::test::ConnectedProgram>();
        QVERIFY(m_program->start());
        QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    }

    void cleanupTestCase()
    {
        if (m_program) {
            QVERIFY(m_program->stop());
            m_program.reset();
        }
        if (m_windowManager) {
            m_windowManager->terminate();
            m_windowManager->waitForFinished(5000);
        }
    }

    void firstStartShowsTheCameraImageAtItsSize()
    {
        dolvane::MainWindow& window = m_program->window();
        QVERIFY(window.width() <= 1600 && window.height() <= 1000);
        auto* recognition =
            m_program->task<dolvane::tasks::recognition::Task>("Object Recognition");
        QVERIFY(recognition != nullptr);
        quorva::test::ChannelClient tool(7454);
        QVERIFY(tool.hello());
        QVERIFY(tool.send(
            "SetCameraSource",
            dolvane::test::partsScene({QRect(150, 120, 90, 70), QRect(380, 260, 120, 80)})));
        QVERIFY(m_program->chooseTask("Object Recognition"));
        auto* view = recognition->recognitionView();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
        QTest::qWait(500);
        const QRectF image = view->transform().widgetRect;
        QVERIFY2(
            image.width() >= 640.0 && image.height() >= 480.0,
            qPrintable(QString("image shown at %1 x %2").arg(image.width()).arg(image.height())));
        QVERIFY(dolvane::test::saveScreenshot(
            QStringLiteral(SCREENSHOT_DIR "/dolvane_first_start.png")));
    }

    void recordOverlayStaysAboveTheMainWindowAndLeadsBack()
    {
        dolvane::MainWindow& window = m_program->window();
        FrameRecorder& recorder = dolvane::project::Project::singleton().recorder();
        quorva::com::client::Client& client = m_program->client();

        // Three scenes, each a record of its own.
        quorva::test::ChannelClient tool(7454);
        QVERIFY(tool.hello());
        recorder.start();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(tool.send("SetCameraSource",
                              dolvane::test::partsScene({QRect(100 + 90 * i, 100, 80, 60)})));
            QTRY_VERIFY_WITH_TIMEOUT(recorder.recordCount() > i, 15000);
        }
        recorder.stop();
        window.recordWindow()->raise();
        auto* list = window.recordWindow()->findChild<RecordTreeWidget*>();
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->topLevelItemCount() >= 2 && list->isVisible() && list->isEnabled());
        const auto clickRecord = [list](int index) {
            return clickOn(list->viewport(),
                           list->visualItemRect(list->topLevelItem(index)).center());
        };

        QVERIFY(clickRecord(0));
        QTRY_VERIFY(recorder.overlay() != nullptr);
        QPointer<RecordOverlayWidget> overlay = recorder.overlay();
        QTRY_COMPARE(overlay->state(), int(RecordOverlayWidget::Shown));
        const WId mainId = window.winId();
        const WId overlayId = overlay->winId();
        QCOMPARE(transientFor(overlayId), mainId);
        QTRY_VERIFY(stackedAbove(overlayId, mainId));

        // A second record from the list: the click activates the main window, which must not
        // cover the overlay.
        QVERIFY(clickRecord(1));
        QTRY_COMPARE(overlay->timeText(), recorder.records()[1]->time().toString("HH:mm:ss.zzz"));
        QTest::qWait(300);
        QVERIFY(stackedAbove(overlayId, mainId));
        QVERIFY(overlay->isVisible());

        // Another task, chosen in the task tree.
        QTreeWidget* tree = m_program->root().tree();
        const QList<QTreeWidgetItem*> items = tree->findItems("Camera", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QVERIFY(clickOn(tree->viewport(), tree->visualItemRect(items.front()).center()));
        QTRY_COMPARE(tree->currentItem(), items.front());
        QTest::qWait(300);
        QVERIFY(stackedAbove(overlayId, mainId));
        QVERIFY(overlay->isVisible());

        // The window moved by the window manager: the overlay follows and stays above.
        const QPoint moved = window.pos() + QPoint(-80, -60);
        QVERIFY(run("xdotool", {"windowmove", QString::number(mainId), QString::number(moved.x()),
                                QString::number(moved.y())})
                    .has_value());
        QTRY_VERIFY(window.pos() != moved + QPoint(80, 60));
        QTRY_COMPARE(overlay->pos(), window.centralWidget()->mapToGlobal(QPoint(15, 15)));
        QTest::qWait(300);
        QVERIFY(stackedAbove(overlayId, mainId));
        QVERIFY(dolvane::test::saveScreenshot(
            QStringLiteral(SCREENSHOT_DIR "/dolvane_record_overlay.png")));

        // Its button, clicked on the screen, leads back to the live frames.
        QCOMPARE(client.showingRecordedFrame.load(), 1);
        QVERIFY(clickOn(overlay->returnButton(), overlay->returnButton()->rect().center()));
        QTRY_COMPARE(client.showingRecordedFrame.load(), 0);
        QTRY_VERIFY(overlay.isNull());
    }
};

DOLVANE_SCREENSHOT_TEST_MAIN(DesktopJourneyTest)

#include "DesktopJourneyTest.moc"
