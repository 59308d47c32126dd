// Test project files: what a save writes and a load reads back, how damaged or hostile archives
// are refused without touching the open project, and that a failed save keeps the old file.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kelm_qt/StringCipher.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "tests/testtool/ReadOnlyFolder.h"
#include "tests/testtool/RecordingPrompter.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"
#include "testtool/project/ProjectReader.h"

using quorva::image::Image;
using tirsel::project::Project;
using tirsel::project::ProjectException;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;
using tirsel::util::SignalManager;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Fills the buffer with a pattern that depends on byte position and seed, so a shifted, swapped or
// mixed-up image shows as a byte difference. With seed 7, byte 2 becomes 2 * 37 + 7 * 11 = 151.
// Since 37 is odd, no value repeats within 256 consecutive bytes. A kind other than 0 or 1 gives
// the HSV layout.
std::shared_ptr<Image> patternImage(int kind, int seed)
{
    // Grey, interleaved RGB and planar HSV, the three layouts a record can hold.
    std::shared_ptr<Image> image;
    if (kind == 0) {
        image = std::make_shared<Image>(5, 4, 1);
    } else if (kind == 1) {
        image = std::make_shared<Image>(5, 4, 3, Image::FormatInterleaved, Image::ColourSpaceRgb);
    } else {
        image = std::make_shared<Image>(5, 4, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
    }
    // The loop runs over sizeInBytes() and not over width times height, so one formula serves the
    // one-channel and both three-channel layouts.
    for (int i = 0; i < image->sizeInBytes(); ++i) {
        image->data()[i] = static_cast<std::uint8_t>((i * 37 + seed * 11) % 256);
    }
    return image;
}

// Gives a record all three parts of an outcome: frame, matchings and image. Here `kind` is Result
// or Reference, not the layout number that patternImage() takes. Numbers derive from `seed`, so a
// test can work out what to expect: seed 60 gives an ElapsedTime of 77 + 60 = 137.
void giveOutcome(TestRecord& record, int kind, int seed)
{
    auto frame = std::make_shared<quorva::analysis::Frame>();
    frame->ElapsedTime1stRun = 1000 + seed;
    frame->ObjectCount = 1;
    frame->Objects[0].ID = seed;
    auto matchings = std::make_shared<quorva::database::Matchings>();
    matchings->count = 1;
    matchings->ElapsedTime = 77 + seed;
    // The template number wraps at 30, so seed 103 gives 13. Two outcomes can therefore share a
    // template number, and ElapsedTime and the object ID are what tell them apart.
    matchings->Matching[0].TemplateID = static_cast<std::int16_t>(seed % 30);
    // Q21 millimetres; the file's six decimals hold multiples of 1/64 mm exactly.
    matchings->Matching[0].PositionX = seed * (1 << 15);
    record.setAnalysisData(kind, matchings, frame);
    // Layout 1 is interleaved RGB, which a save and load return bit for bit, so outcome images can
    // be compared exactly. Adding `kind` to the seed makes the result and reference images differ
    // even for equal seeds.
    record.setImageData(kind, patternImage(1, seed + kind));
}

// Copies the whole buffer, so comparing two of these vectors also compares the buffer sizes.
// Channels, format and colour space are not part of it; callers check those on the image itself.
std::vector<int> pixels(const Image& image)
{
    return std::vector<int>(image.data(), image.data() + image.sizeInBytes());
}

// Returns name and content pairs in the order the archive lists them. Tests depend on that order:
// they take front() to be config.xml and compare name lists. The content is copied with its
// explicit length, so zero bytes inside a PNG survive.
Entries readEntries(const QString& path)
{
    kelm::zip::Unzip unzip(QFile::encodeName(path).toStdString());
    Entries entries;
    for (const std::string& name : unzip.entryNames()) {
        const auto bytes = unzip.extract(name, 1u << 30);
        entries.emplace_back(name, std::string(bytes.constData(), bytes.size()));
    }
    return entries;
}

// Writes the entries in the given order, the counterpart of readEntries(). The bytes are handed
// over as raw pointers into `entries`, which the caller keeps alive and unchanged until close()
// has run.
void writeEntries(const QString& path, const Entries& entries)
{
    kelm::zip::Zip zip(QFile::encodeName(path).toStdString());
    for (const auto& [name, bytes] : entries) {
        zip.add(name, kelm::core::memory::ByteArrayConst::fromRawData(bytes.data(), bytes.size()));
    }
    zip.close();
}

// Returns a reference into the vector, so a test can overwrite an entry in place. Adding or
// erasing entries can invalidate that reference, so it must not be used after such a change. An
// unknown name throws, which stops a test from damaging nothing.
std::string& entry(Entries& entries, const std::string& name)
{
    for (auto& [entryName, bytes] : entries) {
        if (entryName == name) {
            return bytes;
        }
    }
    throw std::runtime_error("no entry " + name);
}

// Changes the first occurrence only. An absent pattern throws; otherwise the archive would stay
// intact and the test would report a missing refusal, not a pattern that no longer matches the
// written document.
void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("not found: " + from);
    }
    text.replace(at, from.size(), to);
}

// Encodes in memory through a QBuffer that writes straight into `bytes`, so an image can be put
// into an archive entry without a file on disk.
std::string png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// What must not change when a load is refused.
struct Snapshot {
    QString name;
    QString file;
    QString cameraName;
    int records = 0;
    std::int32_t shutter = 0;
    // prepareOpenProject() sets this flag before the snapshot is taken, so a refused load that
    // cleared it would be noticed.
    bool modified = false;

    static Snapshot of(Project& project)
    {
        // The values must follow the order of the fields. The first three are all QString, so
        // swapping two of them would still compile.
        return {project.name,
                project.fileInfo().absoluteFilePath(),
                project.cameraSettings.name,
                project.testRecordCount(),
                project.client.cameraConfig().ShutterTime,
                project.isModified()};
    }
    bool operator==(const Snapshot&) const = default;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once per row
// of its _data partner. Each test builds its own Project objects; the tests share only the
// temporary folder, the counter and the seed image, so none needs the outcome of another.
class ProjectFileTest : public QObject {
    Q_OBJECT

private:
    // Removed with its content when the test object is destroyed. A forked child must therefore
    // not run this destructor, or it would delete the folder under the parent.
    QTemporaryDir m_dir;
    // Not reset between tests or data rows, which keeps the folder numbers unique for the whole
    // run.
    int m_counter = 0;

    // Creates a new numbered folder per call and returns a path in it without creating the file:
    // the first call gives <m_dir>/1/project.kzr. As no other test writes there, a test can list
    // the folder and take every extra file for something a save left behind.
    QString freshPath(const QString& name = QStringLiteral("project.kzr"))
    {
        const QString folder = m_dir.filePath(QString::number(++m_counter));
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }

    // Appends a record through the project's own operation, then gives it the identifier, source
    // path and image of the case.
    TestRecord* addRecord(Project& project, std::uint32_t id, const QString& source,
                          std::shared_ptr<Image> image)
    {
        // addTestRecordFromFile() needs an image file it can read, so one 2 x 2 PNG is written on
        // first use and shared by later calls. Its pixels do not matter, as the image is replaced
        // below.
        const QString seed = m_dir.filePath(QStringLiteral("seed.png"));
        if (!QFile::exists(seed)) {
            QImage(2, 2, QImage::Format_RGB32).save(seed, "PNG");
        }
        TestRecord* record = project.addTestRecordFromFile(seed);
        record->id = id;
        record->setSourceFile(source);
        // The record was named when it was added from the seed file. A temporary record built from
        // `source` supplies the name that belongs to that path, for example r7 for /x/r7.png.
        record->setName(TestRecord(id, source, nullptr).name());
        record->setImage(std::move(image));
        return record;
    }

    // A project of `count` records over all three image layouts, every second one with a
    // result, every third with a reference.
    void fill(Project& project, int count)
    {
        project.name = QStringLiteral("Round trip");
        project.cameraSettings.name = QStringLiteral("Camera 1");
        project.cameraSettings.address = QStringLiteral("10.0.0.9");
        project.cameraSettings.login = QStringLiteral("admin");
        project.cameraSettings.password = QStringLiteral("pa55-w0rd");
        // The configuration is read, changed and set as a whole, so only the shutter time differs
        // from what the client had.
        quorva::camera::CameraConfig camera = project.client.cameraConfig();
        camera.ShutterTime = 4321;
        project.client.setCameraConfig(camera);
        for (int i = 0; i < count; ++i) {
            // Identifiers step by 7 from 1000, so they cannot be mistaken for list positions. With
            // count 4 the records are 1000 (grey, result and reference), 1007 (RGB, neither), 1014
            // (HSV, result) and 1021 (grey, reference).
            TestRecord* record =
                addRecord(project, static_cast<std::uint32_t>(1000 + i * 7),
                          QStringLiteral("/data/img_%1.png").arg(i), patternImage(i % 3, i));
            if (i % 2 == 0) {
                giveOutcome(*record, Result, i);
            }
            if (i % 3 == 0) {
                // The offset of 100 separates the reference from the result of the same record:
                // for i = 0 the object IDs are 100 and 0, so a reader that mixed up the two would
                // be caught.
                giveOutcome(*record, Reference, i + 100);
            }
        }
    }

    // A saved project of two records (ids 7 and 8, named r7 and r8) to take apart.
    Entries savedEntries()
    {
        // The project lives only inside this function, so what tests take apart is purely what the
        // file holds. The result has five entries: config.xml, then img and refImg for 7 and for
        // 8. The identifier is also the seed, so the object ID in record 8 is 8 as well.
        Project project;
        for (std::uint32_t id : {7u, 8u}) {
            TestRecord* record = addRecord(project, id, QStringLiteral("/x/r%1.png").arg(id),
                                           patternImage(1, int(id)));
            giveOutcome(*record, Reference, int(id));
        }
        const QString path = freshPath();
        project.save(QFileInfo(path));
        return readEntries(path);
    }

    // A project with content of its own, loaded from a file, to compare after a refused load.
    void prepareOpenProject(Project& project)
    {
        // Saving and loading first gives the project a file path and records that come from a
        // file. The name and the flag must be changed after the load, because a load clears the
        // modified state and would bring back the saved name.
        fill(project, 2);
        const QString path = freshPath(QStringLiteral("open.kzr"));
        project.save(QFileInfo(path));
        project.load(QFileInfo(path));
        project.name = QStringLiteral("Edited since");
        project.setModified(true);
    }

private slots:
    void initTestCase()
    {
        // Test mode points the writable locations of QStandardPaths at separate test folders,
        // which keeps the user's own settings and data out of the run. It has to be on before the
        // first project is made.
        QStandardPaths::setTestModeEnabled(true);
        // A failure in initTestCase() makes Qt Test skip the remaining tests, so none of them runs
        // without a working folder.
        QVERIFY(m_dir.isValid());
    }

    void roundTrip_data()
    {
        // Seven records are enough for each combination fill() can produce: layouts and references
        // repeat every 3 records and results every 2, so indexes 0 to 5 cover them all and index 6
        // starts over.
        QTest::addColumn<int>("count");
        QTest::newRow("no records") << 0;
        QTest::newRow("one record") << 1;
        QTest::newRow("many records") << 7;
    }

    void roundTrip()
    {
        QFETCH(int, count);
        // Warnings raised during the test are collected in prompter->boxes, where the end of the
        // test can check that there were none.
        tirsel::test::PrompterScope prompter;
        const QString path = freshPath();
        Project saved;
        fill(saved, count);
        saved.save(QFileInfo(path));
        QVERIFY(!saved.isModified());
        QCOMPARE(saved.fileInfo().absoluteFilePath(), path);

        Project loaded;
        // The spy is attached before the load and expects exactly one signal, also for an empty
        // project: the list is announced once as a whole, not once per record.
        QSignalSpy rebuilt(&loaded, &Project::testRecordsRebuilt);
        loaded.load(QFileInfo(path));
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(!loaded.isModified());
        QCOMPARE(loaded.fileInfo().absoluteFilePath(), path);
        QCOMPARE(loaded.name, saved.name);
        QCOMPARE(loaded.cameraSettings.name, saved.cameraSettings.name);
        QCOMPARE(loaded.cameraSettings.address, saved.cameraSettings.address);
        QCOMPARE(loaded.cameraSettings.login, saved.cameraSettings.login);
        QCOMPARE(loaded.cameraSettings.password, saved.cameraSettings.password);
        QCOMPARE(loaded.client.cameraConfig().ShutterTime, 4321);
        // This has to come before the loop. A failed QCOMPARE returns from the test, so the
        // indexing below cannot run past a list that is too short.
        QCOMPARE(loaded.testRecordCount(), count);
        const auto savedRecords = saved.testRecords();
        const auto loadedRecords = loaded.testRecords();
        for (int i = 0; i < count; ++i) {
            const TestRecord& a = *savedRecords[i];
            const TestRecord& b = *loadedRecords[i];
            QCOMPARE(b.id, a.id);
            QCOMPARE(b.name(), a.name());
            QCOMPARE(b.sourceFile(), a.sourceFile());
            QVERIFY(b.image());
            QCOMPARE(b.image()->width(), a.image()->width());
            // Grey stays grey; RGB comes back bit for bit; HSV comes back as RGB.
            if (i % 3 == 0) {
                QCOMPARE(b.image()->channels(), 1);
                QCOMPARE(pixels(*b.image()), pixels(*a.image()));
            } else {
                QCOMPARE(b.image()->channels(), 3);
                QCOMPARE(b.image()->format(), Image::FormatInterleaved);
                QCOMPARE(b.image()->colourSpace(), Image::ColourSpaceRgb);
                // HSV pixels were converted to RGB by the save, so their bytes cannot equal the
                // original ones; for those records only the size and the layout are checked.
                if (i % 3 == 1) {
                    QCOMPARE(pixels(*b.image()), pixels(*a.image()));
                }
            }
            for (int kind : {int(Result), int(Reference)}) {
                QCOMPARE(b.hasData(kind), a.hasData(kind));
                // Records without this kind of data stop here, since the accessors below are
                // dereferenced without a null check.
                if (a.hasData(kind)) {
                    QCOMPARE(b.dataFrame(kind)->ElapsedTime1stRun,
                             a.dataFrame(kind)->ElapsedTime1stRun);
                    QCOMPARE(b.dataFrame(kind)->Objects[0].ID, a.dataFrame(kind)->Objects[0].ID);
                    QCOMPARE(b.dataMatchings(kind)->count, 1);
                    // The exact comparison includes PositionX, which works because the value
                    // survives being written as a decimal. Seed 7 gives 7 * 32768 = 229376, which
                    // is 7/64 = 0.109375 mm and fits into six decimals.
                    QCOMPARE(b.dataMatchings(kind)->Matching[0],
                             a.dataMatchings(kind)->Matching[0]);
                    QCOMPARE(pixels(*b.dataImage(kind)), pixels(*a.dataImage(kind)));
                }
            }
        }
        QVERIFY(prompter->boxes.empty());
    }

    void independentZipReaderSeesEntriesInOrderAndNoPassword()
    {
        const QString path = freshPath();
        Project project;
        fill(project, 4);
        project.save(QFileInfo(path));

        // Python's zipfile, so the archive is checked by a reader that is not ours.
        const QString script = QStringLiteral(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "print('\\n'.join(z.namelist()))\n"
            "data = b''.join(z.read(n) for n in z.namelist())\n"
            "print('PASSWORD-FOUND' if b'pa55-w0rd' in data else 'no-password')\n"
            "print('COUNT' if b'<TestRecordsCount>4</TestRecordsCount>' in z.read('config.xml') "
            "else 'no-count')\n");
        // The script looks for the password in the unpacked entries. A search through the raw file
        // could miss it, because compressed data does not contain the plain text.
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        // Also false when python3 cannot be started. A failed assertion inside the script ends
        // Python with a non-zero exit code, which the next check catches.
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Records 1000 (result, reference), 1007, 1014 (result), 1021 (reference).
        const QStringList expected = {QStringLiteral("config.xml"),
                                      QStringLiteral("img/1000.png"),
                                      QStringLiteral("refImg/1000.png"),
                                      QStringLiteral("resImg/1000.png"),
                                      QStringLiteral("img/1007.png"),
                                      QStringLiteral("img/1014.png"),
                                      QStringLiteral("resImg/1014.png"),
                                      QStringLiteral("img/1021.png"),
                                      QStringLiteral("refImg/1021.png"),
                                      QStringLiteral("no-password"),
                                      QStringLiteral("COUNT")};
        // Comparing whole lists fixes the order as well as the content: config.xml comes first,
        // then for each record its image, reference image and result image. An additional entry
        // fails the test too.
        QCOMPARE(lines, expected);
    }

    // config.xml is the document as printed in memory: a tab per level.
    void configDocumentIsIndentedByTabs()
    {
        const QString path = freshPath();
        Project project;
        fill(project, 2);
        project.save(QFileInfo(path));
        const Entries entries = readEntries(path);
        const std::string& config = entries.front().second;
        QCOMPARE(entries.front().first, std::string("config.xml"));
        // rfind() with position 0 can match only at the very start, so this is a test for a prefix
        // and does not search the rest of the document.
        QVERIFY(config.rfind("<?xml version=\"1.0\" ?>\n<Data>\n\t<TirselProject>\n"
                             "\t\t<Name>Round trip</Name>\n\t\t<CameraSettings>\n"
                             "\t\t\t<Name>Camera 1</Name>\n",
                             0) == 0);
        QVERIFY(config.find("\n\t\t\t\t<Frame>\n\t\t\t\t\t<ElapsedTime1stRun>") !=
                std::string::npos);
        // No line may start with a space, so the indentation cannot mix spaces with tabs.
        QVERIFY(config.find("\n ") == std::string::npos);
        QCOMPARE(config.back(), '\n');
    }

    void refusedArchivesLeaveTheOpenProject_data()
    {
        // `damage` selects the branch in the test that spoils the archive, and `message` is the
        // start of the expected error text. Rows that end in a colon and a space leave the detail
        // after it open; the rows for the entry limit and the duplicate identifier spell it out.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip")
            << QStringLiteral("text") << QStringLiteral("The ZIP container could not be opened:\n");
        QTest::newRow("missing file") << QStringLiteral("absent")
                                      << QStringLiteral("The ZIP container could not be opened:\n");
        QTest::newRow("more entries than a project has")
            << QStringLiteral("entries")
            << QStringLiteral("The ZIP container could not be opened:\nIt holds more than 196609 "
                              "entries.");
        QTest::newRow("no config.xml")
            << QStringLiteral("no config")
            << QStringLiteral("The opened file contains no valid Tirsel project.");
        QTest::newRow("not XML") << QStringLiteral("not xml")
                                 << QStringLiteral("Error loading XML document: ");
        QTest::newRow("camera settings missing")
            << QStringLiteral("no camera") << QStringLiteral("Error loading XML document: ");
        QTest::newRow("negative record count")
            << QStringLiteral("count -1") << QStringLiteral("Error loading XML document: ");
        QTest::newRow("huge record count")
            << QStringLiteral("count huge") << QStringLiteral("Error loading XML document: ");
        QTest::newRow("fewer records than counted")
            << QStringLiteral("count 3") << QStringLiteral("Error loading XML document: ");
        QTest::newRow("duplicate identifier")
            << QStringLiteral("duplicate")
            << QStringLiteral("Error loading XML document: Test record ID 7 is used twice.");
        QTest::newRow("unreadable number")
            << QStringLiteral("bad id") << QStringLiteral("Error loading XML document: ");
        QTest::newRow("unknown comparator")
            << QStringLiteral("bad client") << QStringLiteral("Error loading XML document: ");
    }

    void refusedArchivesLeaveTheOpenProject()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        tirsel::test::PrompterScope prompter;
        Project project;
        prepareOpenProject(project);
        const Snapshot before = Snapshot::of(project);
        // The address is kept in addition to the snapshot. A load that replaced the records with
        // equal ones would pass the snapshot comparison but not this one.
        const TestRecord* firstRecord = project.testRecords().front();

        Entries entries = savedEntries();
        // Valid only while no entry is added or removed. The branches that change the list do not
        // touch `config` afterwards.
        std::string& config = entry(entries, "config.xml");
        const QString path = freshPath(QStringLiteral("damaged.kzr"));
        if (damage == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no zip archive");
        } else if (damage != QLatin1String("absent")) {
            if (damage == QLatin1String("entries")) {
                // The archive already holds five entries, so adding MaxEntries more puts it over
                // the limit by five. The names e0, e1 and so on are distinct, so the count is the
                // only thing wrong.
                for (int i = 0; i < tirsel::project::ProjectReader::MaxEntries; ++i) {
                    std::string name = std::to_string(i);
                    name.insert(name.begin(), 'e');
                    entries.emplace_back(std::move(name), std::string());
                }
            } else if (damage == QLatin1String("no config")) {
                // The first entry is config.xml, as a save writes it before the images.
                entries.erase(entries.begin());
            } else if (damage == QLatin1String("not xml")) {
                config = "<Data><TirselProject>";
            } else if (damage == QLatin1String("no camera")) {
                // Both tags are renamed so that the document stays well-formed. The load then has
                // to fail because the element is absent and not because of a syntax error.
                replaceOnce(config, "<CameraSettings>", "<CameraSetting>");
                replaceOnce(config, "</CameraSettings>", "</CameraSetting>");
            } else if (damage == QLatin1String("count -1")) {
                replaceOnce(config, "<TestRecordsCount>2<", "<TestRecordsCount>-1<");
            } else if (damage == QLatin1String("count huge")) {
                // Two billion still fits into a signed 32-bit integer, whose largest value is
                // 2147483647. The number itself is readable, so the count has to be refused for
                // its size.
                replaceOnce(config, "<TestRecordsCount>2<", "<TestRecordsCount>2000000000<");
            } else if (damage == QLatin1String("count 3")) {
                replaceOnce(config, "<TestRecordsCount>2<", "<TestRecordsCount>3<");
            } else if (damage == QLatin1String("duplicate")) {
                // The first match has to be the identifier of the record itself, because the
                // object in its reference frame also has ID 8.
                replaceOnce(config, "<ID>8</ID>", "<ID>7</ID>");
            } else if (damage == QLatin1String("bad id")) {
                replaceOnce(config, "<ID>8</ID>", "<ID>eight</ID>");
            } else if (damage == QLatin1String("bad client")) {
                replaceOnce(config, "Outer and inner contours", "No such comparator");
            }
            writeEntries(path, entries);
        }

        // Both spies are attached after the open project was prepared, so they record only the
        // signals of the load that is to be refused.
        QSignalSpy rebuilt(&project, &Project::testRecordsRebuilt);
        QSignalSpy progress(&project, &Project::sendData);
        try {
            project.load(QFileInfo(path));
            // QFAIL records the failure and returns from the test; it does not throw, so the
            // handler below cannot swallow it.
            QFAIL("the archive was accepted");
        } catch (const ProjectException& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QCOMPARE(Snapshot::of(project), before);
        QCOMPARE(project.testRecords().front(), firstRecord);
        QCOMPARE(rebuilt.count(), 0);
        // A refused load must end its progress display as well, or it would stay open after the
        // error.
        QCOMPARE(progress.last().at(0).value<SignalManager::Role>(), SignalManager::HideProgress);
        // The refusal reaches the caller as an exception alone, so showing it to the user is left
        // to the caller.
        QVERIFY(prompter->boxes.empty());
    }

    void recordProblemsWarnAndTheLoadGoesOn_data()
    {
        // The two flags say which images of record r8 remain. When the entry img/8.png is absent,
        // the reference image is not loaded either, although its entry is still in the archive.
        // When the image is present but unusable, the reference image is kept.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<bool>("hasReferenceImage");
        QTest::newRow("missing image entry")
            << QStringLiteral("no img")
            << QStringLiteral("The test record 'r8' could not be loaded: ") << false << false;
        QTest::newRow("image of 40000 x 10")
            << QStringLiteral("wide")
            << QStringLiteral("The image data of test record 'r8' is corrupted: ") << false << true;
        QTest::newRow("corrupted image bytes")
            << QStringLiteral("garbage")
            << QStringLiteral("The image data of test record 'r8' is corrupted: ") << false << true;
        QTest::newRow("corrupted reference image")
            << QStringLiteral("garbage ref")
            << QStringLiteral("The image data of test record 'r8' is corrupted: ") << true << false;
    }

    void recordProblemsWarnAndTheLoadGoesOn()
    {
        QFETCH(QString, damage);
        QFETCH(QString, warning);
        QFETCH(bool, hasImage);
        QFETCH(bool, hasReferenceImage);
        tirsel::test::PrompterScope prompter;
        Entries entries = savedEntries();
        if (damage == QLatin1String("no img")) {
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [](const auto& e) { return e.first == "img/8.png"; }),
                          entries.end());
        } else if (damage == QLatin1String("wide")) {
            // This is a proper PNG, so the decoder has no syntax to complain about; the dimensions
            // of 40000 x 10 are what gets it reported as corrupted.
            entry(entries, "img/8.png") = png(QImage(40000, 10, QImage::Format_Grayscale8));
        } else if (damage == QLatin1String("garbage")) {
            // The hexadecimal escape ends before the P, which is not a hexadecimal digit, so the
            // text starts with the byte 0x89 followed by PNG.
            entry(entries, "img/8.png") = "\x89PNG not really";
        } else {
            entry(entries, "refImg/8.png") = "GIF89a broken";
        }
        const QString path = freshPath();
        writeEntries(path, entries);

        Project project;
        project.load(QFileInfo(path));
        // The number of boxes is checked first, because front() on an empty list would be
        // undefined.
        QCOMPARE(prompter->boxes.size(), std::size_t(1));
        QCOMPARE(prompter->boxes.front().title, QStringLiteral("Warning - Opening project"));
        // The leading line break shows that the warning starts a line of its own inside the box
        // and does not open the text.
        QVERIFY2(prompter->boxes.front().text.contains(QLatin1Char('\n') + warning),
                 qPrintable(prompter->boxes.front().text));
        QCOMPARE(project.testRecordCount(), 2);
        const TestRecord* damaged = project.testRecords().at(1);
        QCOMPARE(damaged->name(), QStringLiteral("r8"));
        QCOMPARE(bool(damaged->image()), hasImage);
        QCOMPARE(bool(damaged->dataImage(Reference)), hasReferenceImage);
        // Its XML data is kept in every case.
        QVERIFY(damaged->dataFrame(Reference));
        // The neighbour r7 keeps its complete reference, so trouble in one record does not spread
        // to another.
        QVERIFY(project.testRecords().at(0)->hasData(Reference));
        // The project no longer holds what its file does.
        QVERIFY(project.isModified());
    }

    // One damaged frame, matchings, tag and image each cost only that part: the project opens
    // with the rest, one warning names every record that lost something, and the project is
    // modified.
    void damagedPartsAreLeftEmptyAndListedOnce()
    {
        tirsel::test::PrompterScope prompter;
        Entries entries;
        {
            Project project;
            for (std::uint32_t id : {7u, 8u, 9u, 10u, 11u}) {
                TestRecord* record = addRecord(project, id, QStringLiteral("/x/r%1.png").arg(id),
                                               patternImage(1, int(id)));
                giveOutcome(*record, Reference, int(id));
                // The result seed is the identifier plus 50: r10 gets an elapsed time of 77 + 60
                // and r11 an object ID of 61, which the checks below expect.
                giveOutcome(*record, Result, int(id) + 50);
            }
            const QString path = freshPath();
            project.save(QFileInfo(path));
            entries = readEntries(path);
        }
        std::string& config = entry(entries, "config.xml");
        // The part of record `id` that starts at the first `from` after `after`.
        const auto damage = [&](std::uint32_t id, const std::string& after, const std::string& from,
                                const std::string& to) {
            // Three searches in a row narrow the place down: the identifier of the record, then
            // `after`, then `from`. Nothing stops them at the end of the record, so `after` and
            // `from` must both occur inside it, or a later record would be changed.
            const std::size_t record = config.find("<ID>" + std::to_string(id) + "</ID>");
            const std::size_t at = config.find(from, config.find(after, record));
            // Checked before the replacement, as an invalid position would make replace() throw.
            // In a lambda, QVERIFY returns only from the lambda: the test is marked as failed but
            // carries on.
            QVERIFY(record != std::string::npos && at != std::string::npos);
            config.replace(at, from.size(), to);
        };
        damage(7, "<Reference>", "<ObjectCount>1</ObjectCount>", "<ObjectCount>99</ObjectCount>");
        // The inserted XML comment marks a position and carries no data. The next call searches
        // from it and so reaches the rotation inside this matching, not one written earlier in the
        // result.
        damage(8, "<Result>", "<Matching>\n", "<Matching>\n<!-- rotation follows -->");
        // 1e39 is well-formed as a number but beyond the largest float, about 3.4e38, so it is
        // reported as an invalid number.
        damage(8, "<!-- rotation follows -->", "<Rotation>0.000000<", "<Rotation>1e39<");
        // The opening and closing tags are renamed in two calls. With only one changed the
        // document would no longer be well-formed, and the whole load would be refused instead of
        // one frame being lost.
        damage(10, "<Result>", "<Frame>", "<Fraoe>");
        damage(10, "<Result>", "</Frame>", "</Fraoe>");
        // Assigning to an entry does not move the elements of the vector, so `config` would stay
        // valid here.
        entry(entries, "img/9.png") = "\x89PNG damaged";
        const QString path = freshPath();
        writeEntries(path, entries);

        Project project;
        project.load(QFileInfo(path));
        QCOMPARE(project.testRecordCount(), 5);
        const auto records = project.testRecords();
        // Indexes 0 to 4 stand for r7 to r11. A bad object count costs r7 only its reference
        // frame; the matchings beside it and the whole result are kept.
        QVERIFY(!records[0]->dataFrame(Reference) && records[0]->dataMatchings(Reference));
        QVERIFY(records[0]->hasData(Result));
        QVERIFY(records[1]->dataFrame(Result) && !records[1]->dataMatchings(Result));
        QVERIFY(records[1]->hasData(Reference));
        QVERIFY(!records[2]->image() && records[2]->hasData(Reference) &&
                records[2]->hasData(Result));
        QVERIFY(!records[3]->dataFrame(Result) && records[3]->dataMatchings(Result));
        QCOMPARE(records[3]->dataMatchings(Result)->ElapsedTime, 77 + 60);
        QVERIFY(records[4]->image() && records[4]->hasData(Reference) &&
                records[4]->hasData(Result));
        QCOMPARE(records[4]->dataFrame(Result)->Objects[0].ID, 61);
        // Four records lost something, yet there is a single box: the losses are gathered and
        // shown together once the load is through.
        QCOMPARE(prompter->titles(), QStringList{QStringLiteral("Warning - Opening project")});
        const QString text = prompter->boxes.front().text;
        for (const char* lost :
             {"The reference frame of test record 'r7' could not be read: ",
              "The result matchings of test record 'r8' could not be read: Invalid number in ",
              "The image data of test record 'r9' is corrupted: ",
              "The result of test record 'r10' could not be read: The element <Fraoe> cannot be "
              "read."}) {
            QVERIFY2(text.contains(QLatin1String(lost)), qPrintable(text));
        }
        // The record r11 was left undamaged, so it must not be named in the warning.
        QVERIFY(!text.contains(QLatin1String("'r11'")));
        QVERIFY(project.isModified());
    }

    void referenceWithoutImageIsIncompleteAndNotSavedAgain()
    {
        tirsel::test::PrompterScope prompter;
        Entries entries = savedEntries();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const auto& e) { return e.first == "refImg/8.png"; }),
                      entries.end());
        const QString path = freshPath();
        writeEntries(path, entries);
        Project project;
        project.load(QFileInfo(path));
        // Unlike an absent main image, an absent reference image raises no warning.
        QVERIFY(prompter->boxes.empty());
        const TestRecord* record = project.testRecords().at(1);
        QVERIFY(record->dataFrame(Reference) && record->dataMatchings(Reference));
        // The frame and the matchings are there, but hasData() also wants the image, so the
        // reference counts as incomplete.
        QVERIFY(!record->hasData(Reference));

        // Without an argument, save() writes to the file the project was loaded from, so `path` is
        // read again below.
        project.save();
        const Entries again = readEntries(path);
        std::vector<std::string> names;
        for (const auto& e : again) {
            names.push_back(e.first);
        }
        QCOMPARE(names, (std::vector<std::string>{"config.xml", "img/7.png", "refImg/7.png",
                                                  "img/8.png"}));
        const std::string& config = again.front().second;
        // Searching from the identifier of r8 is enough, as it is the last record and no later one
        // could supply a <Reference>. The one belonging to r7 lies before that point.
        QCOMPARE(config.find("<Reference>", config.find("<ID>8</ID>")), std::string::npos);
    }

    void saveIntoReadOnlyFolderKeepsTheOldFile()
    {
        tirsel::test::PrompterScope prompter;
        const QString path = freshPath();
        Project project;
        fill(project, 2);
        project.save(QFileInfo(path));
        const Entries before = readEntries(path);

        project.name = QStringLiteral("Changed");
        project.setModified(true);
        const QString folder = QFileInfo(path).absolutePath();
        tirsel::test::ReadOnlyFolder readOnly(QFile::encodeName(folder).toStdString());
        // Where the protection does not take hold, the save would succeed and the test would prove
        // nothing, so it is skipped.
        if (!readOnly.active()) {
            QSKIP("the folder cannot be made read-only here");
        }
        // The outcome is kept in a flag and judged after release(), so a save that is wrongly
        // accepted does not end the test while the folder is still locked.
        bool refused = false;
        try {
            project.save();
        } catch (const ProjectException& e) {
            refused = true;
            QVERIFY2(
                e.message().startsWith(QStringLiteral("The ZIP container could not be created")),
                qPrintable(e.message()));
        }
        readOnly.release();
        QVERIFY(refused);
        // A failed save must leave the changes marked as unsaved, or the user could close the
        // project and lose them.
        QVERIFY(project.isModified());
        QVERIFY(readEntries(path) == before);
        // Hidden files are counted too, so a temporary file with a leading dot would show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void saveReplacesTheOldFileAndLeavesNoTemporaries()
    {
        // The name mixes a Latin-1 letter with Japanese characters, so the path has to survive
        // encoding for the file system at every step of the save.
        const QString path = freshPath(QStringLiteral(u"Pr\u00fcfung \u65e5\u672c.kzr"));
        Project project;
        fill(project, 1);
        project.save(QFileInfo(path));
        // The old file is restricted to its owner before it is replaced. The last check then shows
        // that the new file has the same restriction and not the default permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        project.name = QStringLiteral("Second");
        project.save();
        Project loaded;
        loaded.load(QFileInfo(path));
        QCOMPARE(loaded.name, QStringLiteral("Second"));
        const QString folder = QFileInfo(path).absolutePath();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
        // Qt reports the permissions of the owner and of the current user in separate bits. The
        // mask 0x0777 drops the owner bits and keeps user, group and others, so the expected value
        // is read and write for the user and nothing for the rest.
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Saves killed half-way leave the old file whole; the next save removes what they left.
    void killedSavesLeaveNothingOnceASaveCompletes()
    {
        const QString path = freshPath();
        Project project;
        fill(project, 4);
        project.save(QFileInfo(path));
        const Entries before = readEntries(path);
        // Changed before the first fork, so each child tries to write the new name. Finding the
        // old entries afterwards proves that nothing of the interrupted save reached the file.
        project.name = QStringLiteral("After the kills");
        const QString folder = QFileInfo(path).absolutePath();
        for (int kill = 0; kill < 3; ++kill) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // Connected in the child only, so the project in the parent can complete its save
                // later. The signal is raised at the first record, when the archive has been begun
                // but not finished. SIGKILL cannot be handled, so no destructor or clean-up code
                // runs.
                QObject::connect(&project, &Project::sendData,
                                 [](SignalManager::Role role, const QVariant& data) {
                                     if (role == SignalManager::SetText &&
                                         data.toString().startsWith("Adding test record")) {
                                         ::raise(SIGKILL);
                                     }
                                 });
                // If the save got through without being killed, _exit() ends the child without
                // running destructors, which would delete the shared temporary folder. The parent
                // then sees a normal exit and fails the test.
                project.save();
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // The child must have died from the signal itself; an ordinary exit would mean the
            // save was never interrupted.
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            QVERIFY(readEntries(path) == before);
            // The two files are the project and one leftover. The number stays at two after the
            // second and third kill, so leftovers do not pile up.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        project.save();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
        Project loaded;
        loaded.load(QFileInfo(path));
        QCOMPARE(loaded.name, QStringLiteral("After the kills"));
        QCOMPARE(loaded.testRecordCount(), 4);
    }

    void passwordForms_data()
    {
        // Text without the {protected} marker is taken as the password itself and causes no
        // warning. The two protected forms that cannot be opened both end in the same fallback
        // password and one warning each, and the project still opens.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("warnings");
        QTest::newRow("plain text of older files")
            << QStringLiteral("oldsecret") << QStringLiteral("oldsecret") << 0;
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("protected under another key")
            << QStringLiteral("{protected}S1EBAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
            << QStringLiteral("Mirsk") << 1;
        QTest::newRow("damaged protected form")
            << QStringLiteral("{protected}%%%") << QStringLiteral("Mirsk") << 1;
    }

    void passwordForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QFETCH(int, warnings);
        tirsel::test::PrompterScope prompter;
        Entries entries = savedEntries();
        std::string& config = entry(entries, "config.xml");
        // The tag <Password> is 10 characters long, so `open` is the first position after it. Only
        // the text between the tags is replaced.
        const std::size_t open = config.find("<Password>") + 10;
        const std::size_t close = config.find("</Password>");
        config.replace(open, close - open, stored.toStdString());
        const QString path = freshPath();
        writeEntries(path, entries);
        Project project;
        project.load(QFileInfo(path));
        QCOMPARE(project.cameraSettings.password, password);
        QCOMPARE(int(prompter->boxes.size()), warnings);
    }

    void textsAFileCannotHoldAreReported()
    {
        tirsel::test::PrompterScope prompter;
        const QString path = freshPath();
        Project project;
        fill(project, 1);
        project.name = QStringLiteral(u"M\u00fcnster");                   // Latin-1: kept
        project.cameraSettings.name = QStringLiteral(u"Kamera \u2116 1"); // not Latin-1
        project.save(QFileInfo(path));
        // The save goes through and warns, so a character the file cannot hold does not keep the
        // user from saving the rest.
        QCOMPARE(prompter->titles(), QStringList{QStringLiteral("Warning - Saving project")});
        QVERIFY(prompter->boxes.front().text.contains(QStringLiteral(u"Kamera \u2116 1")));
        // The file now holds less than the project does, so the project stays modified even though
        // the save succeeded.
        QVERIFY(project.isModified());
        Project loaded;
        loaded.load(QFileInfo(path));
        QCOMPARE(loaded.name, QStringLiteral(u"M\u00fcnster"));
        // The numero sign comes back as a single question mark, and the characters around it are
        // unchanged.
        QCOMPARE(loaded.cameraSettings.name, QStringLiteral("Kamera ? 1"));
    }

    void emptyTextsSurvive()
    {
        const QString path = freshPath();
        Project project;
        fill(project, 1);
        project.name.clear();
        project.cameraSettings.name.clear();
        project.cameraSettings.login.clear();
        // The record keeps its source path while its name is emptied. Loading must return the
        // empty name and not derive a new one such as img_0 from the path.
        project.testRecords().front()->setName(QString());
        project.save(QFileInfo(path));
        Project loaded;
        loaded.load(QFileInfo(path));
        QCOMPARE(loaded.name, QString());
        QCOMPARE(loaded.cameraSettings.name, QString());
        QCOMPARE(loaded.cameraSettings.login, QString());
        QCOMPARE(loaded.testRecords().front()->name(), QString());
        QCOMPARE(loaded.testRecords().front()->sourceFile(), QStringLiteral("/data/img_0.png"));
    }

    void progressRunsFromShowToHide()
    {
        const QString path = freshPath();
        Project project;
        fill(project, 3);
        // Attached after fill(), so the first message seen is the one that opens the progress
        // display of the save.
        QSignalSpy spy(&project, &Project::sendData);
        project.save(QFileInfo(path));
        QCOMPARE(spy.first().at(0).value<SignalManager::Role>(), SignalManager::ShowProgress);
        QCOMPARE(spy.last().at(0).value<SignalManager::Role>(), SignalManager::HideProgress);
        double added = 0;
        QStringList texts;
        for (const QList<QVariant>& message : spy) {
            const auto role = message.at(0).value<SignalManager::Role>();
            if (role == SignalManager::AddProgress) {
                // Each message carries its role first and its value second. For AddProgress the
                // value is a step to be added, not a total, so the steps are summed up.
                added += message.at(1).toDouble();
            } else if (role == SignalManager::SetText) {
                texts << message.at(1).toString();
            }
        }
        // QCOMPARE compares doubles with a small relative tolerance, so the rounding of steps
        // split among three records does not matter. The total for a save is 75; the load below
        // adds up to 85.
        QCOMPARE(added, 75.0);
        QVERIFY(texts.contains(QStringLiteral("Adding test record 'img_2'...")));
        QCOMPARE(texts.last(), QStringLiteral("Saving finished."));

        // The messages of the save are dropped and the sum starts again from zero, so the second
        // total covers the load alone.
        spy.clear();
        project.load(QFileInfo(path));
        added = 0;
        for (const QList<QVariant>& message : spy) {
            if (message.at(0).value<SignalManager::Role>() == SignalManager::AddProgress) {
                added += message.at(1).toDouble();
            }
        }
        QCOMPARE(added, 85.0);
        QCOMPARE(spy.last().at(0).value<SignalManager::Role>(), SignalManager::HideProgress);
    }
};

// The class is declared in a source file, so the output of moc has to be included after it;
// without that, the code behind Q_OBJECT would be undefined at link time.
QTEST_MAIN(ProjectFileTest)
#include "ProjectFileTest.moc"
