// The project tree: importing dropped files, the items' context menus and Delete key, what a
// click asks the visualizers to show, how the tree follows the project's changes, and the
// editable items (the password never in clear text).
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "tests/testtool/RecordingPrompter.h"
#include "testtool/project/Project.h"
#include "testtool/util/SignalManager.h"
#include "testtool/windows/project/ProjectTreeWidget.h"
#include "testtool/windows/project/treeitems/CameraSettingsItem.h"
#include "testtool/windows/project/treeitems/PasswordItem.h"
#include "testtool/windows/project/treeitems/TestRecordItem.h"
#include "testtool/windows/project/treeitems/TestRecordRootItem.h"

using tirsel::project::Project;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;
using tirsel::test::PrompterScope;
using tirsel::util::SignalManager;
using tirsel::windows::project::ProjectTreeWidget;

namespace {

// Every test works on this one process-wide project, so state carries over from test to test
// unless init() and cleanup() reset it. cleanupTestCase() destroys it, so nothing may call this
// helper after that.
Project& project()
{
    return Project::singleton();
}

// Only the object count is filled in, which is what decides how many "Object n" items the tests
// expect in the tree. The count is narrowed to 16 bits, so keep it within 0 to 32767.
std::shared_ptr<quorva::analysis::Frame> frameWith(int objects)
{
    auto frame = std::make_shared<quorva::analysis::Frame>();
    frame->ObjectCount = static_cast<std::int16_t>(objects);
    return frame;
}

// Gives the record a complete outcome of that kind with its own image and `objects` objects.
void giveOutcome(TestRecord& record, int kind, int objects)
{
    // The data is written straight into the record and no signal is emitted here. A caller that
    // wants the tree to follow has to emit testDataAdded or testRecordsRebuilt afterwards, as the
    // tests below do.
    record.setAnalysisData(kind, std::make_shared<quorva::database::Matchings>(),
                           frameWith(objects));
    // The image is a fresh object for each call, so a test can tell by its address whether a
    // request carried the outcome's image or the record's own.
    record.setImageData(kind, std::make_shared<quorva::image::Image>(8, 6, 1));
}

// The entries of a menu: texts, "-" for a separator, " (disabled)" after a disabled entry.
QStringList entries(const QMenu* menu)
{
    // A null menu and a menu without actions both give an empty list. contextMenuPerItemState()
    // therefore checks for the null pointer separately.
    QStringList list;
    if (menu == nullptr) {
        return list;
    }
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            list << QStringLiteral("-");
        } else {
            // The state is put into the text so that one list comparison covers wording, order and
            // enabled state, as in "No valid images to analyze (disabled)".
            list << action->text() +
                        (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        }
    }
    return list;
}

// What reached the signal hub, in order: "nothing", "image", "matchings", "objects <index>",
// with the data of the last show request.
struct HubLog {
    // Tests clear this list just before the step they examine, so that requests caused by building
    // the state are not counted. The pointers below are not cleared with it and keep their last
    // value.
    QStringList calls;
    // The signals carry weak pointers. The log stores them locked, so a null here means that no
    // request carried an image or that the image was already gone when the request arrived.
    std::shared_ptr<const quorva::image::Image> image;
    std::shared_ptr<const quorva::analysis::Frame> frame;
    std::shared_ptr<const quorva::database::Matchings> matchings;
};

} // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(), so it gets a
// new tree, prompter and log and a project without records. Only the temporary folder and the
// project object itself live through the whole run.
class ProjectTreeTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and not emptied between them, so a file written by an earlier test is
    // still there. A test that needs a file to be absent must use a name that no test writes, such
    // as "missing.png".
    QTemporaryDir m_dir;
    // Holds the scripted answers and file names for dialogs and records what was asked. Access
    // goes through (*m_prompter)->, because the scope object itself is held by a pointer.
    std::unique_ptr<PrompterScope> m_prompter;
    std::unique_ptr<ProjectTreeWidget> m_tree;
    std::unique_ptr<HubLog> m_hub;
    // Kept so that cleanup() can cut the connections one by one. Their context object is the test
    // class, which outlives each test, so they would not end by themselves.
    QList<QMetaObject::Connection> m_hubConnections;

    // Writes a picture of one uniform colour, 8 by 6 pixels unless told otherwise. An empty string
    // is returned when saving fails. saveImageWritesAPngOrReportsTheFailure() relies on this
    // default size and colour when it reads the saved copy back.
    QString writeImage(const QString& name, int width = 8, int height = 6)
    {
        const QString path = m_dir.filePath(name);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(qRgb(30, 140, 60));
        return picture.save(path, "PNG") ? path : QString();
    }

    // The record takes its name from the file without the extension: "a" is written as "a.png" and
    // appears as "Test Records/a" with the image item "a.png" below it. The tree adds the item
    // without a further signal from the test.
    TestRecord* addRecord(const QString& name)
    {
        return project().addTestRecordFromFile(writeImage(name + QStringLiteral(".png")));
    }

    // The item at a path of column-0 texts below the root ("" is the root itself).
    QTreeWidgetItem* item(const QString& path) const
    {
        // The path starts below this item, so "Test Records/a" means root, then "Test Records",
        // then "a". The lookup runs afresh on each call, which is why tests call it again after a
        // rebuild instead of keeping an item pointer.
        QTreeWidgetItem* current = m_tree->topLevelItem(0);
        if (path.isEmpty()) {
            return current;
        }
        // A step is compared with the whole text and the first matching sibling wins. Since the
        // slash separates steps, an item whose text contains a slash cannot be reached this way.
        for (const QString& step : path.split(QLatin1Char('/'))) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; current != nullptr && i < current->childCount(); ++i) {
                if (current->child(i)->text(0) == step) {
                    next = current->child(i);
                    break;
                }
            }
            // A step that is not found leaves null here, the inner loop then skips the remaining
            // steps, and the caller gets null.
            current = next;
        }
        return current;
    }

    // Lists the direct children in tree order, so a comparison also checks their order. A null
    // parent gives an empty list.
    QStringList childTexts(const QTreeWidgetItem* parent) const
    {
        QStringList texts;
        for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
            texts << parent->child(i)->text(0);
        }
        return texts;
    }

    // A record "a" of the state the row names: "empty" (no record), "plain" (an image, no
    // outcome), "noimage" (no image), "outcomes" (image, reference with one object, result with
    // two).
    void buildState(const QString& state)
    {
        // Returning here leaves the project as init() made it, without records and without a
        // rebuild signal.
        if (state == QLatin1String("empty")) {
            return;
        }
        // The record is always named "a" and is the first one added to the empty project. Tests
        // therefore reach it as testRecords()[0] and as "Test Records/a".
        TestRecord* record = addRecord(QStringLiteral("a"));
        QVERIFY(record != nullptr);
        if (state == QLatin1String("noimage")) {
            // The record was imported with an image, which is taken away again here. The item
            // built at import is out of date until the rebuild signal below.
            record->setImage(nullptr);
        } else if (state == QLatin1String("outcomes")) {
            // The object counts differ on purpose: one for the reference and two for the result.
            // The tests can tell from the number of "Object n" items which outcome is shown.
            giveOutcome(*record, Reference, 1);
            giveOutcome(*record, Result, 2);
        }
        // The changes above went directly to the record, so the tree has to be told to build its
        // items again. Expanding must come after this, because a rebuild replaces the record
        // items.
        emit project().testRecordsRebuilt();
        m_tree->expandAll();
    }

    // Clicks with real mouse events, so the widget's own selection and click handling runs. A
    // failing QVERIFY in here marks the test as failed but returns only from this helper.
    void click(QTreeWidgetItem* target)
    {
        QVERIFY(target != nullptr);
        // An item inside a collapsed parent or outside the visible area has no usable rectangle.
        // Expanding and scrolling must come before the rectangle is read.
        m_tree->expandAll();
        m_tree->scrollToItem(target);
        const QRect rect = m_tree->visualItemRect(target);
        QVERIFY(!rect.isEmpty());
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the tree widget, whose origin lies elsewhere because of the header.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Triggers the entry of the item's context menu with that text.
    bool trigger(QTreeWidgetItem* target, const QString& entry)
    {
        // The actions belong to the menu, so this pointer must stay alive until trigger() has
        // returned.
        const std::unique_ptr<QMenu> menu = ProjectTreeWidget::contextMenuFor(target);
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->text() == entry && action->isEnabled()) {
                action->trigger();
                // Leaves at once after triggering. The action may have removed the target item, so
                // the target must not be used any more here.
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so that a run does not touch the
        // settings and data of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // The prompter is created first and released last in cleanup(), so it is in place during
        // both newProject() calls and for as long as the tree exists.
        m_prompter = std::make_unique<PrompterScope>();
        // The singleton may still hold changes, so the project is reset before the tree is built
        // from it. Tests can then count on an unmodified project without records.
        project().newProject();
        m_tree = std::make_unique<ProjectTreeWidget>(project());
        m_tree->resize(420, 700);
        m_tree->show();
        // Item rectangles, focus and mouse events need a window that is really on screen. The
        // fixed size above also leaves free space below the items for the drop test.
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        m_hub = std::make_unique<HubLog>();
        SignalManager* hub = SignalManager::singleton();
        // The lambdas capture the plain pointer, so the log must outlive the connections.
        // cleanup() therefore disconnects before it resets m_hub.
        HubLog* log = m_hub.get();
        m_hubConnections = {
            connect(hub, &SignalManager::showNothing, this,
                    [log] { log->calls << QStringLiteral("nothing"); }),
            connect(hub, &SignalManager::showImage, this,
                    [log](quorva::image::ImageWPtrConst image) {
                        log->calls << QStringLiteral("image");
                        log->image = image.lock();
                    }),
            connect(hub, &SignalManager::showMatchings, this,
                    [log](quorva::database::MatchingsWPtrConst matchings) {
                        log->calls << QStringLiteral("matchings");
                        log->matchings = matchings.lock();
                    }),
            connect(hub, &SignalManager::showObjects, this,
                    [log](quorva::image::ImageWPtrConst image,
                          quorva::analysis::FrameWPtrConst frame,
                          quorva::database::MatchingsWPtrConst matchings, int index) {
                        // The index is part of the entry: "objects 1" is a request for the second
                        // object, while "objects -1" is what a click on the whole "Objects" item
                        // sends.
                        log->calls << QStringLiteral("objects %1").arg(index);
                        log->image = image.lock();
                        log->frame = frame.lock();
                        log->matchings = matchings.lock();
                    })};
    }

    void cleanup()
    {
        // The hub outlives the log. A connection left in place would write into freed memory as
        // soon as the next test caused a request.
        for (const QMetaObject::Connection& connection : m_hubConnections) {
            disconnect(connection);
        }
        m_hub.reset();
        // The tree goes before the project is reset, so it no longer reacts to the signals of that
        // reset.
        m_tree.reset();
        project().newProject();
        m_prompter.reset();
    }

    // Runs after the last cleanup(), when no tree refers to the project any longer.
    void cleanupTestCase() { Project::destroySingleton(); }

    void dropImportsEveryImageAndCountsOnlyTheAdded_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("boxes");
        // Where the files are let go: "below" the items, or onto the "camera" item.
        QTest::addColumn<QString>("onto");
        // The first row puts the failure in the middle: "one" and "three" must still arrive, and
        // the closing message counts 2, not 3. The error box comes before the summary because it
        // appears during the import.
        QTest::newRow("second of three is no image")
            << QStringList{"one.png", "notes.txt", "three.png"} << QStringList{"one", "three"}
            << QStringList{"critical: Image Error",
                           "information: New test records: 2 image(s) have been added "
                           "successfully to the project."}
            << "below";
        // The camera item does not take drops itself, yet the files must be imported just as if
        // they had been let go on the free area.
        QTest::newRow("onto an item that takes no drops")
            << QStringList{"one.png"} << QStringList{"one"}
            << QStringList{"information: New test records: 1 image(s) have been added "
                           "successfully to the project."}
            << "camera";
        // When nothing could be added, the summary box is left out entirely and no "0 image(s)"
        // message appears. Each failing file gets its own error box.
        QTest::newRow("only failures")
            << QStringList{"notes.txt", "missing.png"} << QStringList{}
            << QStringList{"critical: Image Error", "critical: Image Error"} << "below";
    }
    // Builds the files, sends a complete drag sequence to the viewport and then checks the
    // project, the tree, the message boxes and the progress signals against the row.
    void dropImportsEveryImageAndCountsOnlyTheAdded()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, records);
        QFETCH(QStringList, boxes);
        QFETCH(QString, onto);

        QList<QUrl> urls;
        for (const QString& name : files) {
            const QString path = m_dir.filePath(name);
            if (name.endsWith(QLatin1String(".txt"))) {
                // The file object ends with this block, which flushes and closes it before the
                // drop reads the file.
                QFile text(path);
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("not a picture\n");
            } else if (name != QLatin1String("missing.png")) {
                QVERIFY(!writeImage(name).isEmpty());
            }
            // The address is added for "missing.png" too, although no file was written. That is
            // how the row gets a file that cannot be opened.
            urls << QUrl::fromLocalFile(path);
        }
        // Must exist before the drop, because sendEvent() delivers directly and the import has
        // finished when the last call returns.
        QSignalSpy progress(SignalManager::singleton(), &SignalManager::distributeData);

        // A real drag from outside onto the empty area below the items.
        QMimeData data;
        data.setUrls(urls);
        // The position is in viewport coordinates. The free area is hit in the middle of the
        // width, 10 pixels above the lower edge, which is below the few items of an empty project.
        const QPoint at =
            onto == QLatin1String("camera")
                ? m_tree->visualItemRect(m_tree->cameraItem()).center()
                : QPoint(m_tree->viewport()->width() / 2, m_tree->viewport()->height() - 10);
        // Enter, move and drop are sent in the order of a real drag. The first two must be
        // accepted, because otherwise a real drag would never lead to a drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_tree->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_tree->viewport(), &drop);

        // The names are collected in the project's order and compared with the same list as the
        // tree items, so both must keep the order of the dropped files.
        QStringList names;
        for (const TestRecord* record : project().testRecords()) {
            names << record->name();
        }
        QCOMPARE(names, records);
        QCOMPARE(childTexts(item(QStringLiteral("Test Records"))), records);
        QStringList shown;
        for (const auto& box : (*m_prompter)->boxes) {
            // Only information boxes are compared with their text, which holds the count. For the
            // other kinds, kind and title are enough, as in "critical: Image Error".
            shown << (box.kind == QLatin1String("information")
                          ? QStringLiteral("%1: %2: %3").arg(box.kind, box.title, box.text)
                          : QStringLiteral("%1: %2").arg(box.kind, box.title));
        }
        QCOMPARE(shown, boxes);
        // The progress indicator is shown first and hidden last, whatever the outcome.
        QVERIFY(progress.count() >= 2);
        QCOMPARE(progress.first().at(0).value<SignalManager::Role>(), SignalManager::ShowProgress);
        QCOMPARE(progress.last().at(0).value<SignalManager::Role>(), SignalManager::HideProgress);
        // A drop that added no record must leave the project unmodified. One added image is enough
        // to mark it.
        QCOMPARE(project().isModified(), !records.isEmpty());
    }

    void countTextFollowsTheRecords()
    {
        // The pointer is kept through the whole test, so this also shows that adding and removing
        // single records keeps the "Test Records" item and only updates its second column.
        QTreeWidgetItem* records = item(QStringLiteral("Test Records"));
        QCOMPARE(records->text(1), QStringLiteral("No records"));
        TestRecord* first = addRecord(QStringLiteral("first"));
        // One record takes the singular, so the text runs "No records", "1 record", "2 records"
        // and, after the removal, "1 record" again.
        QCOMPARE(records->text(1), QStringLiteral("1 record"));
        addRecord(QStringLiteral("second"));
        QCOMPARE(records->text(1), QStringLiteral("2 records"));
        (*m_prompter)->answers = {QMessageBox::Yes};
        QVERIFY(
            trigger(item(QStringLiteral("Test Records/first")), QStringLiteral("Remove record")));
        QCOMPARE(records->text(1), QStringLiteral("1 record"));
        // The record has been removed by now, so the pointer is only compared as an address and
        // must not be dereferenced.
        QVERIFY(!project().testRecords().contains(first));
        QCOMPARE(childTexts(records), QStringList{QStringLiteral("second")});
    }

    void recordItemShowsItsState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("image only") << "plain"
                                    << "" << QStringList{"a.png"};
        // Without an image the record has no image child, and the second column says so. With an
        // image that column stays empty.
        QTest::newRow("no image") << "noimage"
                                  << "Image missing" << QStringList{};
        QTest::newRow("reference before result")
            << "outcomes"
            << "" << QStringList{"a.png", "Reference", "Result"};
    }
    // Compares the record item and its direct children, then goes one or two levels deeper for the
    // states that have something there.
    void recordItemShowsItsState()
    {
        QFETCH(QString, state);
        QFETCH(QString, detail);
        QFETCH(QStringList, children);
        buildState(state);
        QTreeWidgetItem* record = item(QStringLiteral("Test Records/a"));
        QVERIFY(record != nullptr);
        QCOMPARE(record->text(1), detail);
        QCOMPARE(childTexts(record), children);
        if (state == QLatin1String("outcomes")) {
            // The result was built with two objects and the reference with one, so "Object 0" and
            // "Object 1" stand below the result and only "Object 0" below the reference. Numbering
            // starts at zero.
            QCOMPARE(childTexts(item(QStringLiteral("Test Records/a/Result"))),
                     (QStringList{"Matchings", "Objects"}));
            QCOMPARE(childTexts(item(QStringLiteral("Test Records/a/Result/Objects"))),
                     (QStringList{"Object 0", "Object 1"}));
            QCOMPARE(childTexts(item(QStringLiteral("Test Records/a/Reference/Objects"))),
                     QStringList{"Object 0"});
        }
        if (state == QLatin1String("plain")) {
            const QTreeWidgetItem* image = item(QStringLiteral("Test Records/a/a.png"));
            // The image item shows the file name in the first column and the folder, without the
            // file name, in the second.
            QCOMPARE(image->text(1), QFileInfo(m_dir.filePath("a.png")).absolutePath());
        }
    }

    void contextMenuPerItemState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("menu");
        // This is the text of the camera item and so the first step of its path. The address item
        // below it carries the address that a new project starts with.
        const QString camera = QStringLiteral("Mirsk TAVR-K-M4D");
        QTest::newRow("root") << "plain"
                              << "" << QStringList{};
        QTest::newRow("camera") << "plain" << camera << QStringList{"Reset image source"};
        QTest::newRow("camera address") << "plain" << camera + "/127.0.0.1" << QStringList{};
        // An empty expected list stands for no menu at all. A project without records has nothing
        // to analyze or remove, so its "Test Records" item offers nothing.
        QTest::newRow("records of an empty project") << "empty"
                                                     << "Test Records" << QStringList{};
        // With records but no image, the analyze entry stays visible in a disabled form that gives
        // the reason, while removing is still possible.
        QTest::newRow("records without images")
            << "noimage"
            << "Test Records"
            << QStringList{"No valid images to analyze (disabled)", "-", "Remove all test records"};
        QTest::newRow("records with images, no outcome")
            << "plain"
            << "Test Records" << QStringList{"Analyze all images", "-", "Remove all test records"};
        // The entries for results and reference data come in only when such data exists. The row
        // above, with an image but no outcome, lacks all three of them.
        QTest::newRow("records with outcomes")
            << "outcomes"
            << "Test Records" << QStringList{"Analyze all images",
                                             "Use all results as reference data",
                                             "-",
                                             "Remove all test records",
                                             "Remove all test reference data",
                                             "Remove all test results"};
        QTest::newRow("record with image")
            << "plain"
            << "Test Records/a" << QStringList{"Analyze image", "-", "Remove record"};
        // For a single record without an image the analyze entry is left out together with the
        // separator, unlike the disabled entry on "Test Records".
        QTest::newRow("record without image") << "noimage"
                                              << "Test Records/a" << QStringList{"Remove record"};
        QTest::newRow("image") << "plain"
                               << "Test Records/a/a.png"
                               << QStringList{"Use image as source", "-", "Save image to file"};
        QTest::newRow("result") << "outcomes"
                                << "Test Records/a/Result"
                                << QStringList{"Use as reference data", "Remove result"};
        QTest::newRow("reference")
            << "outcomes"
            << "Test Records/a/Reference" << QStringList{"Remove reference data"};
        QTest::newRow("matchings") << "outcomes"
                                   << "Test Records/a/Result/Matchings" << QStringList{};
        QTest::newRow("objects") << "outcomes"
                                 << "Test Records/a/Result/Objects" << QStringList{};
        QTest::newRow("object") << "outcomes"
                                << "Test Records/a/Result/Objects/Object 1" << QStringList{};
    }
    void contextMenuPerItemState()
    {
        QFETCH(QString, state);
        QFETCH(QString, path);
        QFETCH(QStringList, menu);
        buildState(state);
        QTreeWidgetItem* target = item(path);
        QVERIFY(target != nullptr);
        const std::unique_ptr<QMenu> shown = ProjectTreeWidget::contextMenuFor(target);
        QCOMPARE(entries(shown.get()), menu);
        // Checks that an item without entries yields a null pointer and not an empty menu, which
        // entries() alone could not tell apart.
        QCOMPARE(shown == nullptr, menu.isEmpty());
    }

    void clickAsksTheHub_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("calls");
        // image: which image the request carries ("own" the record's, "result"/"reference" that
        // outcome's); data: whose frame and matchings.
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("data");
        // Each expected list starts with "nothing": a click first clears the visualizers and then
        // asks for the new content, so no earlier picture stays behind an item that shows nothing.
        QTest::newRow("root") << "" << QStringList{"nothing"} << ""
                              << "";
        QTest::newRow("camera") << "Mirsk TAVR-K-M4D" << QStringList{"nothing"} << ""
                                << "";
        QTest::newRow("records") << "Test Records" << QStringList{"nothing"} << ""
                                 << "";
        QTest::newRow("record") << "Test Records/a" << QStringList{"nothing"} << ""
                                << "";
        QTest::newRow("result") << "Test Records/a/Result" << QStringList{"nothing"} << ""
                                << "";
        QTest::newRow("reference") << "Test Records/a/Reference" << QStringList{"nothing"} << ""
                                   << "";
        QTest::newRow("image") << "Test Records/a/a.png" << QStringList{"nothing", "image"} << "own"
                               << "";
        QTest::newRow("result matchings")
            << "Test Records/a/Result/Matchings" << QStringList{"nothing", "matchings"} << ""
            << "result";
        QTest::newRow("reference matchings")
            << "Test Records/a/Reference/Matchings" << QStringList{"nothing", "matchings"} << ""
            << "reference";
        // The "Objects" item asks with index -1 and a single object with its own number. Both
        // carry the image stored with the outcome, not the record's own.
        QTest::newRow("result objects")
            << "Test Records/a/Result/Objects" << QStringList{"nothing", "objects -1"} << "result"
            << "result";
        QTest::newRow("result object 1") << "Test Records/a/Result/Objects/Object 1"
                                         << QStringList{"nothing", "objects 1"} << "result"
                                         << "result";
        QTest::newRow("reference object 0") << "Test Records/a/Reference/Objects/Object 0"
                                            << QStringList{"nothing", "objects 0"} << "reference"
                                            << "reference";
        // Record "b" has a result without an image of its own, so the request must fall back to
        // the record's image while frame and matchings still come from the result.
        QTest::newRow("objects of a result without image")
            << "Test Records/b/Result/Objects" << QStringList{"nothing", "objects -1"} << "own"
            << "result";
    }
    // Clicks one item and checks what was asked for, in which order, and that the request carried
    // the very objects of the right record and outcome.
    void clickAsksTheHub()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, calls);
        QFETCH(QString, image);
        QFETCH(QString, data);
        buildState(QStringLiteral("outcomes"));
        // Record b: an analysis without an image of its own, as an interrupted run leaves it.
        TestRecord* b = addRecord(QStringLiteral("b"));
        // Only the analysis data is set and no outcome image, unlike giveOutcome(). The signal
        // that follows makes the tree add the result to the item that addRecord() created.
        b->setAnalysisData(Result, std::make_shared<quorva::database::Matchings>(), frameWith(1));
        emit project().testDataAdded(b, Result);
        // Record "a" was added first and stands at index 0. Only paths with "/b/" in them refer to
        // the second record.
        TestRecord* record = path.contains(QLatin1String("/b/")) ? b : project().testRecords()[0];

        m_hub->calls.clear();
        click(item(path));
        QCOMPARE(m_hub->calls, calls);
        // Rows with an empty image column expect null. That works because init() makes a new log
        // for each row and nothing has asked for an image before this click.
        const auto expectedImage = image == QLatin1String("own")      ? record->image()
                                   : image == QLatin1String("result") ? record->dataImage(Result)
                                   : image == QLatin1String("reference")
                                       ? record->dataImage(Reference)
                                       : nullptr;
        // Plain addresses are compared, so an equal copy would not pass.
        QCOMPARE(m_hub->image.get(), expectedImage.get());
        // An empty data column also ends up as Result here, but the value is then not used,
        // because the checks below run only for rows that name an outcome.
        const int kind = data == QLatin1String("reference") ? Reference : Result;
        if (!data.isEmpty()) {
            QCOMPARE(m_hub->matchings.get(), record->dataMatchings(kind).get());
        }
        // A matchings request carries no frame, so the frame is compared only when the last call
        // was for objects.
        if (calls.last().startsWith(QLatin1String("objects"))) {
            QCOMPARE(m_hub->frame.get(), record->dataFrame(kind).get());
        }
        QVERIFY(m_tree->clickedItem() == item(path));
    }

    // A right-click selects the item under it; what the image area shows follows it as after a
    // left click, so the two never disagree.
    void rightClickShowsWhatItSelects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("objects") << "Test Records/a/Result/Objects"
                                 << QStringList{"nothing", "objects -1"};
        QTest::newRow("image") << "Test Records/a/a.png" << QStringList{"nothing", "image"};
        QTest::newRow("record") << "Test Records/a" << QStringList{"nothing"};
    }
    void rightClickShowsWhatItSelects()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, calls);
        buildState(QStringLiteral("outcomes"));
        // Starts from another item that is current and shown. Without this the right-click might
        // find its target already selected and prove nothing.
        click(item(QStringLiteral("Test Records/a/Reference/Matchings")));
        m_hub->calls.clear();
        QTreeWidgetItem* target = item(path);
        m_tree->scrollToItem(target);
        const QPoint at = m_tree->visualItemRect(target).center();
        // Press and release are sent separately and without a context menu event, so no menu opens
        // and the test does not block in a menu loop.
        QTest::mousePress(m_tree->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(m_tree->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(m_tree->currentItem(), target);
        QVERIFY(target->isSelected());
        // The log was cleared after the left click, so these calls come from the right-click alone
        // and there must be exactly one round of them.
        QCOMPARE(m_hub->calls, calls);
        QVERIFY(m_tree->clickedItem() == target);
    }

    // The name column starts at 190 pixels and widens to the names it shows, up to a limit; a
    // width the user dragged is kept while records come.
    void nameColumnFitsTheNames()
    {
        const int initial = ProjectTreeWidget::InitialNameColumnWidth;
        const int limit = ProjectTreeWidget::MaxFittedNameColumnWidth;
        QCOMPARE(m_tree->columnWidth(0), initial);
        // Interactive mode lets the user drag the column. The fitting must therefore set the width
        // itself and not switch the header to an automatic mode.
        QCOMPARE(m_tree->header()->sectionResizeMode(0), QHeaderView::Interactive);

        const QString longName = QStringLiteral("r001_scene_of_three_parts_under_left_light");
        QVERIFY(addRecord(longName) != nullptr);
        QVERIFY(addRecord(QStringLiteral("r002_short")) != nullptr);
        const int shown = m_tree->columnWidth(0);
        // The short second name was added after the long one, so this also shows that a shorter
        // name does not narrow the column again.
        QVERIFY2(shown > initial && shown <= limit, qPrintable(QString::number(shown)));
        // The whole name fits beside the record item's indentation and icon.
        QTreeWidgetItem* record = item(QStringLiteral("Test Records/") + longName);
        QVERIFY(record != nullptr);
        // Adds up the left edge of the item, the icon and the width of the text. The sum must stay
        // within the column, otherwise the name would be cut off.
        QVERIFY(m_tree->visualItemRect(record).left() + m_tree->iconSize().width() +
                    m_tree->fontMetrics().horizontalAdvance(longName) <=
                shown);

        // A name of 120 characters needs more room than the limit allows, so the width must stop
        // exactly at the limit.
        QVERIFY(addRecord(QString(120, QLatin1Char('x'))) != nullptr);
        QCOMPARE(m_tree->columnWidth(0), limit);

        // Sets a width 200 pixels beyond the limit, as a user's drag would. The next record must
        // neither shrink it to its short name nor bring it back to the limit.
        m_tree->header()->resizeSection(0, limit + 200);
        QVERIFY(addRecord(QStringLiteral("r003")) != nullptr);
        QCOMPARE(m_tree->columnWidth(0), limit + 200);

        // A new project starts from its own names again.
        project().newProject();
        QCOMPARE(m_tree->columnWidth(0), initial);
    }

    // Covers both directions: removing a record that is not shown must leave the visualizers
    // alone, and removing the shown one must clear them exactly once.
    void removingTheShownRecordClearsTheVisualizers()
    {
        buildState(QStringLiteral("outcomes"));
        TestRecord* other = addRecord(QStringLiteral("other"));
        TestRecord* shown = project().testRecords()[0];
        // The clicked item lies three levels below the record item, so the tree has to notice that
        // a removed record contains the shown item somewhere beneath it.
        click(item(QStringLiteral("Test Records/a/Result/Objects/Object 1")));
        m_hub->calls.clear();

        QVERIFY(project().removeTestRecord(other));
        QCOMPARE(m_hub->calls, QStringList{});
        QVERIFY(m_tree->clickedItem() != nullptr);

        QVERIFY(project().removeTestRecord(shown));
        QCOMPARE(m_hub->calls, QStringList{"nothing"});
        QVERIFY(m_tree->clickedItem() == nullptr);
        // The removed record serves only as a lookup key here and the test must not dereference
        // it. The tree may no longer know an item for it.
        QVERIFY(m_tree->recordItem(shown) == nullptr);
        QCOMPARE(item(QStringLiteral("Test Records"))->childCount(), 0);

        // After a rebuild nothing of the old items is touched.
        addRecord(QStringLiteral("c"));
        click(item(QStringLiteral("Test Records/c/c.png")));
        // Takes the clicked item away together with its whole record. The tree has to forget its
        // pointer to that item, or a later access would reach a deleted one.
        project().removeAllTestRecords();
        QVERIFY(m_tree->clickedItem() == nullptr);
        QCOMPARE(item(QStringLiteral("Test Records"))->text(1), QStringLiteral("No records"));
    }

    void removingTheShownResultClearsTheVisualizers()
    {
        buildState(QStringLiteral("outcomes"));
        TestRecord* record = project().testRecords()[0];
        // Shows an object of the reference. Removing the result of the same record must then cause
        // no request, while removing the reference must clear the view.
        click(item(QStringLiteral("Test Records/a/Reference/Objects/Object 0")));
        m_hub->calls.clear();
        project().removeTestData(record, Result);
        QCOMPARE(m_hub->calls, QStringList{});
        project().removeTestData(record, Reference);
        QCOMPARE(m_hub->calls, QStringList{"nothing"});
        // Both outcomes are gone, but the record keeps its item and its image.
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/a"))), QStringList{"a.png"});
    }

    // The result arrives first and the reference second, so the reference has to be inserted
    // before an existing item. Appending it at the end would give the wrong order.
    void referenceStandsBetweenImageAndResult()
    {
        buildState(QStringLiteral("plain"));
        TestRecord* record = project().testRecords()[0];
        giveOutcome(*record, Result, 0);
        emit project().testDataAdded(record, Result);
        giveOutcome(*record, Reference, 0);
        emit project().testDataAdded(record, Reference);
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/a"))),
                 (QStringList{"a.png", "Reference", "Result"}));
        // A frame without objects gives no objects item.
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/a/Result"))),
                 QStringList{"Matchings"});

        // A record item without children gets the reference as its only child.
        TestRecord* bare = addRecord(QStringLiteral("bare"));
        // Taking the image away and rebuilding leaves a record item with no children. The
        // insertion must cope with having neither an image nor a result to go by.
        bare->setImage(nullptr);
        emit project().testRecordsRebuilt();
        giveOutcome(*bare, Reference, 0);
        emit project().testDataAdded(bare, Reference);
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/bare"))), QStringList{"Reference"});
    }

    void resultTurnsIntoReferenceInTheTree()
    {
        buildState(QStringLiteral("outcomes"));
        TestRecord* record = project().testRecords()[0];
        // Holds the frame so that it can be compared after the move. The reference must then be
        // this same object and not merely one with the same number of objects.
        const auto resultFrame = record->dataFrame(Result);
        // Replacing an existing reference asks first; No keeps both.
        (*m_prompter)->answers = {QMessageBox::No};
        // trigger() reports success although the answer is No, because it only tells that the
        // entry was there and was triggered.
        QVERIFY(trigger(item(QStringLiteral("Test Records/a/Result")),
                        QStringLiteral("Use as reference data")));
        QCOMPARE((*m_prompter)->titles(), QStringList{"Use result as reference data"});
        QVERIFY(record->hasData(Result));
        (*m_prompter)->answers = {QMessageBox::Yes};
        QVERIFY(trigger(item(QStringLiteral("Test Records/a/Result")),
                        QStringLiteral("Use as reference data")));
        QVERIFY(!record->hasData(Result));
        QCOMPARE(record->dataFrame(Reference), resultFrame);
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/a"))),
                 (QStringList{"a.png", "Reference"}));
        // The reference had one object before and now lists the two of the former result, so its
        // child items were rebuilt and not just kept.
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/a/Reference/Objects"))),
                 (QStringList{"Object 0", "Object 1"}));
    }

    // Columns from "records" onward give what is left afterwards. With 0 records left, the two
    // last values are not looked at.
    void removalsAskFirst_data()
    {
        QTest::addColumn<QString>("path");
        // "key" for the Delete key, else the menu entry.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("reference");
        // The answers are stored as plain integers, matching the column type, and are turned back
        // into buttons in the test.
        const int yes = QMessageBox::Yes;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("record, Delete, Yes")
            << "Test Records/a"
            << "key" << yes << "Remove test record?" << 0 << false << false;
        QTest::newRow("record, Delete, Cancel")
            << "Test Records/a"
            << "key" << cancel << "Remove test record?" << 1 << true << true;
        QTest::newRow("result, Delete, Yes")
            << "Test Records/a/Result"
            << "key" << yes << "Remove test result?" << 1 << false << true;
        QTest::newRow("reference, Delete, Yes")
            << "Test Records/a/Reference"
            << "key" << yes << "Remove test reference data?" << 1 << true << false;
        QTest::newRow("result, menu, Cancel")
            << "Test Records/a/Result"
            << "Remove result" << cancel << "Remove test result?" << 1 << true << true;
        QTest::newRow("reference, menu, Yes")
            << "Test Records/a/Reference"
            << "Remove reference data" << yes << "Remove test reference data?" << 1 << true
            << false;
        QTest::newRow("all records") << "Test Records"
                                     << "Remove all test records" << yes
                                     << "Remove all test records?" << 0 << false << false;
        QTest::newRow("all results")
            << "Test Records"
            << "Remove all test results" << yes << "Remove all test results?" << 1 << false << true;
        QTest::newRow("all references") << "Test Records"
                                        << "Remove all test reference data" << yes
                                        << "Remove all test reference data?" << 1 << true << false;
        // Every other item ignores the Delete key.
        for (const char* path : {"", "Mirsk TAVR-K-M4D", "Test Records", "Test Records/a/a.png",
                                 "Test Records/a/Result/Matchings", "Test Records/a/Result/Objects",
                                 "Test Records/a/Result/Objects/Object 0"}) {
            // The quotes in the row name keep the root item recognizable, since its path is empty.
            // Yes is prepared as the answer, so a question asked by mistake would really remove
            // something and be noticed.
            QTest::newRow(qPrintable(QStringLiteral("Delete ignored: '%1'").arg(path)))
                << path << "key" << yes << "" << 1 << true << true;
        }
    }
    void removalsAskFirst()
    {
        QFETCH(QString, path);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(int, records);
        QFETCH(bool, result);
        QFETCH(bool, reference);
        buildState(QStringLiteral("outcomes"));
        (*m_prompter)->answers = {static_cast<QMessageBox::StandardButton>(answer)};
        QTreeWidgetItem* target = item(path);
        QVERIFY(target != nullptr);
        if (how == QLatin1String("key")) {
            // The Delete key acts on the current item, so this has to be set before the key is
            // sent. The menu way needs no current item, because the target is passed directly.
            m_tree->setCurrentItem(target);
            m_tree->setFocus();
            QTest::keyClick(m_tree.get(), Qt::Key_Delete);
        } else {
            QVERIFY(trigger(target, how));
        }
        // An empty question means that no dialog may appear at all. Otherwise exactly one dialog
        // with that title is expected.
        QCOMPARE((*m_prompter)->titles(),
                 question.isEmpty() ? QStringList{} : QStringList{question});
        QCOMPARE(project().testRecordCount(), records);
        if (records > 0) {
            const TestRecord* record = project().testRecords()[0];
            QCOMPARE(record->hasData(Result), result);
            QCOMPARE(record->hasData(Reference), reference);
            // Searches the whole tree for the exact text, so "Test Records" does not match. The
            // single remaining record gives one hit if the outcome is still there and none if it
            // is gone.
            QCOMPARE(
                m_tree->findItems(QStringLiteral("Result"), Qt::MatchExactly | Qt::MatchRecursive)
                    .size(),
                result ? 1 : 0);
            QCOMPARE(
                m_tree
                    ->findItems(QStringLiteral("Reference"), Qt::MatchExactly | Qt::MatchRecursive)
                    .size(),
                reference ? 1 : 0);
        }
        QCOMPARE(item(QStringLiteral("Test Records"))->childCount(), records);
    }

    void useAllResultsAsReferenceAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("answer");
        // What record "a" (result and reference) and record "b" (result only) hold afterwards.
        QTest::addColumn<bool>("aMoved");
        QTest::addColumn<bool>("bMoved");
        // Record "a" has a reference that would be overwritten, while "b" has none. No therefore
        // spares only "a", whereas Cancel must also leave "b" as it was.
        QTest::newRow("Yes moves every result") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("No keeps existing references") << int(QMessageBox::No) << false << true;
        QTest::newRow("Cancel moves nothing") << int(QMessageBox::Cancel) << false << false;
    }
    void useAllResultsAsReferenceAsksBeforeOverwriting()
    {
        QFETCH(int, answer);
        QFETCH(bool, aMoved);
        QFETCH(bool, bMoved);
        buildState(QStringLiteral("outcomes"));
        TestRecord* a = project().testRecords()[0];
        TestRecord* b = addRecord(QStringLiteral("b"));
        giveOutcome(*b, Result, 1);
        // The outcome was given to "b" without a signal, so the tree needs this rebuild before its
        // menu and items can reflect it.
        emit project().testRecordsRebuilt();
        const auto aResult = a->dataFrame(Result);
        const auto bResult = b->dataFrame(Result);

        (*m_prompter)->answers = {static_cast<QMessageBox::StandardButton>(answer)};
        QVERIFY(trigger(item(QStringLiteral("Test Records")),
                        QStringLiteral("Use all results as reference data")));
        // One question covers the whole project, however many records are involved, so a single
        // title is expected.
        QCOMPARE((*m_prompter)->titles(), QStringList{"Overwrite existing reference data?"});
        // Compares with the frame saved before the action. After No, record "a" still has its old
        // reference, so the comparison is false and the result stays with it.
        QCOMPARE(a->dataFrame(Reference) == aResult, aMoved);
        QCOMPARE(a->hasData(Result), !aMoved);
        QCOMPARE(b->dataFrame(Reference) == bResult, bMoved);
        QCOMPARE(childTexts(item(QStringLiteral("Test Records/b"))),
                 (bMoved ? QStringList{"b.png", "Reference"} : QStringList{"b.png", "Result"}));
        // The run flag is down again, so a later automatic run starts from a clean state.
        QMutexLocker lock(&project().runningMutex);
        // The flag is read under its mutex. The lock ends with this function, before cleanup()
        // resets the project.
        QVERIFY(!project().running);
    }

    // Opens the menu through a real context menu event, where the widget must survive that the
    // chosen action deletes the very item the menu was opened for.
    void rightClickMenuMayRemoveItsOwnItem()
    {
        buildState(QStringLiteral("outcomes"));
        QTreeWidgetItem* target = item(QStringLiteral("Test Records/a"));
        m_tree->scrollToItem(target);
        const QPoint at = m_tree->visualItemRect(target).center();
        (*m_prompter)->answers = {QMessageBox::Yes};
        QStringList offered;
        // The menu runs its own loop: choose the entry from inside it, as a user would.
        QTimer::singleShot(0, this, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            // The texts are copied before anything is triggered, so they can still be compared
            // after the menu is gone.
            offered = entries(menu);
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Remove record")) {
                    action->trigger();
                }
            }
            // Triggering an action from code does not close the menu. Without this call its loop
            // would go on and the test would hang.
            menu->close();
        });
        // The event needs the position both in viewport and in screen coordinates: the first finds
        // the item, the second tells where a menu belongs on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_tree->viewport(), &event);
        QCOMPARE(offered, (QStringList{"Analyze image", "-", "Remove record"}));
        QCOMPARE((*m_prompter)->titles(), QStringList{"Remove test record?"});
        QCOMPARE(project().testRecordCount(), 0);
        QCOMPARE(item(QStringLiteral("Test Records"))->childCount(), 0);

        // No menu at all for an item without one.
        QTimer::singleShot(0, this, [&offered] {
            // Without a menu there is no inner loop, so this callback runs only once the waiting
            // comparison below processes events. If a menu did open, closing it keeps the test
            // from hanging.
            offered = QStringList{QApplication::activePopupWidget() ? "menu" : "none"};
            if (QApplication::activePopupWidget() != nullptr) {
                QApplication::activePopupWidget()->close();
            }
        });
        const QPoint rootAt = m_tree->visualItemRect(m_tree->topLevelItem(0)).center();
        QContextMenuEvent rootEvent(QContextMenuEvent::Mouse, rootAt,
                                    m_tree->viewport()->mapToGlobal(rootAt));
        QApplication::sendEvent(m_tree->viewport(), &rootEvent);
        QTRY_COMPARE(offered, QStringList{"none"});
    }

    void actionsNeedingTheServerSaySoWhenNotConnected_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("box");
        // Three of the four actions share this text, but not the kind of box: "Analyze all images"
        // reports it as information, the other two as a warning.
        const QString setSource = QStringLiteral(
            "Tirsel has to be connected to Quorva Server in order to set the image source.");
        QTest::newRow("reset image source")
            << "Mirsk TAVR-K-M4D"
            << "Reset image source"
            << "information: Information: Tirsel has to be connected to Quorva Server in order "
               "to reset the image source.";
        QTest::newRow("use image as source") << "Test Records/a/a.png"
                                             << "Use image as source"
                                             << "warning: Information: " + setSource;
        QTest::newRow("analyze image") << "Test Records/a"
                                       << "Analyze image"
                                       << "warning: Information: " + setSource;
        QTest::newRow("analyze all images") << "Test Records"
                                            << "Analyze all images"
                                            << "information: Information: " + setSource;
    }
    // There is no server connection in this test, so each entry must be offered and enabled but
    // lead to one message box instead of an action.
    void actionsNeedingTheServerSaySoWhenNotConnected()
    {
        QFETCH(QString, path);
        QFETCH(QString, entry);
        QFETCH(QString, box);
        buildState(QStringLiteral("outcomes"));
        QVERIFY(trigger(item(path), entry));
        QCOMPARE((*m_prompter)->boxes.size(), std::size_t(1));
        const auto& shown = (*m_prompter)->boxes.front();
        QCOMPARE(QStringLiteral("%1: %2: %3").arg(shown.kind, shown.title, shown.text), box);
        // A refused analysis must leave the earlier result in place and must not leave a run
        // marked as active.
        QVERIFY(project().testRecords()[0]->hasData(Result));
        QVERIFY(!project().isRunActive());
    }

    void saveImageWritesAPngOrReportsTheFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saved");
        QTest::newRow("into the folder") << "saved.png" << true;
        QTest::newRow("into a missing folder") << "missing/folder/saved.png" << false;
        // An empty name stands for a cancelled file dialog. No file is written then, and no
        // message is expected either.
        QTest::newRow("cancelled") << "" << false;
    }
    void saveImageWritesAPngOrReportsTheFailure()
    {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        buildState(QStringLiteral("plain"));
        // The empty name is passed on as it is. Joined with the folder it would turn into the path
        // of the folder and no longer mean a cancelled dialog.
        const QString path = target.isEmpty() ? QString() : m_dir.filePath(target);
        (*m_prompter)->saveNames = {path};
        QVERIFY(trigger(item(QStringLiteral("Test Records/a/a.png")),
                        QStringLiteral("Save image to file")));
        QCOMPARE((*m_prompter)->saveDialogs.size(), std::size_t(1));
        // Checks what the dialog was given: its title, the suggested file name taken from the
        // image item, and the filter. This holds for the cancelled row too.
        QCOMPARE(
            (*m_prompter)->saveDialogs.front(),
            (QStringList{"Save image to file", "./a.png", "Portable Network Graphics (*.png)"}));
        if (saved) {
            QCOMPARE((*m_prompter)->boxes.size(), std::size_t(0));
            const QImage written(path);
            // Size and colour are those writeImage() uses by default. PNG keeps pixels exactly, so
            // the colour must come back unchanged after import and saving.
            QCOMPARE(written.size(), QSize(8, 6));
            QCOMPARE(written.pixel(3, 3), qRgb(30, 140, 60));
        } else if (!target.isEmpty()) {
            // A save that fails without an exception is reported all the same.
            QCOMPARE((*m_prompter)->boxes.size(), std::size_t(1));
            const auto& box = (*m_prompter)->boxes.front();
            QCOMPARE(box.kind, QStringLiteral("critical"));
            QCOMPARE(box.title, QStringLiteral("Error"));
            QVERIFY2(box.text.startsWith(QStringLiteral("The image could not be saved.\n Error: ")),
                     qPrintable(box.text));
            // The text must be longer than its fixed beginning, which means that some reason
            // follows "Error: ".
            QVERIFY(box.text.size() >
                    QStringLiteral("The image could not be saved.\n Error: ").size());
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QCOMPARE((*m_prompter)->boxes.size(), std::size_t(0));
        }
    }

    void passwordNeverShowsInClearText()
    {
        // The value is set directly and no signal is emitted. The item must take its text from the
        // settings at the time it is asked.
        project().cameraSettings.password = QStringLiteral("s3cret!");
        auto* camera = m_tree->cameraItem();
        QTreeWidgetItem* password = camera->passwordItem();
        m_tree->expandAll();
        // The edit role is included because a tree item's text can be read through it as well.
        // Each of these roles must give something without the password in it.
        for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole),
                               int(Qt::WhatsThisRole), int(Qt::StatusTipRole)}) {
            QVERIFY2(!password->data(0, role).toString().contains(QStringLiteral("s3cret")),
                     qPrintable(QStringLiteral("role %1").arg(role)));
        }
        // One star stands for each character: seven for this password and three for the one typed
        // later.
        QCOMPARE(password->text(0), QStringLiteral("*******"));
        const QModelIndex index = m_tree->indexFromItem(password);
        // Views and other users of the model read through the index and not through the item, so
        // this way is checked too.
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("*******"));

        // Editing shows the password only behind a password echo and stores what was typed.
        m_tree->editItem(password, 0);
        // The editor is created as a child of the viewport when editing starts, so it can be found
        // there only after editItem().
        auto* editor = m_tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->echoMode(), QLineEdit::Password);
        QCOMPARE(editor->text(), QStringLiteral("s3cret!"));
        // Selecting the old text first makes the typed characters replace it. Otherwise they would
        // be added to the seven already there.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("n3w"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return hands the value over through the event loop, so the comparison has to wait for it
        // and cannot be made directly.
        QTRY_COMPARE(project().cameraSettings.password, QStringLiteral("n3w"));
        QCOMPARE(password->text(0), QStringLiteral("***"));
        QVERIFY(project().isModified());
    }

    void editingMarksModifiedOnlyOnChange()
    {
        QTreeWidgetItem* root = m_tree->topLevelItem(0);
        QCOMPARE(root->text(0), project().name);
        QVERIFY(!project().isModified());
        // Writing the value that is already there must not count as a change, so opening and
        // closing an editor without typing leaves the project unmodified.
        root->setData(0, Qt::EditRole, project().name);
        QVERIFY(!project().isModified());
        root->setData(0, Qt::EditRole, QStringLiteral("Line 4 parts"));
        QCOMPARE(project().name, QStringLiteral("Line 4 parts"));
        QVERIFY(project().isModified());

        // A change of the bound value from elsewhere shows without an edit.
        project().setModified(false);
        project().cameraSettings.address = QStringLiteral("10.1.2.3");
        // The test emits no signal after the assignment, so the item must read the bound setting
        // each time its text is asked for.
        QCOMPARE(m_tree->cameraItem()->addressItem()->text(0), QStringLiteral("10.1.2.3"));
        QVERIFY(!project().isModified());
    }
};

// Creates the application object that the widgets need and runs the private slots in turn. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ProjectTreeTest)
#include "ProjectTreeTest.moc"
