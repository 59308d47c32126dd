// The record window and the record overlay on a recorder fed by hand: the questions and file
// dialogs, the button states, the list following the recorder's queued signals by record
// identity, and the overlay's fading, texts, return button and place.
#include "configclient/windows/record/View.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <thread>

#include "configclient/DolvaneConfig.h"
#include "configclient/recorder/FrameRecorder.h"
#include "configclient/recorder/ROWCloseButton.h"
#include "configclient/recorder/RecordOverlayWidget.h"
#include "configclient/windows/record/RecordItem.h"
#include "configclient/windows/record/RecordTreeWidget.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/recorder/RecorderFixtures.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::DolvaneConfig;
using dolvane::recorder::FrameRecorder;
using dolvane::recorder::FrameRecordPtr;
using dolvane::recorder::RecordOverlayWidget;
using dolvane::windows::record::View;

// Streams made-up frames through a client into a recorder and checks what the record window and
// the overlay make of them. init builds the client, the recorder on it and the view on both, while
// a scripted prompter answers questions and file dialogs and notes each one. Frames streamed on
// the GUI thread are expected in the list at once, those from another thread only after the event
// loop has run. The configuration is a singleton shared by the tests, so init puts back the
// settings they change.
class RecordWindowTest : public QObject {
    Q_OBJECT

private:
    // One directory serves all tests, which is why each test that writes a file uses a name of its
    // own.
    QTemporaryDir m_dir;
    std::unique_ptr<quorva::com::client::Client> m_client;
    std::unique_ptr<FrameRecorder> m_recorder;
    std::unique_ptr<View> m_view;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;

    FrameRecorder& recorder() { return *m_recorder; }
    View& view() { return *m_view; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Tests give each frame its own n, which goes into both the data and the positions, so that
    // records can be told apart by content.
    void streamDistinct(int n)
    {
        dolvane::test::streamFrame(
            *m_client, dolvane::test::recordData(n, dolvane::test::distinctPositions(n)));
    }

    // Records n frames numbered from first: record(3) and then record(2, 10) leave 0, 1, 2, 10 and
    // 11. With n = 0 the recorder starts and stops without a frame.
    void record(int n, int first = 0)
    {
        recorder().start();
        for (int i = first; i < first + n; ++i) {
            streamDistinct(i);
        }
        recorder().stop();
    }

    // Returns the listed records from top to bottom. Comparing the result with
    // recorder().records() compares pointers and order, so equal copies of a record don't count as
    // the same.
    std::vector<FrameRecordPtr> listed() const
    {
        std::vector<FrameRecordPtr> records;
        auto* list = m_view->recordList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            records.push_back(list->recordItem(i)->record());
        }
        return records;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // One test lowers the cap to 3 and another switches auto recording, so both are put back
        // before the recorder and the view are built on the configuration.
        DolvaneConfig::singleton().maxFrameRecords = DolvaneConfig::DefaultMaxFrameRecords;
        DolvaneConfig::singleton().autoRecording = false;
        m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
        m_client = std::make_unique<quorva::com::client::Client>();
        m_recorder = std::make_unique<FrameRecorder>(*m_client, DolvaneConfig::singleton());
        m_view = std::make_unique<View>(*m_recorder, *m_client, DolvaneConfig::singleton());
    }

    void cleanup()
    {
        // Reverse order of init: the view was given references to the recorder and the client, and
        // the recorder one to the client.
        m_view.reset();
        m_recorder.reset();
        m_client.reset();
        m_prompter.reset();
    }

    // No row scripts a file name, so the open dialog ends without a file. The prompts column lists
    // what must be asked, in order.
    void openAsksBeforeDroppingRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("prompts");
        const QString question = "question: Delete frame records: Do you want to delete all "
                                 "recorded frame data?";
        const QString open = "open: Open frame records from filesystem: Dolvane Records (*.dlz)";
        QTest::newRow("no records")
            << 0 << QList<QMessageBox::StandardButton>{} << QStringList{open};
        // Cancelling the question must keep the file dialog from coming up at all.
        QTest::newRow("records, cancel")
            << 2 << QList<QMessageBox::StandardButton>{QMessageBox::Cancel}
            << QStringList{question};
        QTest::newRow("records, yes, dialog cancelled")
            << 2 << QList<QMessageBox::StandardButton>{QMessageBox::Yes}
            << QStringList{question, open};
    }

    void openAsksBeforeDroppingRecords()
    {
        QFETCH(int, records);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, prompts);
        record(records);
        (*m_prompter)->answers = answers;
        view().onOpenReleased();
        QCOMPARE((*m_prompter)->lines(), prompts);
        // Holds for each row, also after Yes: agreeing to the question drops nothing until a file
        // has been picked and read.
        QCOMPARE(recorder().recordCount(), records);
        QCOMPARE(view().recordList()->topLevelItemCount(), records);
    }

    void clearAsksAlsoWhenEmpty()
    {
        view().onClearReleased();
        // The question comes up even though there is nothing to delete.
        QCOMPARE((*m_prompter)->prompts.size(), 1);
        record(2);
        (*m_prompter)->answers = {QMessageBox::Yes};
        view().onClearReleased();
        QCOMPARE(recorder().recordCount(), 0);
        QCOMPARE(view().recordList()->topLevelItemCount(), 0);
        QCOMPARE(view().countLabel()->text(), QString("0 frame record(s)"));
        // With no record left there is nothing to save or clear, so both buttons go off again.
        QVERIFY(!view().saveButton()->isEnabled());
        QVERIFY(!view().clearButton()->isEnabled());
    }

    void saveThenOpenRefillsTheList()
    {
        record(3);
        // This copy keeps the original records at hand after the open has replaced them in the
        // recorder.
        const std::vector<FrameRecordPtr> saved = recorder().records();
        (*m_prompter)->fileNames = {path("s.dlz")};
        view().onSaveReleased();
        // The record view takes the name as typed.
        QCOMPARE((*m_prompter)->prompts.last().kind, QString("save"));
        QVERIFY((*m_prompter)->prompts.last().defaultSuffix.isEmpty());
        // Two more records make five, so a load that added to the list instead of replacing it
        // would end with eight.
        record(2, 10);
        QCOMPARE(view().countLabel()->text(), QString("5 frame record(s)"));

        (*m_prompter)->answers = {QMessageBox::Yes};
        (*m_prompter)->fileNames = {path("s.dlz")};
        view().onOpenReleased();
        QCOMPARE(recorder().recordCount(), 3);
        QVERIFY(listed() == recorder().records());
        QCOMPARE(view().countLabel()->text(), QString("3 frame record(s)"));
        for (std::size_t i = 0; i < saved.size(); ++i) {
            // Loaded records are new objects, so they are compared by their XML and not by
            // pointer.
            QCOMPARE(dolvane::test::xmlOf(*recorder().records()[i]),
                     dolvane::test::xmlOf(*saved[i]));
        }
    }

    // A file that cannot be read is reported and the records held stay, list and all.
    void failedOpenKeepsRecordsAndSaysSo()
    {
        QFile garbage(path("bad.dlz"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("garbage");
        // Closing writes the buffered bytes out before the recorder reads the file.
        garbage.close();
        record(2);
        const std::vector<FrameRecordPtr> before = recorder().records();
        (*m_prompter)->answers = {QMessageBox::Yes};
        (*m_prompter)->fileNames = {path("bad.dlz")};
        view().onOpenReleased();
        const auto& prompts = (*m_prompter)->prompts;
        QCOMPARE(prompts.back().kind, QString("critical"));
        QCOMPARE(prompts.back().title, QString("Error"));
        // Only the fixed first line is compared; the detail after the line break is left open.
        QVERIFY(prompts.back().text.startsWith("Error on opening archive container:\n"));
        // The same pointers in the same order: the records were kept, not dropped and read again.
        QVERIFY(recorder().records() == before);
        QVERIFY(listed() == before);
    }

    // Cancelling the load's progress dialog ends it without a word and keeps what was held.
    void cancelledOpenKeepsRecords()
    {
        record(3);
        // The file holds three records and the recorder five by the time it is opened, so the
        // counts tell a finished load from a cancelled one.
        recorder().saveRecords(path("c.dlz"));
        record(2, 10);
        const std::vector<FrameRecordPtr> before = recorder().records();
        (*m_prompter)->answers = {QMessageBox::Yes};
        (*m_prompter)->fileNames = {path("c.dlz")};
        bool cancelled = false;
        // Set before the open because onOpenReleased returns only when the load is over. The timer
        // fires once the load handles events, with the progress dialog already up.
        QTimer::singleShot(0, &view(), [&] {
            auto* dialog = view().findChild<QProgressDialog*>();
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->findChild<QPushButton*>() != nullptr);
            dialog->cancel();
            // A failed check inside the lambda leaves only the lambda, so this flag tells the test
            // that the cancel was really reached during the load.
            cancelled = true;
        });
        view().onOpenReleased();
        QVERIFY(cancelled);
        // The file dialog is still the last prompt, so no error message followed the cancel.
        QCOMPARE((*m_prompter)->prompts.back().kind, QString("open"));
        QVERIFY(recorder().records() == before);
        QVERIFY(listed() == before);
        QCOMPARE(view().countLabel()->text(), QString("5 frame record(s)"));
    }

    // Goes through idle, recording and stopped. The client is never connected, so the start button
    // stays off in all three, while frames still come in because the test streams them straight
    // into the client.
    void buttonsFollowRecording()
    {
        QVERIFY(view().openButton()->isEnabled());
        QVERIFY(!view().startButton()->isEnabled()); // not connected
        recorder().start();
        QVERIFY(!view().openButton()->isEnabled());
        QVERIFY(!view().saveButton()->isEnabled());
        QVERIFY(!view().startButton()->isEnabled());
        QVERIFY(view().stopButton()->isEnabled());
        QVERIFY(!view().clearButton()->isEnabled());
        QVERIFY(!view().recordList()->isEnabled());
        // Auto start is a setting for later recordings and stays open to change during one.
        QVERIFY(view().autoStartButton()->isEnabled());
        streamDistinct(1);
        recorder().stop();
        QVERIFY(view().openButton()->isEnabled());
        QVERIFY(view().saveButton()->isEnabled());
        QVERIFY(view().clearButton()->isEnabled());
        QVERIFY(!view().stopButton()->isEnabled());
        QVERIFY(!view().startButton()->isEnabled());
        QVERIFY(view().recordList()->isEnabled());
    }

    void autoStartButtonAndSettingFollowEachOther()
    {
        QSignalSpy updated(&DolvaneConfig::singleton(), &DolvaneConfig::updated);
        view().autoStartButton()->click();
        QVERIFY(DolvaneConfig::singleton().autoRecording);
        QCOMPARE(updated.count(), 1);
        DolvaneConfig::singleton().autoRecording = false;
        // The setting is a plain field that tells nobody of a change; the view hears of it through
        // this signal.
        emit DolvaneConfig::singleton().updated();
        QVERIFY(!view().autoStartButton()->isChecked());
        // One signal from the click and one from the test. A button that wrote the setting back
        // while following it would add a third.
        QCOMPARE(updated.count(), 2);
    }

    // Frames recorded on another thread reach the list queued; an entry picked before the
    // queue caught up replays its own record or nothing, never a neighbour that took its index.
    void listFollowsQueuedSignalsByIdentity()
    {
        DolvaneConfig::singleton().maxFrameRecords = 3;
        // Announces the new cap before recording starts, as setting the field alone sends no
        // signal.
        emit DolvaneConfig::singleton().updated();
        recorder().start();
        std::thread([this] {
            // With a cap of 3, frames 0 and 1 are trimmed and 2, 3 and 4 stay.
            for (int i = 0; i < 5; ++i) {
                streamDistinct(i);
            }
        }).join();
        // join() runs no event loop, so the recorder's signals are still waiting and the list
        // knows nothing yet.
        QCOMPARE(view().recordList()->topLevelItemCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(listed() == recorder().records());
        QCOMPARE(view().countLabel()->text(), QString("3 frame record(s)"));

        // The recorder now holds 3, 4 and 5, while the list still shows 2, 3 and 4.
        std::thread([this] { streamDistinct(5); }).join();
        recorder().stop();
        // The first entry's record has just been trimmed; its signals are still queued.
        QCOMPARE(view().recordList()->topLevelItemCount(), 3);
        // Picks the entry of record 2. A lookup by index would replay record 3, which has moved to
        // index 0.
        view().recordList()->setCurrentItem(view().recordList()->recordItem(0));
        QVERIFY(!recorder().selected());
        QCOMPARE(m_client->showingRecordedFrame.load(), 0);

        QCoreApplication::processEvents();
        QVERIFY(listed() == recorder().records());
        auto* list = view().recordList();
        // The list has caught up and its first entry is now record 3, which the recorder still
        // holds.
        list->setCurrentItem(list->recordItem(0));
        QCOMPARE(recorder().selected(), recorder().records().front());
        // Clicking the current entry again replays it.
        QSignalSpy selected(&recorder(), &FrameRecorder::selectedRecord);
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        const QRect rect = list->visualItemRect(list->recordItem(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(selected.count(), 1);
    }

    void overlayShowsRecordAndReturnsToLive()
    {
        QMainWindow host;
        host.setCentralWidget(new QWidget);
        host.resize(640, 480);
        host.show();
        // The overlay's place is worked out in screen coordinates, so the window must be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        recorder().setOverlayHost(&host);
        record(2);
        const std::vector<FrameRecordPtr> records = recorder().records();

        recorder().selectRecord(0);
        // A QPointer turns null when the overlay is deleted, which is how the end of the fade is
        // noticed below.
        QPointer<RecordOverlayWidget> overlay = recorder().overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->dateText(), records[0]->time().toString("dd.MM.yyyy"));
        QCOMPARE(overlay->timeText(), records[0]->time().toString("HH:mm:ss.zzz"));
        // The overlay is a window of its own, so its place, 15 pixels in from the central widget's
        // corner, is given in screen coordinates.
        QCOMPARE(overlay->pos(), host.centralWidget()->mapToGlobal(QPoint(15, 15)));
        QTRY_COMPARE(overlay->state(), int(RecordOverlayWidget::Shown));
        QCOMPARE(overlay->windowOpacity(), RecordOverlayWidget::ShownOpacity);
        // A tool window of the main window: the window manager keeps it above that window.
        QCOMPARE(overlay->windowType(), Qt::Tool);
        QCOMPARE(overlay->parentWidget(), &host);

        recorder().selectRecord(1);
        // A second record reuses the overlay on screen and changes its texts.
        QCOMPARE(recorder().overlay(), overlay.data());
        QCOMPARE(overlay->timeText(), records[1]->time().toString("HH:mm:ss.zzz"));

        // Sent by hand, so the opacity doesn't depend on where the real mouse pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(overlay, &enter);
        QCOMPARE(overlay->windowOpacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(overlay, &leave);
        QCOMPARE(overlay->windowOpacity(), RecordOverlayWidget::ShownOpacity);

        const QPoint before = overlay->pos();
        host.move(host.pos() + QPoint(40, 25));
        // Waits because the window system may report the host's move only later.
        QTRY_COMPARE(overlay->pos(), before + QPoint(40, 25));
        host.resize(700, 500);
        QTRY_COMPARE(overlay->pos(), host.centralWidget()->mapToGlobal(QPoint(15, 15)));

        QCOMPARE(m_client->showingRecordedFrame.load(), 1);
        QTest::mouseClick(overlay->returnButton(), Qt::LeftButton);
        QCOMPARE(overlay->state(), int(RecordOverlayWidget::FadingOut));
        // The client is back to live as soon as the button is clicked, while the overlay is still
        // fading.
        QCOMPARE(m_client->showingRecordedFrame.load(), 0);
        // Entering raised the opacity to 1.0 before; during the fade out it must not.
        QCoreApplication::sendEvent(overlay, &enter);
        QVERIFY(overlay->windowOpacity() < 1.0);
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(recorder().overlay() == nullptr);

        recorder().selectRecord(0);
        // The old overlay is gone, so showing a record has to make a new one.
        QVERIFY(recorder().overlay() != nullptr);
        // The host is a local and goes before cleanup releases the recorder, so the recorder must
        // let go of it here.
        recorder().setOverlayHost(nullptr);
    }

    // Whichever way the user goes back, a record shown afterwards has its overlay again.
    void everyShownRecordKeepsAWayBackToLive()
    {
        QMainWindow host;
        host.setCentralWidget(new QWidget);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        recorder().setOverlayHost(&host);
        record(2);
        QVERIFY(!view().liveButton()->isEnabled());

        recorder().selectRecord(0);
        QPointer<RecordOverlayWidget> overlay = recorder().overlay();
        QVERIFY(overlay);
        QVERIFY(view().liveButton()->isEnabled());
        // Waits for the full fade in, so that the click below starts from a settled overlay.
        QTRY_COMPARE(overlay->state(), int(RecordOverlayWidget::Shown));

        // A record picked while the overlay fades out brings it back instead of losing it.
        QTest::mouseClick(overlay->returnButton(), Qt::LeftButton);
        QCOMPARE(overlay->state(), int(RecordOverlayWidget::FadingOut));
        QVERIFY(!view().liveButton()->isEnabled());
        recorder().selectRecord(1);
        QCOMPARE(m_client->showingRecordedFrame.load(), 1);
        // Same overlay object, turned round in the middle of its fade.
        QCOMPARE(overlay->state(), int(RecordOverlayWidget::FadingIn));
        QTRY_COMPARE(overlay->state(), int(RecordOverlayWidget::Shown));
        // The interrupted fade out must not delete the overlay later on.
        QVERIFY(!overlay.isNull());
        QVERIFY(view().liveButton()->isEnabled());

        // The record window's own way back.
        QTest::mouseClick(view().liveButton(), Qt::LeftButton);
        // The window's button does what the overlay's return button does: live at once, with the
        // overlay gone after its fade.
        QCOMPARE(m_client->showingRecordedFrame.load(), 0);
        QVERIFY(!view().liveButton()->isEnabled());
        QTRY_VERIFY(overlay.isNull());

        // Without a main window there is no overlay, and the button still leads back.
        recorder().setOverlayHost(nullptr);
        recorder().selectRecord(0);
        QVERIFY(recorder().overlay() == nullptr);
        QVERIFY(view().liveButton()->isEnabled());
        QTest::mouseClick(view().liveButton(), Qt::LeftButton);
        QCOMPARE(m_client->showingRecordedFrame.load(), 0);
    }
};

DOLVANE_TEST_MAIN(RecordWindowTest)
#include "RecordWindowTest.moc"
