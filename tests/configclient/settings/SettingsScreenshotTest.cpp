// Dolvane's main window on a real X display (Xvfb) against the real server program, which the
// camera task starts: every page of the settings dock is opened in turn and must fit the dock
// without a horizontal scroll bar; each page is saved as a picture in the build folder, and the
// whole screen once with the camera page open, for people to look at.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

#include "client/Client.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/windows/settings/View.h"
#include "configclient/windows/settings/Window.h"
#include "tests/configclient/ScreenshotSupport.h"

using quorva::com::client::Client;

namespace {

QScrollArea* scrollAreaOf(QWidget* page)
{
    for (QWidget* w = page; w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            return area;
        }
    }
    return nullptr;
}

} // namespace

class SettingsScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void everyPageFitsTheDock();
};

void SettingsScreenshotTest::everyPageFitsTheDock()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    dolvane::Program::start(QStringList());
    dolvane::MainWindow& window = dolvane::MainWindow::singleton();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto& root = dolvane::tasks::RootTask::singleton();
    auto* camera = qobject_cast<dolvane::tasks::camera::Task*>(root.findTask("Camera"));
    QVERIFY(camera != nullptr);
    Client& client = dolvane::project::Project::singleton().client();
    camera->localServer().setProgram(QUORVA_SERVER_PROGRAM);
    camera->connectAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 20000);

    auto* dock = window.findChild<dolvane::windows::settings::Window*>("SettingsWindow");
    QVERIFY(dock != nullptr);
    dock->show();
    dock->raise();
    window.setGeometry(0, 0, 1260, 1000);
    window.raise();
    window.activateWindow();
    QTest::qWait(500);

    QToolBox* box = dock->view();
    QCOMPARE(box->count(), 4);
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        // As narrow as the user can make the dock.
        window.resizeDocks({dock}, {1}, Qt::Horizontal);
        QWidget* page = box->widget(i);
        QTRY_VERIFY(page->isVisible());
        QTest::qWait(300);
        QScrollArea* area = scrollAreaOf(page);
        QVERIFY(area != nullptr);
        const QString name = box->itemText(i);
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(name));
        QVERIFY2(page->width() >= page->minimumSizeHint().width(), qPrintable(name));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/dolvane_settings_%1.png").arg(i);
        QFile::remove(file);
        QVERIFY(dock->grab().save(file));
    }

    // The whole screen with the camera page open, the dock at its narrowest.
    box->setCurrentIndex(0);
    window.resizeDocks({dock}, {1}, Qt::Horizontal);
    QTest::qWait(300);
    QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    QVERIFY(dolvane::test::saveScreenshot(QStringLiteral(SCREENSHOT_DIR "/dolvane_settings.png")));

    camera->disconnectAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Disconnected, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!camera->localServer().isRunning(), 15000);
    QDir::setCurrent(previous);
}

DOLVANE_SCREENSHOT_TEST_MAIN(SettingsScreenshotTest)

#include "SettingsScreenshotTest.moc"
