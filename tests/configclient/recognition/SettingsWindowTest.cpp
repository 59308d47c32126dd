// The settings window: its pages in the registered order and the open page kept between runs.

#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolBox>

#include "configclient/project/Project.h"
#include "configclient/windows/settings/View.h"
#include "configclient/windows/settings/Window.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"
#include "tests/configclient/DolvaneTestMain.h"

using dolvane::windows::settings::SettingsPage;
using dolvane::windows::settings::Window;

namespace {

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
    void init() { QSettings().clear(); }

    void programPagesIncludeAnalyzerPage();
    void openPageKeptBetweenRuns_data();
    void openPageKeptBetweenRuns();
};

void SettingsWindowTest::programPagesIncludeAnalyzerPage()
{
    QMainWindow main;
    Window window(&main, dolvane::project::Project::singleton());
    QCOMPARE(window.objectName(), QStringLiteral("SettingsWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));
    QToolBox* box = window.view();
    int analyzer = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == QStringLiteral("Analyzer Configuration")) {
            analyzer = i;
        }
    }
    QVERIFY(analyzer >= 0);
    QVERIFY(qobject_cast<dolvane::windows::settings::analyzer::AnalyzerConfigView*>(
                box->widget(analyzer)) != nullptr);
}

void SettingsWindowTest::openPageKeptBetweenRuns_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("opened");
    QTest::newRow("first start") << QVariant() << 0;
    QTest::newRow("third page") << QVariant(2) << 2;
    QTest::newRow("index beyond the pages") << QVariant(7) << 0;
    QTest::newRow("negative index") << QVariant(-1) << 0;
}

void SettingsWindowTest::openPageKeptBetweenRuns()
{
    QFETCH(QVariant, stored);
    QFETCH(int, opened);
    if (stored.isValid()) {
        QSettings().setValue(QStringLiteral("settings/settingsToolBoxTab"), stored);
    }
    QMainWindow main;
    {
        Window window(&main, dolvane::project::Project::singleton(), standInPages());
        QCOMPARE(window.view()->count(), 3);
        QCOMPARE(window.view()->itemText(1), QStringLiteral("Second"));
        QCOMPARE(window.view()->currentIndex(), opened);
        window.view()->setCurrentIndex(1);
        // Changing the page writes nothing until the window ends.
        QCOMPARE(QSettings().value(QStringLiteral("settings/settingsToolBoxTab")), stored);
    }
    QCOMPARE(QSettings().value(QStringLiteral("settings/settingsToolBoxTab")).toInt(), 1);
    Window next(&main, dolvane::project::Project::singleton(), standInPages());
    QCOMPARE(next.view()->currentIndex(), 1);
}

DOLVANE_TEST_MAIN(SettingsWindowTest)

#include "SettingsWindowTest.moc"
