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
    dolvane::test::ConnectedProgram program;
    QVERIFY(program.start());
    dolvane::MainWindow& window = program.window();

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

    QVERIFY(program.stop());
}

DOLVANE_SCREENSHOT_TEST_MAIN(SettingsScreenshotTest)

#include "SettingsScreenshotTest.moc"
