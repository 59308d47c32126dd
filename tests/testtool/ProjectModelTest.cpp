// The test project's records and outcomes: what each operation changes, which signals it sends
// and when the project counts as modified.
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/testtool/RecordingPrompter.h"
#include "testtool/SettingsKeys.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"

using tirsel::project::Project;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;

namespace {

// Makes a new image object on each call, so tests that compare image pointers can tell one
// outcome's image from another's.
std::shared_ptr<quorva::image::Image> smallImage()
{
    return std::make_shared<quorva::image::Image>(4, 3, 1);
}

// A record with a complete result (and optionally a complete reference).
std::unique_ptr<TestRecord> recordWithResult(std::uint32_t id, bool withReference = false)
{
    // The path need not name a real file: the record takes it as text, and the image is handed in
    // beside it.
    auto record =
        std::make_unique<TestRecord>(id, QStringLiteral("/img/r%1.png").arg(id), smallImage());
    // Matchings and frame go in with one call and the image with another. The outcome counts as
    // complete once both calls have been made, since hasData() asks for all three parts.
    record->setAnalysisData(Result, std::make_shared<quorva::database::Matchings>(),
                            std::make_shared<quorva::analysis::Frame>());
    record->setImageData(Result, smallImage());
    if (withReference) {
        record->setAnalysisData(Reference, std::make_shared<quorva::database::Matchings>(),
                                std::make_shared<quorva::analysis::Frame>());
        record->setImageData(Reference, smallImage());
    }
    return record;
}

} // namespace

// The tests build their own Project or TestRecord on the stack, so no project state passes from
// one test to the next; what they do share is the temporary folder and the QSettings store.
// Outcomes are read in two ways: from the project's and records' getters, and from QSignalSpy
// objects created after the set-up steps, so that they count just the signals of the operation
// under test. A function ending in _data supplies the rows for the test of the same name, which
// then runs once per row.
class ProjectModelTest : public QObject {
    Q_OBJECT

private:
    // Shared by the whole run and deleted with its contents when the test object goes. Tests may
    // reuse a file name such as a.png, because saving replaces the earlier file.
    QTemporaryDir m_dir;

    // Adds a record made from a written image file.
    TestRecord* addRecord(Project& project, const QString& name)
    {
        // A real PNG is written because the project loads the picture from disk. Its 8 by 6 size
        // and colour format are what addingFromFilesGivesDistinctIdsAndSignals later expects as
        // width 8 and three channels. A null return means that either the save or the project's
        // own loading failed.
        const QString path = m_dir.filePath(name);
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(qRgb(200, 10, 10));
        if (!image.save(path, "PNG")) {
            return nullptr;
        }
        return project.addTestRecordFromFile(path);
    }

    // Gives the record a complete result (and reference) through the model's own operations.
    static void giveResult(TestRecord& record)
    {
        // The result is built on a throwaway record and assigned as a whole, so the target keeps
        // its own id and name. The assignment involves no call on Project, which lets a test
        // prepare data before it looks at signals or the modified flag.
        auto fresh = recordWithResult(1);
        record.result = fresh->result;
    }

private slots:
    void initTestCase()
    {
        // Moves the QStandardPaths locations to test folders before the first project is created,
        // so the run stays apart from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // The rows fit one rule: the name is the text between the last slash and the last dot, and the
    // default name is used when a slash is absent or nothing lies between the two. In "/x/a.b.png"
    // the slash is at index 2 and the last dot at 6, which gives "a.b". In "/a.b/c" the last dot,
    // at 2, comes before the last slash, at 4, so the default applies.
    void recordNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("base name")
            << QStringLiteral("C:/img/part_01.png") << QStringLiteral("part_01");
        QTest::newRow("no extension")
            << QStringLiteral("C:/img/noext") << QStringLiteral("New record");
        QTest::newRow("only extension")
            << QStringLiteral("C:/img/.png") << QStringLiteral("New record");
        QTest::newRow("no slash") << QStringLiteral("part.png") << QStringLiteral("New record");
        QTest::newRow("dot in folder") << QStringLiteral("/a.b/c") << QStringLiteral("New record");
        QTest::newRow("one character") << QStringLiteral("/x/a.png") << QStringLiteral("a");
        QTest::newRow("two dots") << QStringLiteral("/x/a.b.png") << QStringLiteral("a.b");
    }

    void recordNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const TestRecord record(7, path, smallImage());
        QCOMPARE(record.name(), name);
        QCOMPARE(record.sourceFile(), path);
        QCOMPARE(record.id, 7u);
        QVERIFY(!record.hasData(Result));
        QVERIFY(!record.hasData(Reference));
    }

    // The path is refused although the image is valid. The message is compared in full, so
    // changing its wording breaks this test, and an exception of another type would not be caught
    // here.
    void recordFromEmptyPathIsRefused()
    {
        try {
            TestRecord record(1, QString(), smallImage());
            QFAIL("no exception");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromLatin1(e.what()),
                     QStringLiteral("Test record cannot be created from null or empty string."));
        }
    }

    void everyKindButReferenceSelectsTheResult()
    {
        auto record = recordWithResult(3);
        QVERIFY(record->hasData(Result));
        // The kind is a plain int. 7 and -1 name no outcome of their own, and both are answered
        // from the result, which is complete here, while the reference is still empty.
        QVERIFY(record->hasData(7));
        QVERIFY(record->hasData(-1));
        QVERIFY(!record->hasData(Reference));
        // Takes away just the image; matchings and frame stay set, yet the result no longer counts
        // as present.
        record->setImageData(Result, nullptr);
        QVERIFY(!record->hasData(Result)); // complete only with all three parts
    }

    // Constructing a project must not raise the modified flag. The camera name expected here
    // differs from the one newProject() sets, as newProjectResetsButKeepsClientConfiguration
    // shows, so the two ways to an empty project are not interchangeable.
    void newProjectStartsEmptyWithDefaults()
    {
        Project project;
        QCOMPARE(project.name, QStringLiteral("New project"));
        QVERIFY(!project.isModified());
        QVERIFY(project.fileInfo().fileName().isEmpty());
        QCOMPARE(project.cameraSettings.login, QStringLiteral("root"));
        QCOMPARE(project.cameraSettings.password, QStringLiteral("Mirsk"));
        QCOMPARE(project.cameraSettings.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(project.cameraSettings.name, QStringLiteral("Mirsk Smart Camera"));
        QCOMPARE(project.testRecordCount(), 0);
    }

    void defaultPasswordComesFromTheToolSettings()
    {
        const QString key = tirsel::SettingsKeys::Camera::defaultPassword.key();
        // Has to be stored before the project is constructed, because the constructor already
        // picks it up. newProject() takes it from the settings again, which is why the edited
        // value below is lost.
        QSettings().setValue(key, QStringLiteral("site password"));
        Project project;
        QCOMPARE(project.cameraSettings.password, QStringLiteral("site password"));
        project.cameraSettings.password = QStringLiteral("edited");
        project.newProject();
        QCOMPARE(project.cameraSettings.password, QStringLiteral("site password"));
        // The settings store outlives this test, and newProjectStartsEmptyWithDefaults expects the
        // built-in value, which applies while this key is absent.
        QSettings().remove(key);
    }

    void newProjectResetsButKeepsClientConfiguration()
    {
        Project project;
        // The configuration is changed on a copy and handed back through the setter; it is the
        // setter call that makes the project modified.
        quorva::camera::CameraConfig camera = project.client.cameraConfig();
        camera.ShutterTime = 12345;
        project.client.setCameraConfig(camera);
        QVERIFY(project.isModified());
        QVERIFY(addRecord(project, QStringLiteral("a.png")) != nullptr);
        project.name = QStringLiteral("Mine");
        project.setFileInfo(QFileInfo(m_dir.filePath(QStringLiteral("p.kzr"))));
        // Both spies start after the set-up, so changes made above are not counted. The rebuild
        // must be announced exactly once, while the status signal may come more than once during
        // the reset.
        QSignalSpy rebuilt(&project, &Project::testRecordsRebuilt);
        QSignalSpy status(&project, &Project::modifiedStatusChanged);

        project.newProject();
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(status.count() >= 1);
        QCOMPARE(project.testRecordCount(), 0);
        QCOMPARE(project.name, QStringLiteral("New project"));
        QCOMPARE(project.cameraSettings.name, QStringLiteral("Mirsk TAVR-K-M4D"));
        QVERIFY(project.fileInfo().fileName().isEmpty());
        QVERIFY(!project.isModified());
        // The client's configuration survives the reset, unlike the records, the project name, the
        // camera settings and the file.
        QCOMPARE(project.client.cameraConfig().ShutterTime, 12345);
    }

    void emptyFileNameIsRefusedAndFileKept()
    {
        Project project;
        project.setFileInfo(QFileInfo(QStringLiteral("/tmp/kept.kzr")));
        try {
            // The exception must leave the earlier file in place, so a caller that catches it
            // still has a usable file name.
            project.setFileInfo(QFileInfo(QString()));
            QFAIL("no exception");
        } catch (const tirsel::project::ProjectException& e) {
            QCOMPARE(e.message(), QStringLiteral("File name is empty."));
        }
        QCOMPARE(project.fileInfo().fileName(), QStringLiteral("kept.kzr"));
    }

    void addingFromFilesGivesDistinctIdsAndSignals()
    {
        Project project;
        // The signal is overloaded, so qOverload has to pick the version that also carries an int;
        // a plain member pointer would be ambiguous.
        QSignalSpy added(&project, qOverload<TestRecord*, int>(&Project::testRecordAdded));
        std::set<std::uint32_t> ids;
        for (int i = 0; i < 20; ++i) {
            TestRecord* record = addRecord(project, QStringLiteral("same_%1.png").arg(i));
            QVERIFY(record != nullptr);
            // insert() reports false in its second member when the id is already in the set, so a
            // duplicate fails at the record that caused it.
            QVERIFY(ids.insert(record->id).second);
            QVERIFY(record->id != TestRecord::NoId);
            QCOMPARE(project.findTestRecord(record->id), record);
        }
        QCOMPARE(added.count(), 20);
        // The int sent along is -1 for a record added from a file.
        QCOMPARE(added.at(0).at(1).toInt(), -1);
        // Twenty added records leave the flag down: adding alone does not count as a modification.
        QVERIFY(!project.isModified());
        const TestRecord* first = project.testRecords().front();
        QCOMPARE(first->name(), QStringLiteral("same_0"));
        QCOMPARE(first->image()->channels(), 3);
        QCOMPARE(first->image()->width(), 8);
    }

    // Ids are drawn from 0..32767; a project that holds an id of an older file outside that
    // range keeps it, and new ids still avoid every one in use.
    void drawnIdsStayWithinTheGeneratorsRangeAndUnique()
    {
        Project project;
        TestRecord* old = addRecord(project, QStringLiteral("old.png"));
        // Overwrites the drawn id with one far above 32767, as an older file could hold. Seeding
        // the set with it makes the loop check new ids against this one too.
        old->id = 4065426126u;
        std::set<std::uint32_t> ids{old->id};
        // A thousand draws make missing duplicate checks show. With even draws from 32768 values,
        // about 1000 * 1000 / (2 * 32768), or 15, pairs would be expected to collide.
        for (int i = 0; i < 1000; ++i) {
            const TestRecord* record = addRecord(project, QStringLiteral("r_%1.png").arg(i));
            QVERIFY(record != nullptr);
            QVERIFY2(record->id <= 32767u, qPrintable(QString::number(record->id)));
            QVERIFY(ids.insert(record->id).second);
        }
        QCOMPARE(project.testRecordCount(), 1001);
    }

    void unreadableImageFileShowsImageErrorAndAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("no image at all");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableImageFileShowsImageErrorAndAddsNothing()
    {
        QFETCH(QByteArray, content);
        // Records the message boxes so that they can be read below; it has to exist before the
        // first failing load.
        tirsel::test::PrompterScope prompter;
        Project project;
        const QString path = m_dir.filePath(QStringLiteral("broken.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the buffered bytes to disk before the project opens the same path.
        file.close();
        QSignalSpy added(&project, qOverload<TestRecord*, int>(&Project::testRecordAdded));
        QCOMPARE(project.addTestRecordFromFile(path), nullptr);
        QCOMPARE(project.addTestRecordFromFile(m_dir.filePath(QStringLiteral("absent.png"))),
                 nullptr);
        QCOMPARE(added.count(), 0);
        // Two failed loads give two boxes, one per call. The first belongs to broken.png, which is
        // why the text check below reads the front one.
        QCOMPARE(prompter->titles(),
                 (QStringList{QStringLiteral("Image Error"), QStringLiteral("Image Error")}));
        QVERIFY(prompter->boxes.front().text.startsWith(
            QStringLiteral("The file '%1' could not be opened as an image.").arg(path)));
    }

    void removingRecords()
    {
        Project project;
        Project other;
        TestRecord* mine = addRecord(project, QStringLiteral("m.png"));
        // A valid record that belongs to another project. Removal must refuse it just like null:
        // no signal is sent and the other project keeps its record.
        TestRecord* foreign = addRecord(other, QStringLiteral("f.png"));
        QSignalSpy removed(&project, &Project::testRecordRemoved);
        QVERIFY(!project.removeTestRecord(nullptr));
        QVERIFY(!project.removeTestRecord(foreign));
        QCOMPARE(removed.count(), 0);
        QCOMPARE(other.testRecordCount(), 1);
        QVERIFY(project.removeTestRecord(mine));
        QCOMPARE(removed.count(), 1);
        // Compares the address alone; the record is not read after its removal.
        QCOMPARE(removed.at(0).at(0).value<TestRecord*>(), mine);
        QCOMPARE(project.testRecordCount(), 0);
        QVERIFY(!project.isModified());

        addRecord(project, QStringLiteral("x.png"));
        QSignalSpy rebuilt(&project, &Project::testRecordsRebuilt);
        project.removeAllTestRecords();
        // Removing all records is announced by one rebuild signal.
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(project.testRecordCount(), 0);
    }

    void removingOutcomesMarksModified()
    {
        Project project;
        TestRecord* a = addRecord(project, QStringLiteral("a.png"));
        TestRecord* b = addRecord(project, QStringLiteral("b.png"));
        giveResult(*a);
        giveResult(*b);
        QSignalSpy removed(&project, &Project::testDataRemoved);
        project.removeTestData(a, Result);
        QVERIFY(!a->dataImage(Result) && !a->dataFrame(Result) && !a->dataMatchings(Result));
        QVERIFY(b->hasData(Result));
        QVERIFY(project.isModified());
        QCOMPARE(removed.count(), 1);

        // Lowers the flag raised by the first removal, so the last check proves that
        // removeAllTestData() raises it by itself.
        project.setModified(false);
        project.removeAllTestData(Result);
        QVERIFY(!b->hasData(Result));
        // One signal came from the first removal and two from this call: record a is announced
        // again although its result was already gone. Index 2 is therefore b, the later of the two
        // records.
        QCOMPARE(removed.count(), 3);
        QCOMPARE(removed.at(2).at(0).value<TestRecord*>(), b);
        QCOMPARE(removed.at(2).at(1).toInt(), int(Result));
        QVERIFY(project.isModified());
    }

    void useResultAsReferenceMovesTheSameObjects()
    {
        Project project;
        TestRecord* record = addRecord(project, QStringLiteral("r.png"));
        giveResult(*record);
        // Holding the shared pointers keeps the objects alive, so equal addresses below prove that
        // the same objects were moved and not that memory was reused.
        const auto image = record->dataImage(Result);
        const auto frame = record->dataFrame(Result);
        const auto matchings = record->dataMatchings(Result);
        QSignalSpy added(&project, &Project::testDataAdded);
        QSignalSpy removed(&project, &Project::testDataRemoved);

        project.useResultAsReference(record);
        QVERIFY(!record->hasData(Result));
        QVERIFY(!record->dataImage(Result));
        QCOMPARE(record->dataImage(Reference), image);
        QCOMPARE(record->dataFrame(Reference), frame);
        QCOMPARE(record->dataMatchings(Reference), matchings);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(1).toInt(), int(Reference));
        // Two removal signals come with one move, although the record held a single outcome. A
        // listener must not take the number of signals for the number of outcomes lost.
        QCOMPARE(removed.count(), 2);
        QVERIFY(project.isModified());

        try {
            // The first call used up the result, so the second has nothing to move. It must throw
            // before touching the reference, which the last line checks.
            project.useResultAsReference(record);
            QFAIL("no exception");
        } catch (const tirsel::Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("The test record contains no test result."));
        }
        QCOMPARE(record->dataImage(Reference), image);
    }

    void useAllResultsAsReference_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("processed");
        QTest::addColumn<int>("moved");
        // Three records are visited, including the empty one, so processed is 3 whenever the run
        // is on. Without overwriting, just the fresh record moves its result; with it, the
        // referenced one does as well, giving 2. When running is false, no record is visited.
        QTest::newRow("keep references") << true << false << 3 << 1;
        QTest::newRow("overwrite references") << true << true << 3 << 2;
        QTest::newRow("not running") << false << true << 0 << 0;
    }

    void useAllResultsAsReference()
    {
        QFETCH(bool, running);
        QFETCH(bool, overwrite);
        QFETCH(int, processed);
        QFETCH(int, moved);
        Project project;
        TestRecord* fresh = addRecord(project, QStringLiteral("fresh.png"));
        TestRecord* referenced = addRecord(project, QStringLiteral("referenced.png"));
        addRecord(project, QStringLiteral("empty.png"));
        giveResult(*fresh);
        giveResult(*referenced);
        // Result and reference have the same type, so another record's result can serve as the
        // existing reference. Its image pointer is kept to tell later whether it was replaced.
        referenced->reference = recordWithResult(2)->result;
        const auto referenceBefore = referenced->dataImage(Reference);
        QSignalSpy processing(&project, &Project::processingRecord);
        QSignalSpy finished(&project, &Project::finishedProcessAllRecords);
        QSignalSpy added(&project, &Project::testDataAdded);

        // The caller sets this flag; the loop obeys it and leaves it unchanged. The finished
        // signal comes even when the flag is false, so a listener waiting for the end is released
        // either way.
        project.running = running;
        project.useAllResultsAsReference(overwrite);
        QCOMPARE(processing.count(), processed);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(added.count(), moved);
        QCOMPARE(project.running, running);
        if (running) {
            QCOMPARE(processing.at(0).at(0).toString(), QStringLiteral("fresh"));
            QVERIFY(fresh->hasData(Reference));
            // The same image must still be there without overwriting and a different one with it,
            // so a single comparison covers both rows.
            QCOMPARE(referenced->dataImage(Reference) == referenceBefore, !overwrite);
        }
    }

    // The numbers are the client's notice kinds. Kinds 3, 4, 5 and 8 raise the flag. Kinds 6 and 7
    // do not, although they too are about configuration, so a new kind needs its own decision and
    // row.
    void clientNoticesMarkModifiedForConfigurationOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("modified");
        QTest::newRow("connection") << 0 << false;
        QTest::newRow("new frame") << 2 << false;
        QTest::newRow("database") << 3 << true;
        QTest::newRow("camera") << 4 << true;
        QTest::newRow("analyzer") << 5 << true;
        QTest::newRow("database configuration") << 6 << false;
        QTest::newRow("comparator") << 7 << false;
        QTest::newRow("divider") << 8 << true;
    }

    void clientNoticesMarkModifiedForConfigurationOnly()
    {
        QFETCH(int, kind);
        QFETCH(bool, modified);
        Project project;
        // Sent on the test's own thread and with no server connected; the flag is already settled
        // when notify() returns.
        project.client.notify(kind);
        QCOMPARE(project.isModified(), modified);
    }

    void noticeFromAnotherThreadReachesTheGuiThread()
    {
        Project project;
        std::thread worker([&] { project.client.notify(4); });
        // After join() the notice has certainly been sent, so a flag that is still down means it
        // waits in the event queue. QTRY_VERIFY then runs the event loop, which delivers it.
        worker.join();
        QVERIFY(!project.isModified()); // queued, not set behind the GUI thread's back
        QTRY_VERIFY(project.isModified());
    }
};

// Supplies main() and the application object whose event loop the queued notice above needs. The
// moc include has to follow because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ProjectModelTest)
#include "ProjectModelTest.moc"
