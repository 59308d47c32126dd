// The whole Tirsel main window on an X display (run under xvfb-run), with a project loaded from
// its file and connected to the real quorva_server program: a template is learned from one
// record, the other record is analysed, a click on its result's first object in the project
// tree shows the image with the outlines (matched parts green, the selected one brighter) and
// the server log window lists the camera's overrides. The screenshot stays in the build folder for
// people to look at; the test checks the outlines on screen.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <chrono>
#include <csignal>
#include <span>

#include "client/database/TemplateLearning.h"
#include "tests/integration/ServerProcess.h"
#include "tests/support/gui/ConnectInBackground.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "tests/testtool/TirselTestMain.h"
#include "testtool/Actions.h"
#include "testtool/MainWindow.h"
#include "testtool/project/Project.h"
#include "testtool/visualizers/ImageObjectsView.h"
#include "testtool/visualizers/Visualizer.h"
#include "testtool/windows/DockWindow.h"
#include "testtool/windows/project/ProjectTreeWidget.h"
#include "testtool/windows/project/View.h"
#include "testtool/windows/project/treeitems/ProjectItem.h"
#include "testtool/windows/serverlog/LogList.h"
#include "testtool/windows/serverlog/View.h"
#include "vision/database/Template.h"

using tirsel::project::Project;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;
using tirsel::windows::project::treeitems::ProjectItem;

namespace {

constexpr std::int32_t TemplateId = 3;

// White parts on black: an L (turned by `degrees` about its centre at `at`), and with `others` a
// disc and a bar beside it.
QImage partsPicture(QPointF at, double degrees, bool others)
{
    QImage picture(640, 480, QImage::Format_Grayscale8);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.save();
    painter.translate(at);
    painter.rotate(degrees);
    painter.drawPolygon(QPolygonF{QPointF(-60, -40), QPointF(60, -40), QPointF(60, -5),
                                  QPointF(-20, -5), QPointF(-20, 40), QPointF(-60, 40)});
    painter.restore();
    if (others) {
        painter.drawEllipse(QPointF(470, 330), 55, 55);
        painter.drawRect(QRectF(380, 80, 220, 22));
    }
    return picture;
}

ProjectItem* findItem(QTreeWidgetItem* item, TestRecord* record, int type)
{
    auto* projectItem = dynamic_cast<ProjectItem*>(item);
    if (projectItem != nullptr && projectItem->type() == type && projectItem->record() == record &&
        projectItem->dataKind() == Result) {
        return projectItem;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (ProjectItem* found = findItem(item->child(i), record, type)) {
            return found;
        }
    }
    return nullptr;
}

// Green pixels (of at least that green) in the rectangle of the picture.
int count(const QImage& picture, const QRect& area, int minimumGreen)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.green() > std::max(c.red(), c.blue()) + 60 && c.green() >= minimumGreen) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

class VisualizerOnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void loadedProjectShowsOutlinesOnTheImage()
    {
        QVERIFY2(QGuiApplication::platformName() != QStringLiteral("offscreen"),
                 "run under xvfb-run");
        QSettings().clear();
        quorva::test::ScopedPrompter prompter;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("server")));
        quorva::test::ServerProcess server(QUORVA_SERVER_PROGRAM,
                                           dir.filePath(QStringLiteral("server")).toStdString());
        QVERIFY(server.started());
        QVERIFY(server.waitForOutput(" started."));

        // The project file, made as a user would and then opened from the command line.
        const QString file = dir.filePath(QStringLiteral("parts.kzr"));
        {
            Project& project = Project::singleton();
            project.name = QStringLiteral("Parts");
            const QString alone = dir.filePath(QStringLiteral("l_part.png"));
            const QString scene = dir.filePath(QStringLiteral("l_part_and_disc.png"));
            QVERIFY(partsPicture(QPointF(320, 240), 0, false).save(alone));
            QVERIFY(partsPicture(QPointF(230, 200), 25, true).save(scene));
            QVERIFY(project.addTestRecordFromFile(alone) != nullptr);
            QVERIFY(project.addTestRecordFromFile(scene) != nullptr);
            project.save(QFileInfo(file));
            project.newProject();
        }
        tirsel::Program::start({QStringLiteral("Tirsel"), file});
        tirsel::MainWindow& window = tirsel::MainWindow::singleton();
        window.move(0, 0);
        window.resize(1260, 780);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Project& project = Project::singleton();
        QCOMPARE(project.testRecordCount(), 2);
        TestRecord* alone = project.testRecords()[0];
        TestRecord* scene = project.testRecords()[1];

        tirsel::Actions::singleton().showServerLogsAction->trigger();
        QVERIFY(quorva::test::connectInBackground(project.client,
                                                  quorva::com::client::Client::TestToolPort));
        tirsel::Actions::singleton().connectAction->setChecked(true);

        // The L alone becomes the server's only template, through the configuration channel.
        project.client.setStreamingConfig(15);
        QVERIFY(project.analyzeTestRecord(alone));
        QCOMPARE(int(alone->dataFrame(Result)->ObjectCount), 1);
        quorva::com::client::Client configuration;
        QVERIFY(quorva::test::connectInBackground(configuration,
                                                  quorva::com::client::Client::DefaultPort));
        quorva::database::Template templ;
        quorva::database::learnTemplate(templ, TemplateId, alone->dataFrame(Result)->Objects[0]);
        quorva::database::Database database(configuration.database);
        database.setTemplates(std::span<const quorva::database::Template>(&templ, 1));
        configuration.setDatabase(database);

        // The database reaches the server with the next frames.
        bool matched = false;
        for (int attempt = 0; attempt < 30 && !matched; ++attempt) {
            QVERIFY(project.analyzeTestRecord(scene));
            const auto& m = *scene->dataMatchings(Result);
            matched = scene->dataFrame(Result)->ObjectCount == 3 && m.count == 3 &&
                      m.Matching[0].TemplateID == TemplateId;
        }
        QVERIFY2(matched, "the scene's objects are matched");
        configuration.disconnect();

        // A click on the first of the result's objects in the tree.
        auto* projectView =
            qobject_cast<tirsel::windows::project::View*>(window.projectDock()->widget());
        QVERIFY(projectView != nullptr);
        tirsel::windows::project::ProjectTreeWidget* tree = projectView->tree();
        ProjectItem* objects = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                objects = findItem(tree->invisibleRootItem(), scene, ProjectItem::ObjectsType);
                return objects != nullptr && objects->childCount() == 3;
            },
            5000));
        objects->setExpanded(true);
        QTreeWidgetItem* first = objects->child(0);
        QCOMPARE(first->type(), int(ProjectItem::ObjectType));
        tree->scrollToItem(first);
        QTest::qWait(100);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(first).center());

        auto* visualizer = qobject_cast<tirsel::visualizers::Visualizer*>(window.centralWidget());
        QVERIFY(visualizer != nullptr);
        QTRY_COMPARE(visualizer->stack()->currentIndex(),
                     int(tirsel::visualizers::Visualizer::ImagePage));

        auto* serverLog =
            qobject_cast<tirsel::windows::serverlog::View*>(window.serverLogDock()->widget());
        QVERIFY(serverLog != nullptr);
        QTRY_VERIFY(serverLog->selector()->findText(QStringLiteral("Camera")) >= 0);
        serverLog->selector()->setCurrentIndex(
            serverLog->selector()->findText(QStringLiteral("Camera")));
        QTRY_VERIFY(serverLog->list()->topLevelItemCount() > 0);

        QTest::qWait(500);
        const QImage shot = window.screen()->grabWindow(0).toImage();
        QVERIFY(shot.save(QStringLiteral("tirsel-visualizer-window.png")));

        // The outlines are on the screen, inside the image view.
        tirsel::visualizers::ImageObjectsView* view = visualizer->imageView();
        const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
        const QRect area = onScreen.intersected(shot.rect());
        QVERIFY(!area.isEmpty());
        QCOMPARE(view->selectedObject(), 0);
        QVERIFY2(count(shot, area, 190) > 200, "the selected part is outlined in bright green");
        QVERIFY2(count(shot, area, 0) > 400, "the other parts are outlined in green");
        QCOMPARE(count(shot, area, 0) - count(shot, area, 190) > 200, true);

        project.client.quorva::com::client::Client::disconnect();
        server.signal(SIGTERM);
        server.waitForExit();
    }
};

TIRSEL_TEST_MAIN(VisualizerOnScreenTest)
#include "VisualizerOnScreenTest.moc"
