#pragma once

#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/UpdateEvent.h"
#include "testtool/client/Client.h"
#include "testtool/project/AutoTestRun.h"
#include "testtool/project/CameraSettings.h"
#include "testtool/tasks/core/TestRecord.h"
#include "testtool/util/SignalManager.h"
#include "vision/util/Listener.h"
#include "vision/util/Singleton.h"

class QWidget;

namespace kelm::zip {
class Zip;
class Unzip;
} // namespace kelm::zip

namespace tirsel::project {

// The test project: a named list of test records, the camera settings and the tool's protocol
// client, whose configuration copies travel with the project file (*.kzr, a zip archive of
// config.xml and the record images). Lives on the GUI thread; every change is announced by a
// signal, and the records are owned here (views hold plain pointers and learn of removals from
// the signals).
class Project : public QObject,
                public quorva::util::Singleton<Project>,
                public quorva::util::Listener<quorva::com::client::UpdateEvent> {
    Q_OBJECT
public:
    using TestRecord = tirsel::tasks::core::TestRecord;

    // The program's project, created on first use; destroySingleton() ends it explicitly.
    static Project& singleton();
    static void destroySingleton();

    // A new project: no file, not modified, name "New project", default camera settings, no
    // records. Registers with its client and connects sendData to the signal hub.
    Project();
    ~Project() override;

    // The project file (empty for a new project).
    QFileInfo fileInfo() const { return m_file; }
    // Throws ProjectException "File name is empty." for a file info without file name.
    void setFileInfo(const QFileInfo& file);

    bool isModified() const { return m_modified; }

    // Empties the project (records, file, name, camera settings); the client's configuration
    // copies stay. Not modified afterwards.
    void newProject();
    // Appends a record of the image file; an unreadable file is reported in an "Image Error"
    // box and gives none.
    TestRecord* addTestRecordFromFile(const QString& path);
    // False for none or a record of another project; otherwise announces and deletes it.
    bool removeTestRecord(TestRecord* record);
    void removeAllTestRecords();
    // Clears one outcome of a record, or of every record; the project becomes modified.
    void removeTestData(TestRecord* record, int kind);
    void removeAllTestData(int kind);
    // Moves the record's complete result to its reference. Throws tirsel::Exception "The test
    // record contains no test result." when the result is not complete.
    void useResultAsReference(TestRecord* record);
    // Does so for every record with a complete result (and, unless overwrite, no complete
    // reference) while running is set; the caller sets running.
    void useAllResultsAsReference(bool overwrite);
    // Identifiers are drawn from 0..MaxDrawnId.
    static constexpr std::uint32_t MaxDrawnId = 32767;
    // A new identifier, unique in the project and never TestRecord::NoId: a random one up to
    // MaxDrawnId, or, when a few draws find no free one, the smallest free one.
    std::uint32_t uniqueTestRecordId() const;
    TestRecord* findTestRecord(std::uint32_t id) const;

    // The records in display order.
    QVector<TestRecord*> testRecords() const;
    int testRecordCount() const { return static_cast<int>(m_records.size()); }

    // Reads the project file. On success the project holds its contents, the file is set and
    // the project is not modified; on failure (ProjectException) the project and its file stay
    // as they were. A frame, matchings or image of a record that cannot be read is left empty:
    // the rest loads, one warning lists every such part, and the project is then modified.
    void load(const QFileInfo& file);
    // Writes the project to its file, or to file (ProjectWriter): through a temporary file in
    // the target folder renamed over the old one; a failed save (ProjectException) leaves the old
    // file. A save in which a record could not be stored leaves the project modified.
    void save();
    void save(const QFileInfo& file);

    // The record image of an entry (empty when optional and absent), and the PNG writer: see
    // ProjectReader and ProjectWriter.
    static std::shared_ptr<quorva::image::Image>
    readZipImage(const kelm::zip::Unzip& archive, const QString& name, bool optional = false);
    static void writeZipImage(kelm::zip::Zip& archive,
                              std::shared_ptr<const quorva::image::Image> image,
                              const QString& name, const std::function<void()>& started = {});

    // Change notices of the client (on its threads): new frame data and connection changes
    // wake frameArrived, configuration changes mark the project modified.
    void onEvent(const quorva::com::client::UpdateEvent& event) override;

    // Analysing records through the server, which AutoTestRun does. How long an analysis waits
    // for the server's answer, in milliseconds:
    static constexpr int AnalysisTimeoutMillis = AutoTestRun::DefaultTimeoutMillis;
    void setAnalysisTimeout(int millis) { m_run.setTimeout(millis); }
    int analysisTimeout() const { return m_run.timeout(); }
    // Sends the record's image to the server as the camera's image source (colour images as
    // planar HSV) and keeps the server's answer as the record's result; true when a result was
    // stored.
    bool analyzeTestRecord(TestRecord* record) { return m_run.analyzeTestRecord(record); }
    // Starts an automatic run over every record (overwrite: also those with a complete
    // result) on a thread of its own, with the progress dialog on parent; nothing when the
    // client is not connected or a run is active. GUI thread.
    void processAllTestRecords(bool overwrite, QWidget* parent) { m_run.start(overwrite, parent); }
    // The run's body, on the run's thread.
    void processAll(bool overwrite) { m_run.processAll(overwrite); }
    // Creates and shows the run's progress dialog wired to the project's run signals. Defined
    // beside the dialog, so that the model does not include its windows.
    void showProgressDialog(int recordCount, QWidget* parent);
    // Ends an automatic run before the program goes: closes its dialog (which cancels it) and
    // waits for its thread. Nothing without a run.
    void stopRun() { m_run.stop(); }
    // The records the last run passed over, each with the reason ("Test record '...' is
    // skipped: ..."); shown in a box when the run has ended.
    QStringList skippedRecords() const { return m_run.skippedRecords(); }
    // Whether an automatic run's thread exists; waitForRun blocks until it has ended (tests and
    // teardown; the thread object goes with the next events).
    bool isRunActive() const { return m_run.isActive(); }
    void waitForRun() { m_run.wait(); }

    QString name;
    tirsel::client::Client client;
    CameraSettings cameraSettings;

    // The automatic run's state: running only under runningMutex.
    bool running = false;
    QMutex analysisMutex;
    QWaitCondition frameArrived;
    QMutex runningMutex;

signals:
    void modifiedStatusChanged();
    // Request to set the modified flag, from any thread.
    void modified(bool value);
    void testRecordsRebuilt();
    void testRecordAdded(tirsel::tasks::core::TestRecord* record, int index = -1);
    void testRecordRemoved(tirsel::tasks::core::TestRecord* record);
    void testDataAdded(tirsel::tasks::core::TestRecord* record, int kind);
    void testDataRemoved(tirsel::tasks::core::TestRecord* record, int kind);
    void sendData(tirsel::util::SignalManager::Role role, const QVariant& data = QVariant());
    void processingRecord(const QString& name);
    void finishedProcessAllRecords();

public slots:
    void cancelProcessAllTestRecords();
    void setModified(bool value);

private:
    void clearRecords();
    // The warning that lists the parts a load could not read (the first of them, when many).
    static QString lostPartsText(const QStringList& lostParts);

    QFileInfo m_file;
    bool m_modified = false;
    std::vector<std::unique_ptr<TestRecord>> m_records;
    AutoTestRun m_run{*this};
};

} // namespace tirsel::project
