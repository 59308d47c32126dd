// Dolvane's main window on a real X display (Xvfb) against the real server program, which the
// camera task starts: a known scene of two parts is sent on the test-tool port, the task
// "Database" is chosen in the tree, the L is clicked and learned through the template dialog, and
// the screen is saved as pictures in the build folder (the dialog, then the window with the
// template listed and the L recognised) for people to look at.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "client/Client.h"
#include "client/analysis/FrameHelpers.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/database/Controller.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/database/TemplateDialog.h"
#include "configclient/tasks/database/View.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/database/ShapesScene.h"
#include "tests/server/ServerHarness.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

using quorva::com::client::Client;

namespace {

bool screenshot(const QString& path)
{
    QFile::remove(path);
    QProcess import;
    import.start("import", {"-window", "root", path});
    return import.waitForFinished(15000) && import.exitCode() == 0 && QFile::exists(path);
}

// The matched template of the object under the scene pixel; -2 when there is none.
int templateAt(Client& client, const QPoint& pixel)
{
    const auto point =
        quorva::util::packPoint(static_cast<std::int16_t>((pixel.x() - 320) * 16384 / 320),
                                static_cast<std::int16_t>((pixel.y() - 240) * 16384 / 320));
    quorva::concurrent::Lock lock(client.dataLock);
    const auto* object = quorva::analysis::objectAt(client.frame, point);
    if (object == nullptr) {
        return -2;
    }
    const auto index = object - client.frame.Objects.data();
    return index < client.matchings.count
               ? client.matchings.Matching[static_cast<std::size_t>(index)].TemplateID
               : -2;
}

} // namespace

class DatabaseScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void learnedTemplateOnScreen();
};

void DatabaseScreenshotTest::learnedTemplateOnScreen()
{
    dolvane::test::ConnectedProgram program;
    QVERIFY(program.start());
    dolvane::MainWindow& window = program.window();
    auto* database = program.task<dolvane::tasks::database::Task>("Database");
    QVERIFY(database != nullptr);
    Client& client = program.client();

    quorva::test::ChannelClient tool(7454);
    QVERIFY(tool.hello());
    const QPointF lAt(200, 220);
    QVERIFY(tool.send("SetCameraSource", dolvane::test::shapesScene(
                                             {{dolvane::test::lShape(), {}, lAt, 0.0},
                                              {dolvane::test::plate(), dolvane::test::plateHole(),
                                               QPointF(450, 300), 30.0}})));
    QVERIFY(program.chooseTask("Database"));
    auto* view = database->databaseView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    const QPoint inL(160, 170);
    QTRY_COMPARE_WITH_TIMEOUT(templateAt(client, inL), -1, 15000);

    window.setGeometry(0, 0, 1260, 1000);
    window.raise();
    window.activateWindow();
    QTest::qWait(500);

    // A click on the L in the view selects it for learning.
    const QRectF area = view->transform().widgetRect;
    const double s = area.width() / 640.0;
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPoint(static_cast<int>(area.left() + inL.x() * s),
                             static_cast<int>(area.top() + inL.y() * s)));
    QVERIFY(database->selectedObjectId >= 0);
    QVERIFY(database->createTemplateAction->isEnabled());

    bool dialogShot = false;
    database->runDialog = [&dialogShot](dolvane::tasks::database::TemplateDialog& dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            return false;
        }
        dialog.raise();
        dialog.activateWindow();
        QTest::qWait(500);
        dialogShot = screenshot(QStringLiteral(SCREENSHOT_DIR "/dolvane_template_dialog.png"));
        return true;
    };
    database->createTemplateAction->trigger();
    QVERIFY(dialogShot);
    QTRY_COMPARE_WITH_TIMEOUT(database->templateList()->listView()->model()->rowCount(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(templateAt(client, inL), 0, 15000);
    QCOMPARE(templateAt(client, QPoint(430, 320)), -1);
    database->templateList()->listView()->setCurrentIndex(
        database->templateList()->listView()->model()->index(0, 0));

    QVERIFY(dolvane::test::saveScreenshot(QStringLiteral(SCREENSHOT_DIR "/dolvane_database.png")));

    QVERIFY(program.stop());
}

DOLVANE_SCREENSHOT_TEST_MAIN(DatabaseScreenshotTest)

#include "DatabaseScreenshotTest.moc"
