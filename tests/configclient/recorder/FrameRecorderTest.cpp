// The frame recorder on a protocol client fed by hand: what it records, how many it keeps, and
// its record files (round trips, failed saves, damaged and hostile archives).
#include "configclient/recorder/FrameRecorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "configclient/DolvaneConfig.h"
#include "configclient/recorder/FrameRecorderException.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/WithoutPermissionOverride.h"
#include "tests/configclient/recorder/RecorderFixtures.h"
#include "tests/support/gui/FileContents.h"

using dolvane::DolvaneConfig;
using dolvane::recorder::FrameRecordData;
using dolvane::recorder::FrameRecorder;
using dolvane::recorder::FrameRecorderException;
using dolvane::recorder::FrameRecordPtr;
using dolvane::recorder::RecordFile;
using dolvane::test::Positions;
using dolvane::test::recordData;
using dolvane::test::streamFrame;
using dolvane::test::xmlOf;
using quorva::test::contents;
using quorva::test::writeFile;

// Each test streams hand-made frames into a client, which notifies the recorder attached to it,
// and then checks the record list, the emitted signals or a saved archive. Before each test init()
// resets the shared configuration and builds a fresh client and recorder, which cleanup() takes
// down again. Records are compared as XML text when their content matters and as pointers when the
// very same records must have stayed. The helpers below build archives entry by entry, so that a
// single detail can be made wrong while the rest stays readable.
Q_DECLARE_METATYPE(Positions)

namespace {

// The four XML entries of one record, as the recorder writes them.
std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& id,
                                                           const FrameRecordData& data)
{
    namespace ser = quorva::io::serialization;
    // The writer supplies the XML header and the <Data> root itself, so only the part's own
    // element is opened here.
    auto document = [](const char* element, const auto& write) {
        ser::XmlWriter writer;
        writer.beginElement(element);
        write(writer);
        writer.endElement();
        return writer.toString();
    };
    // The order matters to callers that damage one entry by index: 0 is the frame, 1 the
    // matchings, 2 the original image and 3 the binarized image.
    return {
        {id + ".f", document("Frame", [&](ser::XmlWriter& w) { ser::writeFrame(w, data.frame); })},
        {id + ".m",
         document("Matchings", [&](ser::XmlWriter& w) { ser::writeMatchings(w, data.matchings); })},
        {id + ".oi", document("OriginalImage",
                              [&](ser::XmlWriter& w) { ser::writeImage(w, data.originalImage); })},
        {id + ".bi", document("BinarizedImage",
                              [&](ser::XmlWriter& w) { ser::writeImage(w, data.binarizedImage); })},
    };
}

// Entries go in as given, without any check of names or content, which lets tests build archives
// the recorder itself would not write. A names list is written only if the caller put one among
// the entries.
void writeArchive(const QString& path,
                  const std::vector<std::pair<std::string, std::string>>& entries,
                  kelm::zip::Zip::Compression compression = kelm::zip::Zip::Compression::Deflate)
{
    kelm::zip::Zip archive(QFile::encodeName(path).toStdString());
    for (const auto& [name, bytes] : entries) {
        archive.add(name,
                    kelm::core::memory::ByteArrayConst::fromRawData(bytes.data(), bytes.size()),
                    compression);
    }
    archive.close();
}

// Builds the content of the names entry: a comma after each id, the last one included, and then a
// NUL. The ids "7" and "7" give "7,7," plus the NUL; no ids give the NUL alone.
std::string names(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids) {
        text += id + ",";
    }
    // Built by count because the literal "\0" would be taken as an empty C string and append
    // nothing.
    return text + std::string(1, '\0');
}

} // namespace

class FrameRecorderTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, not just one test, so files of earlier tests and rows are
    // still there. Tests therefore use file names or subfolders of their own.
    QTemporaryDir m_dir;
    std::unique_ptr<quorva::com::client::Client> m_client;
    // Declared after the client it was built on, so that it is also destroyed first.
    std::unique_ptr<FrameRecorder> m_recorder;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    FrameRecorder& recorder() { return *m_recorder; }

    // Records n frames of distinct positions.
    void record(int n, int firstSeed = 0)
    {
        // The seed fixes both the content and the position of a frame. A second call in the same
        // test needs a firstSeed beyond the range already used, or it repeats earlier frames.
        recorder().start();
        for (int i = 0; i < n; ++i) {
            // Neighbouring seeds lie 150 apart in x and 900 or more in y: (22500 + 810000) >> 14
            // is 50, far above the 1 that still counts as the same place.
            streamFrame(*m_client,
                        recordData(firstSeed + i, dolvane::test::distinctPositions(firstSeed + i)));
        }
        recorder().stop();
    }

    // The text holds the four parts of a record but not its id, so records still compare equal
    // after a load has given them other ids.
    static std::vector<std::string> xmlOfAll(const std::vector<FrameRecordPtr>& records)
    {
        std::vector<std::string> texts;
        for (const FrameRecordPtr& record : records) {
            texts.push_back(xmlOf(*record));
        }
        return texts;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The configuration is a singleton, so a maximum set by one test would otherwise reach the
        // next. It is reset before the recorder that reads it is built.
        DolvaneConfig::singleton().maxFrameRecords = DolvaneConfig::DefaultMaxFrameRecords;
        DolvaneConfig::singleton().autoRecording = false;
        m_client = std::make_unique<quorva::com::client::Client>();
        m_recorder = std::make_unique<FrameRecorder>(*m_client, DolvaneConfig::singleton());
    }

    void cleanup()
    {
        // The recorder refers to the client and has to go first.
        m_recorder.reset();
        m_client.reset();
    }

    // Each row gives two successive frames and the number of records expected from them. The first
    // frame has no predecessor and is recorded in every row, so 1 means that the second was taken
    // for the same place.
    void recordsOnlyNewFramesWhileRecording_data()
    {
        // A column of this type works only because Positions is declared as a metatype above.
        QTest::addColumn<Positions>("first");
        QTest::addColumn<Positions>("second");
        QTest::addColumn<int>("records");
        // A frame without objects is recorded as well, but a second empty one brings nothing new.
        QTest::newRow("two empty frames") << Positions{} << Positions{} << 1;
        QTest::newRow("same place") << Positions{{1000, 2000}} << Positions{{1000, 2000}} << 1;
        // (dx^2 + dy^2) >> 14 is 1: still the same place.
        QTest::newRow("within threshold") << Positions{{0, 0}} << Positions{{150, 0}} << 1;
        // 190 * 190 is 36100, and 36100 >> 14 is 2, the first value past the threshold.
        QTest::newRow("moved further") << Positions{{0, 0}} << Positions{{190, 0}} << 2;
        QTest::newRow("other count") << Positions{{0, 0}} << Positions{{0, 0}, {5000, 0}} << 2;
        // Objects are paired by where they lie, not by their index in the frame.
        QTest::newRow("objects swapped")
            << Positions{{0, 0}, {5000, 5000}} << Positions{{5000, 5000}, {0, 0}} << 1;
        // One object of the last frame cannot pair with two of the new one.
        QTest::newRow("each object pairs once")
            << Positions{{0, 0}, {9000, 9000}} << Positions{{0, 0}, {0, 0}} << 2;
        // Each difference is 65535, which does not fit 16 bits, and the sum of the squares,
        // 8589672450, does not fit 32. Narrower arithmetic could wrap to a small or negative
        // distance and take the corners for one place.
        QTest::newRow("opposite corners")
            << Positions{{-32768, -32768}} << Positions{{32767, 32767}} << 2;
    }

    void recordsOnlyNewFramesWhileRecording()
    {
        QFETCH(Positions, first);
        QFETCH(Positions, second);
        QFETCH(int, records);
        // Sent before start(), so it must leave no record and must not count as the predecessor of
        // the same frame sent again below.
        streamFrame(*m_client, recordData(1, first));
        QCOMPARE(recorder().recordCount(), 0);
        recorder().start();
        streamFrame(*m_client, recordData(1, first));
        // Seed 2 gives this frame other images and matchings than the first. Rows expecting one
        // record thus also show that position alone decides, not content.
        streamFrame(*m_client, recordData(2, second));
        recorder().stop();
        // Far from the positions in all rows, so only the stop keeps it from being recorded.
        streamFrame(*m_client, recordData(3, {{-20000, -20000}}));
        QCOMPARE(recorder().recordCount(), records);
        // The seeds differ, so this also fails if the second frame replaced the first record
        // instead of being dropped.
        QCOMPARE(xmlOf(*recorder().records().front()), xmlOf(recordData(1, first)));
    }

    void frameWithoutStreamPartsIsNotRecorded()
    {
        recorder().start();
        {
            quorva::concurrent::Lock lock(m_client->dataLock);
            m_client->frame = dolvane::test::frameAt({{10, 10}});
            // streamFrame() sets 15, the four lowest bits. 16 shares none of them, so the frame is
            // skipped although its position would be new.
            m_client->streamingMask = 16;
            m_client->notifyNewData();
        }
        QCOMPARE(recorder().recordCount(), 0);
    }

    void startAndStopRunOnce()
    {
        QSignalSpy started(&recorder(), &FrameRecorder::started);
        QSignalSpy stopped(&recorder(), &FrameRecorder::stopped);
        // Stopping a recorder that was never started must not emit anything.
        recorder().stop();
        QCOMPARE(stopped.count(), 0);
        {
            quorva::concurrent::Lock lock(m_client->dataLock);
            // Set before start(), which has to remember the client's mask as it was.
            m_client->streamingMask = 3;
        }
        recorder().start();
        // The second start must neither emit again nor replace the saved mask.
        recorder().start();
        QCOMPARE(started.count(), 1);
        QVERIFY(recorder().isRecording());
        QCOMPARE(recorder().savedStreamingMask(), 3);
        // A view's selection while recording is kept for the stop.
        recorder().requestStreaming(12);
        QCOMPARE(recorder().savedStreamingMask(), 12);
        recorder().stop();
        recorder().stop();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!recorder().isRecording());
    }

    // Stored values outside 1..1000 would otherwise delete from an empty list or every record.
    void maximumIsClampedWhereUsed_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("kept");
        QTest::newRow("-1") << -1 << 1;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 3;
        // Six frames stay below this limit, so all are kept and none is deleted.
        QTest::newRow("200") << 200 << 6;
    }

    // The value is changed after the recorder was built, so it reaches the recorder through the
    // configuration and its updated() signal, not through the constructor.
    void maximumIsClampedWhereUsed()
    {
        QFETCH(int, stored);
        QFETCH(int, kept);
        DolvaneConfig::singleton().maxFrameRecords = stored;
        emit DolvaneConfig::singleton().updated();
        QSignalSpy added(&recorder(), &FrameRecorder::recordAdded);
        QSignalSpy deleted(&recorder(), &FrameRecorder::firstRecordDeleted);
        record(6);
        QCOMPARE(added.count(), 6);
        QCOMPARE(recorder().recordCount(), kept);
        // The oldest record makes room for each one over the limit. With a maximum of 3, six are
        // added, three are deleted, and seeds 3, 4 and 5 remain.
        QCOMPARE(deleted.count(), 6 - kept);
        // The newest records stay.
        QCOMPARE(xmlOf(*recorder().records().back()),
                 xmlOf(recordData(5, dolvane::test::distinctPositions(5))));
    }

    void clearEmitsOnceAlsoWhenEmpty()
    {
        QSignalSpy cleared(&recorder(), &FrameRecorder::cleared);
        recorder().clear();
        record(2);
        // Copies the shared pointer, so the record outlives its removal from the list by clear().
        const FrameRecordPtr held = recorder().records().front();
        recorder().clear();
        // One signal for the clear of the empty list and one for the clear of two records.
        QCOMPARE(cleared.count(), 2);
        QCOMPARE(recorder().recordCount(), 0);
        // Whoever still holds a record keeps a whole one.
        QCOMPARE(xmlOf(*held), xmlOf(recordData(0, dolvane::test::distinctPositions(0))));
    }

    void roundTripKeepsEveryRecord_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        // Needs a default maximum of at least 200; with a lower one the oldest records would be
        // deleted before the save.
        QTest::newRow("200") << 200;
    }

    void roundTripKeepsEveryRecord()
    {
        QFETCH(int, count);
        record(count);
        QCOMPARE(recorder().recordCount(), count);
        const std::vector<std::string> expected = xmlOfAll(recorder().records());
        // A name beyond Latin-1 reaches the file system as its local 8-bit name.
        const QString file = path(QString::fromUtf8("Aufnahme-\u00e4\u20ac.dlz"));
        recorder().saveRecords(file);

        FrameRecorder loaded(*m_client, DolvaneConfig::singleton());
        QSignalSpy added(&loaded, &FrameRecorder::recordAdded);
        loaded.loadRecords(file);
        // One signal per loaded record, none for the archive without records.
        QCOMPARE(added.count(), count);
        QVERIFY(xmlOfAll(loaded.records()) == expected);

        // Saved again straight after the load, into the same file, and read once more.
        loaded.saveRecords(file);
        FrameRecorder again(*m_client, DolvaneConfig::singleton());
        again.loadRecords(file);
        QVERIFY(xmlOfAll(again.records()) == expected);
    }

    void namesEntryListsEveryIdWithNul()
    {
        record(3);
        recorder().saveRecords(path("n.dlz"));
        kelm::zip::Unzip archive(QFile::encodeName(path("n.dlz")).toStdString());
        const auto bytes = archive.extract("names", 4096);
        std::string expected;
        for (const FrameRecordPtr& record : recorder().records()) {
            expected += record->id().toStdString() + ",";
        }
        // Appended as a character and compared by length below, so a missing or doubled NUL is
        // noticed.
        expected += '\0';
        QCOMPARE(std::string(bytes.constData(), bytes.size()), expected);
        // Four entries for each of the three records, plus the names entry: 3 * 4 + 1.
        QCOMPARE(archive.entryCount(), std::int64_t{13});
    }

    // Each entry is the whole document as it is printed in memory, a tab per level and no NUL.
    void entriesAreDocumentsIndentedByTabs()
    {
        record(1);
        recorder().saveRecords(path("tabs.dlz"));
        const FrameRecordPtr saved = recorder().records().front();
        // The expected text is built from the record's own parts and id, independently of the code
        // that saved the file.
        const FrameRecordData data{saved->originalImage(), saved->binarizedImage(), saved->frame(),
                                   saved->matchings()};
        const auto expected = entriesOf(saved->id().toStdString(), data);
        kelm::zip::Unzip archive(QFile::encodeName(path("tabs.dlz")).toStdString());
        for (const auto& [name, text] : expected) {
            const auto bytes = archive.extract(name, 1u << 24);
            QVERIFY2(std::string(bytes.constData(), bytes.size()) == text, name.c_str());
        }
        // rfind() with position 0 can match only at the start, so this tests the beginning of the
        // document without searching the rest.
        QVERIFY(expected[0].second.rfind("<?xml version=\"1.0\" ?>\n<Data>\n\t<Frame>\n"
                                         "\t\t<ElapsedTime1stRun>0</ElapsedTime1stRun>\n",
                                         0) == 0);
        // Entry 2 is the original image of 8 by 6 pixels with 3 channels, hence 144 bytes.
        QVERIFY(expected[2].second.find("\n\t\t<data>\n\t\t\t<Size>144</Size>\n\t\t\t<e>") !=
                std::string::npos);
        // A line break followed by a space would mean an indentation by spaces somewhere in the
        // text.
        for (const auto& [name, text] : expected) {
            QVERIFY2(text.find("\n ") == std::string::npos, name.c_str());
        }
    }

    // Records loaded at one moment, or twice from one file, share their time stamp; their ids
    // must still differ, or their entries would collide in the next save.
    void idsStayUniqueWhenTimeStampsRepeat()
    {
        record(3);
        recorder().saveRecords(path("u.dlz"));
        recorder().loadRecords(path("u.dlz"));
        recorder().loadRecords(path("u.dlz"));
        // Loading appends unless told otherwise: three recorded and twice three loaded.
        QCOMPARE(recorder().recordCount(), 9);
        std::set<QString> ids;
        for (const FrameRecordPtr& record : recorder().records()) {
            QVERIFY(RecordFile::isValidId(record->id()));
            ids.insert(record->id());
        }
        QCOMPARE(ids.size(), std::size_t{9});
        // Nine records with distinct ids must survive a save and a load in order; a repeated id
        // would make two records share entry names.
        recorder().saveRecords(path("u9.dlz"));
        FrameRecorder loaded(*m_client, DolvaneConfig::singleton());
        loaded.loadRecords(path("u9.dlz"));
        QVERIFY(xmlOfAll(loaded.records()) == xmlOfAll(recorder().records()));
    }

    void cancelledLoadChangesNothing()
    {
        record(4);
        recorder().saveRecords(path("cancel.dlz"));
        record(2, 20);
        // Holds pointers, so the comparison at the end demands the very same records in the same
        // order, not just equal ones.
        const std::vector<FrameRecordPtr> before = recorder().records();
        QSignalSpy added(&recorder(), &FrameRecorder::recordAdded);
        QSignalSpy cleared(&recorder(), &FrameRecorder::cleared);
        for (const auto mode :
             {FrameRecorder::LoadMode::Append, FrameRecorder::LoadMode::Replace}) {
            // Starts again for each mode. The callback answers true only on its third call, so the
            // load has to stop at the first true. In Replace mode this also shows that the old
            // records are not cleared before everything is read.
            int asked = 0;
            QStringList labels;
            QVERIFY(!recorder().loadRecords(
                path("cancel.dlz"), [&](int, const QString& label) { labels << label; }, mode,
                [&asked] { return ++asked == 3; }));
            // Two records were read when the third was asked about.
            QCOMPARE(labels.last(), QStringLiteral("Loading record 1..."));
        }
        QVERIFY(recorder().records() == before);
        QCOMPARE(added.count(), 0);
        QCOMPARE(cleared.count(), 0);
    }

    // Saves killed half-way leave the old file whole; the next save removes what they left, so
    // that after it only the file itself is there.
    void killedSavesLeaveNothingOnceASaveCompletes()
    {
        QDir(m_dir.path()).mkdir("killed");
        const QString target = path("killed/r.dlz");
        record(1);
        recorder().saveRecords(target);
        const QByteArray before = contents(target);
        // Six records are held now while the file has one, so a save that touched the file would
        // change its bytes.
        record(5, 30);
        const std::vector<FrameRecordPtr> records = recorder().records();
        for (int kill = 0; kill < 3; ++kill) {
            // The save runs in a child process because SIGKILL ends it on the spot, with no
            // destructor or handler to tidy up.
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                RecordFile::save(target, records, [](int value, const QString&) {
                    if (value >= 500) {
                        ::raise(SIGKILL);
                    }
                });
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            QCOMPARE(contents(target), before);
            // The old file and one leftover. The number stays 2 after the second and third kill,
            // so leftovers do not pile up. Hidden files are listed too, or a leftover with a
            // dotted name would be missed.
            QCOMPARE(QDir(path("killed")).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        recorder().saveRecords(target);
        QCOMPARE(QDir(path("killed")).entryList(QDir::Files | QDir::Hidden), QStringList{"r.dlz"});
        FrameRecorder loaded(*m_client, DolvaneConfig::singleton());
        loaded.loadRecords(target);
        QCOMPARE(loaded.recordCount(), 6);
    }

    void saveOverExistingFileLeavesTheNewArchive()
    {
        QDir(m_dir.path()).mkdir("over");
        // The save must not need to read what it replaces.
        writeFile(path("over/old.dlz"), "not an archive at all");
        record(2);
        recorder().saveRecords(path("over/old.dlz"));
        FrameRecorder loaded(*m_client, DolvaneConfig::singleton());
        loaded.loadRecords(path("over/old.dlz"));
        QCOMPARE(loaded.recordCount(), 2);
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(path("over")).entryList(QDir::Files), QStringList{"old.dlz"});
    }

    void failedSaveKeepsTheOldFile()
    {
        QDir(m_dir.path()).mkdir("ro");
        const QString target = path("ro/r.dlz");
        record(1);
        recorder().saveRecords(target);
        const QByteArray before = contents(target);
        record(2, 10);
        // Without write permission on the folder no file can be created or renamed in it. The
        // record file itself stays writable, so a save that wrote straight into it would succeed
        // and fail this test.
        QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            dolvane::test::WithoutPermissionOverride asUser;
            try {
                recorder().saveRecords(target);
                QFAIL("no exception");
            } catch (const FrameRecorderException& e) {
                QVERIFY2(e.message().startsWith("Error on writing archive container: "),
                         qPrintable(e.message()));
            }
        }
        // Given back so that the temporary folder can be removed with its content.
        QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QCOMPARE(contents(target), before);
    }

    void badArchiveChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        // Only the beginning of the message is compared, so rows may leave out the details that
        // follow the colon.
        QTest::addColumn<QString>("message");

        const FrameRecordData good = recordData(4, {{100, 100}});
        {
            // Data functions run before init(), when the members hold no client or recorder, so
            // this one needs its own pair.
            quorva::com::client::Client client;
            FrameRecorder source(client, DolvaneConfig::singleton());
            source.start();
            streamFrame(client, good);
            streamFrame(client, recordData(5, {{9000, 100}}));
            source.saveRecords(path("valid.dlz"));
        }
        const QByteArray valid = contents(path("valid.dlz"));

        // A zip archive keeps its directory at the end, so cutting off the second half loses it.
        writeFile(path("truncated.dlz"), valid.left(valid.size() / 2));
        QTest::newRow("truncated")
            << path("truncated.dlz") << "Error on opening archive container:\n";
        writeFile(path("garbage.dlz"), QByteArray(4000, 'x'));
        QTest::newRow("garbage") << path("garbage.dlz") << "Error on opening archive container:\n";
        QTest::newRow("missing file")
            << path("none.dlz") << "Error on opening archive container:\n";

        writeArchive(path("nonames.dlz"), entriesOf("1", good));
        QTest::newRow("no names") << path("nonames.dlz")
                                  << "Error on extracting record names list: ";

        // One byte more than the limit.
        writeArchive(path("bignames.dlz"),
                     {{"names", std::string(RecordFile::MaxNamesBytes + 1, '1')}});
        QTest::newRow("oversized names")
            << path("bignames.dlz") << "Error on extracting record names list: ";

        // Takes the entries by value, so the names entry is added to a copy and the caller's list
        // stays as it was.
        auto withNames = [&](const QString& name, const std::vector<std::string>& ids,
                             std::vector<std::pair<std::string, std::string>> entries) {
            entries.emplace_back("names", names(ids));
            writeArchive(path(name), entries);
            return path(name);
        };
        // The entries really exist under this id, so the load can fail only on the id itself, not
        // on an entry it cannot find.
        QTest::newRow("path in id") << withNames("path.dlz", {"../x"}, entriesOf("../x", good))
                                    << "Error on extracting record names list: ";
        auto twice = entriesOf("7", good);
        QTest::newRow("id twice") << withNames("twice.dlz", {"7", "7"}, twice)
                                  << "Error on extracting record names list: ";

        // The second record lacks its matchings: the first must not be kept either.
        auto missing = entriesOf("1", good);
        for (auto& entry : entriesOf("2", good)) {
            if (entry.first != "2.m") {
                missing.push_back(entry);
            }
        }
        QTest::newRow("missing entry")
            << withNames("missing.dlz", {"1", "2"}, missing) << "Error on extracting 'Matchings': ";

        auto notXml = entriesOf("1", good);
        notXml[0].second = "<Data><Frame>";
        QTest::newRow("frame not xml")
            << withNames("notxml.dlz", {"1"}, notXml) << "Error on deserializing 'Frame': ";

        auto emptied = entriesOf("1", good);
        // The list names no record while the four entries of one are there, five with the list
        // itself. Accepting it would pass off an archive with records as an empty one.
        emptied.emplace_back("names", std::string(1, '\0'));
        writeArchive(path("emptied.dlz"), emptied);
        QTest::newRow("emptied names list")
            << path("emptied.dlz")
            << "Error on extracting record names list: It names 0 records, but the archive "
               "holds 5 entries.";

        auto huge = entriesOf("1", good);
        const std::size_t x = huge[0].second.find("<x>");
        QVERIFY(x != std::string::npos);
        // x + 3 skips the tag "<x>", so only the number is replaced. 1e39 is well formed but above
        // the largest float, about 3.4e38.
        huge[0].second.replace(x + 3, huge[0].second.find("</x>", x) - x - 3, "1e39");
        QTest::newRow("number out of range") << withNames("huge.dlz", {"1"}, huge)
                                             << "Error on deserializing 'Frame': Invalid number";

        auto nested = entriesOf("1", good);
        std::string& frame = nested[0].second;
        // 6 is the length of "<Data>". With the second closing tag the text stays well-formed XML,
        // so it is the structure that has to be refused.
        frame.insert(frame.find("<Data>") + 6, "<Data>");
        frame.insert(frame.rfind("</Data>"), "</Data>");
        QTest::newRow("root inside the root")
            << withNames("nested.dlz", {"1"}, nested)
            << "Error on deserializing 'Frame': Invalid element. Expected: <Frame> Found: <Data>.";

        // One bit of a stored frame entry's bytes flipped: its checksum no longer holds.
        auto flipped = entriesOf("1", good);
        flipped.emplace_back("names", names({"1"}));
        // Stored without compression, so the tag can be found in the file's bytes and the flipped
        // bit lands in the text itself.
        writeArchive(path("flipped.dlz"), flipped, kelm::zip::Zip::Compression::Store);
        QByteArray bytes = contents(path("flipped.dlz"));
        const qsizetype objects = bytes.indexOf("<ObjectCount>");
        QVERIFY(objects > 0);
        // The tag has 13 characters, so offset 14 is the second one after it. With an object count
        // of 1 that is the '<' of the closing tag, 0x3C, which becomes '8', 0x38.
        bytes[objects + 14] = static_cast<char>(bytes[objects + 14] ^ 0x04);
        writeFile(path("flipped.dlz"), bytes);
        QTest::newRow("flipped bit in a frame entry")
            << path("flipped.dlz") << "Error on extracting 'Frame': ";

        // An image whose Size does not match its shape.
        auto badImage = entriesOf("1", good);
        std::string& image = badImage[2].second;
        const std::string size = "<Size>144</Size>";
        const auto at = image.find(size);
        QVERIFY(at != std::string::npos);
        // Only the stated size changes; the shape still asks for 8 * 6 * 3 = 144 bytes.
        image.replace(at, size.size(), "<Size>143</Size>");
        QTest::newRow("image size") << withNames("image.dlz", {"1"}, badImage)
                                    << "Error on deserializing original camera image: ";
    }

    void badArchiveChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // The recorder must hold something, or a wrongly cleared list would go unnoticed.
        record(2, 50);
        const std::vector<FrameRecordPtr> before = recorder().records();
        QSignalSpy added(&recorder(), &FrameRecorder::recordAdded);
        QSignalSpy cleared(&recorder(), &FrameRecorder::cleared);
        // Appending must not keep records read before the error, and replacing must not clear the
        // list before the whole archive has proved readable.
        for (const auto mode :
             {FrameRecorder::LoadMode::Append, FrameRecorder::LoadMode::Replace}) {
            try {
                recorder().loadRecords(file, {}, mode);
                QFAIL("no exception");
            } catch (const FrameRecorderException& e) {
                QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            }
        }
        QVERIFY(recorder().records() == before);
        QCOMPARE(added.count(), 0);
        QCOMPARE(cleared.count(), 0);
    }

    // The fuzzer's seeds are archives the reader accepts, so fuzzing starts past the archive
    // and the names list.
    void fuzzerSeedsLoad_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("records");
        QTest::newRow("empty") << "empty" << 0;
        QTest::newRow("one record") << "one_record" << 1;
        QTest::newRow("two records stored") << "two_records_stored" << 2;
    }

    void fuzzerSeedsLoad()
    {
        QFETCH(QString, seed);
        QFETCH(int, records);
        // The macro must expand to a string literal, since it is joined with "/" at compile time.
        recorder().loadRecords(QStringLiteral(QUORVA_RECORD_FILE_CORPUS "/") + seed);
        QCOMPARE(recorder().recordCount(), records);
    }

    void replacingLoadClearsFirst()
    {
        record(3);
        recorder().saveRecords(path("three.dlz"));
        record(2, 20);
        QCOMPARE(recorder().recordCount(), 5);
        QSignalSpy cleared(&recorder(), &FrameRecorder::cleared);
        recorder().loadRecords(path("three.dlz"), {}, FrameRecorder::LoadMode::Replace);
        // Five records are replaced by three with a single cleared signal.
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(recorder().recordCount(), 3);
    }

    void showingARecordHandsItToTheClient()
    {
        record(3);
        QSignalSpy selected(&recorder(), &FrameRecorder::selectedRecord);
        // With three records the valid indexes are 0 to 2. The values just outside are ignored
        // without a signal.
        recorder().selectRecord(-1);
        recorder().selectRecord(3);
        QCOMPARE(selected.count(), 0);
        recorder().selectRecord(1);
        QCOMPARE(selected.count(), 1);
        // This copy keeps the record alive past the clear() below, so that showing a record the
        // recorder has dropped can be tried.
        const FrameRecordPtr record = recorder().records()[1];
        QCOMPARE(recorder().selected(), record);
        QCOMPARE(m_client->showingRecordedFrame.load(), 1);
        const auto data = m_client->frameData();
        QCOMPARE(xmlOf(data.frame, data.matchings, data.originalImage, data.binarizedImage),
                 xmlOf(*record));
        // A record no longer held is not shown.
        recorder().clear();
        recorder().showRecord(record);
        QCOMPARE(selected.count(), 1);
    }

    // While recording, a shown record arrives like a live frame and is recorded again unless it
    // lies where the last record lies; no recorder lock is held while the client notifies.
    void showingWhileRecordingRecordsAgain()
    {
        record(3);
        recorder().start();
        // Record 0 lies 300 and 1800 away from the last one, seed 2: (90000 + 3240000) >> 14 is
        // 203, so it is recorded as a fourth.
        recorder().selectRecord(0);
        QCOMPARE(recorder().recordCount(), 4);
        // Index 3 is the copy just made and thus the last record itself, so showing it adds
        // nothing.
        recorder().selectRecord(3);
        QCOMPARE(recorder().recordCount(), 4);
        recorder().stop();
    }
};

DOLVANE_TEST_MAIN(FrameRecorderTest)
#include "FrameRecorderTest.moc"
