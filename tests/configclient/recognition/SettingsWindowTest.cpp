// The settings window: its pages in the registered order, the open page kept between runs, and
// a dock never narrower than its widest page.

#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolBox>
#include <QVBoxLayout>

#include "configclient/project/Project.h"
#include "configclient/windows/settings/View.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"
#include "configclient/windows/settings/breakup/BreakupConfigView.h"
#include "configclient/windows/settings/camera/CameraConfigView.h"
#include "configclient/windows/settings/database/DatabaseConfigView.h"
#include "tests/configclient/DolvaneTestMain.h"

using dolvane::windows::settings::SettingsPage;
using dolvane::windows::settings::Window;

namespace {

// Three plain pages for tests that need only titles and a count. Each entry holds a factory that
// makes its label when called. The lambda copies the title pointer, which stays good after the
// loop and after the return, because it points to a string literal.
std::vector<SettingsPage> standInPages()
{
    std::vector<SettingsPage> pages;
    for (const char* title : {"First", "Second", "Third"}) {
        pages.push_back({QString::fromLatin1(title), [title](dolvane::project::Project&) {
                             return new QLabel(QString::fromLatin1(title));
                         }});
    }
    return pages;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Windows store their open page when they end, so without this the page of one data row would
    // open in the next.
    void init() { QSettings().clear(); }

    void programPagesInOrder();
    void dockKeepsTheWidthOfItsWidestPage();
    void openPageKeptBetweenRuns_data();
    void openPageKeptBetweenRuns();
};

void SettingsWindowTest::programPagesInOrder()
{
    namespace settings = dolvane::windows::settings;
    QMainWindow main;
    // Declared after its parent, the window is destroyed first and leaves the parent's children;
    // the other way round the parent would delete an object on the stack.
    Window window(&main, dolvane::project::Project::singleton());
    QCOMPARE(window.objectName(), QStringLiteral("SettingsWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));
    QToolBox* box = window.view();
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(0), QStringLiteral("Camera Configuration"));
    QCOMPARE(box->itemText(1), QStringLiteral("Analyzer Configuration"));
    QCOMPARE(box->itemText(2), QStringLiteral("Database Configuration"));
    QCOMPARE(box->itemText(3), QStringLiteral("Breakup Configuration"));
    // The cast gives null for a page of another class and for a missing page, so both fail here.
    QVERIFY(qobject_cast<settings::camera::CameraConfigView*>(box->widget(0)) != nullptr);
    QVERIFY(qobject_cast<settings::analyzer::AnalyzerConfigView*>(box->widget(1)) != nullptr);
    QVERIFY(qobject_cast<settings::database::DatabaseConfigView*>(box->widget(2)) != nullptr);
    QVERIFY(qobject_cast<settings::breakup::BreakupConfigView*>(box->widget(3)) != nullptr);
}

void SettingsWindowTest::dockKeepsTheWidthOfItsWidestPage()
{
    QMainWindow main;
    main.setCentralWidget(new QLabel(QStringLiteral("centre")));
    std::vector<SettingsPage> pages = standInPages();
    QLabel* wide = nullptr;
    QWidget* page = nullptr;
    // The factory hands its page and label out through the captured references, so both variables
    // must outlive the call; the test later changes the label's text.
    pages.push_back({QStringLiteral("Wide"), [&wide, &page](dolvane::project::Project&) {
                         page = new QWidget;
                         wide = new QLabel(QStringLiteral("A page of some width"), page);
                         (new QVBoxLayout(page))->addWidget(wide);
                         return page;
                     }});
    // On the heap, since the main window owns it as its child and deletes it.
    auto* window = new Window(&main, dolvane::project::Project::singleton(), pages);
    main.addDockWidget(Qt::RightDockWidgetArea, window);
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(wide != nullptr);

    // As narrow as a user can drag it, the dock still shows the widest page whole.
    const auto fits = [&] {
        // Asks for a width of 1 pixel, which the dock's minimum overrides, so the result is the
        // narrowest a drag can reach. The new layout needs its events handled before the widths
        // are read.
        main.resizeDocks({window}, {1}, Qt::Horizontal);
        QCoreApplication::processEvents();
        return page->width() >= page->minimumSizeHint().width() &&
               window->view()->minimumWidth() >= page->minimumSizeHint().width();
    };
    window->view()->setCurrentIndex(3);
    QTRY_VERIFY(fits());
    // A page that grows (the camera page swapping its threshold editor) widens the dock.
    const int before = window->view()->minimumWidth();
    wide->setText(QStringLiteral("A page that became a great deal wider than it was before"));
    // The longer text reaches the minimum width only through later layout events, hence the
    // polling.
    QTRY_VERIFY(window->view()->minimumWidth() > before);
    QTRY_VERIFY(fits());
}

void SettingsWindowTest::openPageKeptBetweenRuns_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("opened");
    // An invalid QVariant stands for nothing stored. With three pages the valid indexes are 0 to
    // 2; 7 and -1 open the first page and not the nearest one.
    QTest::newRow("first start") << QVariant() << 0;
    QTest::newRow("third page") << QVariant(2) << 2;
    QTest::newRow("index beyond the pages") << QVariant(7) << 0;
    QTest::newRow("negative index") << QVariant(-1) << 0;
}

void SettingsWindowTest::openPageKeptBetweenRuns()
{
    QFETCH(QVariant, stored);
    QFETCH(int, opened);
    // For the first start the key is left out altogether. Reading it later then gives an invalid
    // value again, equal to the one in the row.
    if (stored.isValid()) {
        QSettings().setValue(QStringLiteral("settings/settingsToolBoxTab"), stored);
    }
    QMainWindow main;
    {
        Window window(&main, dolvane::project::Project::singleton(), standInPages());
        QCOMPARE(window.view()->count(), 3);
        QCOMPARE(window.view()->itemText(1), QStringLiteral("Second"));
        QCOMPARE(window.view()->currentIndex(), opened);
        // Page 1 is not the opened page in any row, so this is a real change every time.
        window.view()->setCurrentIndex(1);
        // Changing the page writes nothing until the window ends.
        QCOMPARE(QSettings().value(QStringLiteral("settings/settingsToolBoxTab")), stored);
    }
    // The scope has ended the first window, and with it the new index has been stored.
    QCOMPARE(QSettings().value(QStringLiteral("settings/settingsToolBoxTab")).toInt(), 1);
    Window next(&main, dolvane::project::Project::singleton(), standInPages());
    QCOMPARE(next.view()->currentIndex(), 1);
}

DOLVANE_TEST_MAIN(SettingsWindowTest)

#include "SettingsWindowTest.moc"
