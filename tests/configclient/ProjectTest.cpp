// The project: its file, its modified flag and its undo stack, on the real protocol client.
#include "configclient/project/Project.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <vector>

#include "client/gui/RecordCommand.h"
#include "configclient/project/ProjectException.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/WithoutPermissionOverride.h"
#include "tests/support/gui/FileContents.h"
#include "vision/database/Database.h"

using dolvane::project::Project;
using dolvane::project::ProjectException;
using quorva::com::client::UpdateEvent;
using quorva::test::contents;
using quorva::test::writeFile;

namespace {

// Runs the project singleton through naming, saving, opening, resetting and failing, and checks
// what each step leaves in the client and in the project's flag, file and undo stack. Four values
// stand in for the whole configuration: apply writes them through the client's setters, settingsOf
// reads them back, and operator== compares the two. Most file tests save one set of values, put a
// different set into the client and then open a file, so the set found afterwards tells whether
// the load took effect. The tests share one temporary folder, but the project is destroyed after
// each of them.
struct Settings {
    std::int32_t gain;
    std::int32_t minPolygonSize;
    bool dividerEnabled;
    std::int32_t templates;
};

// The database is represented by its template count alone, so two databases with equally many
// templates compare as equal.
Settings settingsOf(quorva::com::client::Client& client)
{
    return {client.cameraConfig().Gain, client.analyzerConfig().MinPolygonSize,
            client.breakupConfig().Enabled, client.database.templateCount()};
}

void apply(quorva::com::client::Client& client, const Settings& settings)
{
    // Each configuration is read, changed in one field and set again, so its other fields keep the
    // client's current values.
    quorva::camera::CameraConfig camera = client.cameraConfig();
    camera.Gain = settings.gain;
    client.setCameraConfig(camera);
    quorva::analysis::AnalyzerConfig analyzer = client.analyzerConfig();
    analyzer.MinPolygonSize = settings.minPolygonSize;
    client.setAnalyzerConfig(analyzer);
    quorva::breakup::BreakupConfig divider = client.breakupConfig();
    divider.Enabled = settings.dividerEnabled;
    client.setBreakupConfig(divider);
    // The database is replaced as a whole, not edited. With templates = 2 it gets the IDs 1 and 2;
    // with 0 it becomes empty.
    quorva::database::Database templates;
    std::vector<quorva::database::Template> list(static_cast<std::size_t>(settings.templates));
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].ID = static_cast<std::int32_t>(i + 1);
    }
    templates.setTemplates(list);
    client.setDatabase(templates);
}

bool operator==(const Settings& a, const Settings& b)
{
    return a.gain == b.gain && a.minPolygonSize == b.minPolygonSize &&
           a.dividerEnabled == b.dividerEnabled && a.templates == b.templates;
}

} // namespace

Q_DECLARE_METATYPE(Settings)

class ProjectTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, because Qt Test uses a single object for all functions and
    // data rows. Files left by one test are still there for the next.
    QTemporaryDir m_dir;
    // The two sets differ in all four fields, so a section that was not loaded, or was loaded by
    // mistake, shows up in the comparison.
    const Settings m_saved{9, 2500, true, 2};
    const Settings m_other{3, 400, false, 0};

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A project file written by the project itself from m_saved.
    QString savedProject(const QString& name)
    {
        Project& project = Project::singleton();
        apply(project.client(), m_saved);
        // save() takes no path and writes to the name the project holds, so the name must be set
        // first. Afterwards the project still refers to this file and the client still holds
        // m_saved.
        project.setFileName(QFileInfo(path(name)));
        project.save();
        return path(name);
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls this after every function and every data row, even a failed one, so no flag,
    // file name or undo step carries over.
    void cleanup() { Project::destroySingleton(); }

    void freshProjectIsUnmodifiedWithoutFile()
    {
        Project& project = Project::singleton();
        QCOMPARE(project.name(), QString("New Project"));
        QVERIFY(!project.isModified());
        QVERIFY(project.fileInfo().fileName().isEmpty());
        QCOMPARE(project.undoStack().undoLimit(), 20);
    }

    void emptyFileNameIsRefusedAndKeepsTheFile()
    {
        Project& project = Project::singleton();
        project.setFileName(QFileInfo(path("a.quorva")));
        try {
            // The trailing slash makes QFileInfo::fileName() empty although the path itself is
            // not.
            project.setFileName(QFileInfo(m_dir.path() + "/"));
            QFAIL("no exception");
        } catch (const ProjectException& e) {
            QCOMPARE(e.message(), QString("File name is empty."));
        }
        QCOMPARE(project.fileInfo().fileName(), QString("a.quorva"));
    }

    // The rows expected to modify the project, 3, 4, 5 and 8, are the same four kinds that loading
    // a file sends.
    void notificationsThatMarkTheProjectModified_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("modified");
        QTest::newRow("0 connection (disconnected)") << 0 << false;
        QTest::newRow("2 new data") << 2 << false;
        QTest::newRow("3 database") << 3 << true;
        QTest::newRow("4 camera") << 4 << true;
        QTest::newRow("5 analyzer") << 5 << true;
        QTest::newRow("6 database configuration") << 6 << false;
        QTest::newRow("7 comparator") << 7 << false;
        QTest::newRow("8 polygon divider") << 8 << true;
    }

    void notificationsThatMarkTheProjectModified()
    {
        QFETCH(int, kind);
        QFETCH(bool, modified);
        Project& project = Project::singleton();
        QSignalSpy changed(&project, &Project::modifiedStatusChanged);
        project.client().notify(kind);
        QCOMPARE(project.isModified(), modified);
        // The other kinds must not emit the signal at all, not even with an unchanged status.
        QCOMPARE(changed.count(), modified ? 1 : 0);
    }

    void setModifiedAlwaysAnnounces()
    {
        Project& project = Project::singleton();
        QSignalSpy changed(&project, &Project::modifiedStatusChanged);
        // The project is already unmodified here, so the signal reports that the status was set,
        // not that it differs from before.
        project.setModified(false);
        QCOMPARE(changed.count(), 1);
        emit project.modified(true);
        QVERIFY(project.isModified());
        QCOMPARE(changed.count(), 2);
    }

    void newProjectResetsOnlyTheDatabase()
    {
        Project& project = Project::singleton();
        apply(project.client(), m_saved);
        project.setFileName(QFileInfo(path("x.quorva")));
        // The command's function does nothing; the step is there to be counted after newProject().
        project.undoStack().push(new quorva::gui::RecordCommand<int>("step", 0, 1, [](int) {}));
        project.newProject();
        const Settings after = settingsOf(project.client());
        QCOMPARE(after.gain, m_saved.gain);
        QCOMPARE(after.minPolygonSize, m_saved.minPolygonSize);
        QCOMPARE(after.dividerEnabled, m_saved.dividerEnabled);
        // The template count falls from 2 to 0 while the three configurations above keep their
        // values.
        QCOMPARE(after.templates, 0);
        QCOMPARE(project.name(), QString("New project"));
        QVERIFY(project.fileInfo().fileName().isEmpty());
        QVERIFY(!project.isModified());
        // newProject() leaves the undo history in place, so the step pushed before it still
        // counts.
        QCOMPARE(project.undoStack().count(), 1);
    }

    void saveAndLoadRoundTrip_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain"
                               << "project.quorva";
        // The euro sign is missing from Latin-1, while Ü and ß are in it, so a path squeezed
        // through Latin-1 would fail on this row.
        QTest::newRow("non-ASCII folder and name")
            << QString::fromUtf8("Projekte Ü") << QString::fromUtf8("Prüfstand ß €.quorva");
    }

    void saveAndLoadRoundTrip()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        const QString file = savedProject(folder + "/" + name);
        Project& project = Project::singleton();
        QVERIFY(!project.isModified());
        // The file carries exactly the name the user chose, nothing else was written there.
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QDir(m_dir.filePath(folder)).entryList(QDir::Files), QStringList(name));
        QVERIFY(contents(file).contains("<Quorva>"));

        // Without different values in the client, the comparison after open() would pass even if
        // nothing had been loaded.
        apply(project.client(), m_other);
        QVERIFY(project.isModified());
        project.open(QFileInfo(file));
        QVERIFY(settingsOf(project.client()) == m_saved);
        QVERIFY(!project.isModified());
        QCOMPARE(project.fileInfo().fileName(), name);
    }

    void loadingWhileDisconnectedNotifiesTheFourSectionsInOrder()
    {
        const QString file = savedProject("order.quorva");
        Project& project = Project::singleton();
        struct Kinds : quorva::util::Listener<UpdateEvent> {
            std::vector<std::int32_t> kinds;
            void onEvent(const UpdateEvent& e) override { kinds.push_back(e.kind); }
        } kinds;
        // Added after savedProject(), so the notifications caused by apply() are not recorded.
        project.client().addListener(&kinds);
        project.open(QFileInfo(file));
        // The listener is a local variable and the client lives on until cleanup(), so it must be
        // unregistered before this function returns.
        project.client().removeListener(&kinds);
        // Camera, analyzer, database, polygon divider: the order is not numeric. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(kinds.kinds, (std::vector<std::int32_t>{4, 5, 3, 8}));
        // Each of these four kinds marks the project modified when sent alone, so open() has to
        // end with the flag cleared.
        QVERIFY(!project.isModified());
    }

    void missingFileLeavesTheProjectAsItWas()
    {
        const QString file = savedProject("keep.quorva");
        Project& project = Project::singleton();
        // Makes the client differ from the saved file and sets the flag, so a partial load or a
        // reset flag would be noticed below.
        apply(project.client(), m_other);
        try {
            project.open(QFileInfo(path("missing.quorva")));
            QFAIL("no exception");
        } catch (const ProjectException& e) {
            QCOMPARE(e.message(), QString("File does not exist."));
        }
        QCOMPARE(project.fileInfo().filePath(), file);
        QVERIFY(settingsOf(project.client()) == m_other);
        QVERIFY(project.isModified());
    }

    void damagedFileLeavesTheProjectAsItWas_data()
    {
        QTest::addColumn<QByteArray>("damage");
        // What the message says after "Error loading document: "; %1 is the file.
        QTest::addColumn<QString>("reason");
        // The reasons are compared as prefixes, so this one can stop before the line number.
        QTest::newRow("cut in the middle")
            << QByteArray("cut") << QStringLiteral("Couldn't parse file: %1: line ");
        QTest::newRow("other content element")
            << QByteArray("root")
            << QStringLiteral("Invalid element. Expected: <Quorva> Found: <Other>.");
        QTest::newRow("sections swapped")
            << QByteArray("swap")
            << QStringLiteral("Invalid element. Expected: <Camera> Found: <Analyzer>.");
        QTest::newRow("number that does not parse")
            << QByteArray("number") << QStringLiteral("Invalid number in element <Gain>: \"x");
        QTest::newRow("empty file")
            << QByteArray("empty")
            << QStringLiteral("Couldn't parse file: %1: Error document empty.");
        // Opening a FIFO for reading normally blocks until a writer appears, so a missing check
        // would hang the test instead of failing it.
        QTest::newRow("FIFO") << QByteArray("fifo")
                              << QStringLiteral("Couldn't open file: %1: not a regular file.");
        // Reading this device never reaches an end, so the link's target has to be judged, not its
        // name.
        QTest::newRow("link to /dev/zero")
            << QByteArray("zero") << QStringLiteral("Couldn't open file: %1: not a regular file.");
        // The limit is 256 MiB; the file has 3221225472 bytes, twelve times as many.
        QTest::newRow("3 GiB") << QByteArray("huge")
                               << QStringLiteral(
                                      "Couldn't open file: %1: larger than 268435456 bytes.");
        QTest::newRow("folder") << QByteArray("folder")
                                << QStringLiteral("Couldn't open file: %1: it is a folder.");
    }

    void damagedFileLeavesTheProjectAsItWas()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QString, reason);
        const QString good = savedProject("good.quorva");
        QByteArray text = contents(good);
        if (damage == "cut") {
            // Keeps the first three quarters, for example 750 of 1000 bytes, so the closing tag of
            // the root element is lost.
            text = text.left(text.size() * 3 / 4);
        } else if (damage == "root") {
            // The pattern matches the end of both the opening and the closing tag, so the XML
            // stays well-formed and just the element name is wrong.
            text.replace("Quorva>", "Other>");
        } else if (damage == "swap") {
            // The swap goes through a third name; replacing directly would give both sections the
            // same tag and the second step would rename both. The contents stay in place, so the
            // reader meets Analyzer where it expects Camera.
            text.replace("<Camera>", "<Tmp>").replace("</Camera>", "</Tmp>");
            text.replace("<Analyzer>", "<Camera>").replace("</Analyzer>", "</Camera>");
            text.replace("<Tmp>", "<Analyzer>").replace("</Tmp>", "</Analyzer>");
        } else if (damage == "number") {
            const int at = text.indexOf("<Gain>");
            QVERIFY(at > 0);
            // "<Gain>" is six characters long, so the x lands directly before the number.
            text.insert(at + 6, "x");
        } else {
            // Covers the empty file, and also the rows below that create something other than a
            // text file and never use the text.
            text.clear();
        }
        const QString bad = path("bad.quorva");
        // A failed check returns before the removal at the end, so an earlier row may have left a
        // file, link, FIFO or folder here. QFile::remove deletes a link itself, not its target.
        QFile::remove(bad);
        QDir(bad).removeRecursively();
        if (damage == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        } else if (damage == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
        } else if (damage == "huge") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The shift needs 64 bits, since 3 << 30 does not fit into a 32-bit int.
            QVERIFY(file.resize(qint64{3} << 30)); // sparse
        } else if (damage == "folder") {
            QVERIFY(QDir().mkpath(bad));
        } else {
            writeFile(bad, text);
        }

        Project& project = Project::singleton();
        apply(project.client(), m_other);
        // Created after apply(), whose own notifications emit this signal, so it counts what
        // open() causes.
        QSignalSpy changed(&project, &Project::modifiedStatusChanged);
        try {
            project.open(QFileInfo(bad));
            QFAIL("no exception");
        } catch (const ProjectException& e) {
            const QString expected =
                QStringLiteral("Error loading document: ") + reason.arg(QFileInfo(bad).filePath());
            QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
        }
        QVERIFY(settingsOf(project.client()) == m_other);
        QVERIFY(project.isModified());
        // Zero signals also rules out a flag that was cleared during the attempt and then set
        // again.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(project.fileInfo().filePath(), good);
        QFile::remove(bad);
        QDir(bad).removeRecursively();
    }

    void failedSaveKeepsTheOldFileAndTheModifiedFlag()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("locked"));
        const QString file = savedProject("locked/p.quorva");
        const QByteArray before = contents(file);
        Project& project = Project::singleton();
        apply(project.client(), m_other);

        // Takes away write permission on the folder, not on the file: no entry can be created,
        // renamed or removed in it, while p.quorva stays readable.
        QFile::setPermissions(m_dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        {
            dolvane::test::WithoutPermissionOverride asUser;
            // A process with root's privileges ignores permission bits, and the save would then
            // succeed, so the override must be gone before the result means anything.
            QVERIFY(asUser.ok());
            try {
                project.save();
                QFAIL("no exception");
            } catch (const ProjectException& e) {
                QVERIFY2(e.message().startsWith("Error saving document: "),
                         qPrintable(e.message()));
                QVERIFY(e.message().contains("Couldn't save file."));
            }
        }
        // Write permission is needed again for the temporary folder to be deleted with its
        // contents.
        QFile::setPermissions(m_dir.filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(contents(file), before);
        // A failed save must not leave a partly written file beside the old one.
        QCOMPARE(QDir(m_dir.filePath("locked")).entryList(QDir::Files), QStringList("p.quorva"));
        QVERIFY(project.isModified());
    }

    void successfulSaveEndsUnmodified()
    {
        Project& project = Project::singleton();
        apply(project.client(), m_other);
        // Confirms that the flag was set, so the last check sees it being cleared rather than its
        // initial state.
        QVERIFY(project.isModified());
        project.setFileName(QFileInfo(path("s.quorva")));
        project.save();
        QVERIFY(!project.isModified());
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
DOLVANE_TEST_MAIN(ProjectTest)
#include "ProjectTest.moc"
