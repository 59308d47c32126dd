/*
 * Connects a row of buttons and the record list to the recorder, which owns the records and the
 * recording state. Button presses only call the recorder or the configuration; the widgets then
 * change when the resulting signals come back, so recording started or stopped elsewhere shows
 * here as well. Connection changes come by another path, as notices delivered to customEvent. The
 * constructor connects the signals first and then copies the present state, since what happened
 * before the view existed sends no signal.
 */
#include "configclient/windows/record/View.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "client/gui/Prompter.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/project/Project.h"
#include "configclient/recorder/FrameRecorder.h"
#include "configclient/recorder/FrameRecorderException.h"
#include "configclient/windows/record/RecordTreeWidget.h"

namespace dolvane::windows::record {

using dolvane::recorder::FrameRecorder;
using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {

// The parent owns the button through Qt, so callers keep a plain pointer and never delete it.
QToolButton* toolButton(QWidget* parent, const char* icon, bool enabled)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setMinimumSize(26, 25);
    button->setEnabled(enabled);
    return button;
}

// A window-modal progress dialog from 0 to 1000, with a cancel button or without.
std::unique_ptr<QProgressDialog> progressDialog(QWidget* parent, const QString& label,
                                                bool cancellable = false)
{
    auto dialog = std::make_unique<QProgressDialog>(
        label, cancellable ? QProgressDialog::tr("Cancel") : QString(), 0, 1000, parent);
    dialog->setWindowModality(Qt::WindowModal);
    if (!cancellable) {
        dialog->setCancelButton(nullptr);
    }
    // Without a zero duration Qt would hold the dialog back for its default delay, and a short job
    // would show nothing.
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    return dialog;
}

} // namespace

View::View(QWidget* parent)
    : View(dolvane::project::Project::singleton().recorder(),
           dolvane::project::Project::singleton().client(), DolvaneConfig::singleton(), parent)
{
}

// The buttons that depend on records, connection or recording start disabled and are set at the
// end of the constructor. m_notices is created last, when the widgets its events touch already
// exist.
View::View(FrameRecorder& recorder, Client& client, DolvaneConfig& config, QWidget* parent)
    : QWidget(parent), m_recorder(recorder), m_client(client), m_config(config),
      m_open(toolButton(this, ":/images/icons/folder.png", true)),
      m_save(toolButton(this, ":/images/icons/disk.png", false)),
      m_start(toolButton(this, ":/images/icons/record.png", false)),
      m_stop(toolButton(this, ":/images/icons/stop.png", false)),
      m_live(toolButton(this, ":/images/icons/live.png", false)),
      m_clear(toolButton(this, ":/images/icons/bin_closed.png", false)),
      m_autoStart(toolButton(this, ":/images/icons/link.png", true)),
      m_list(new RecordTreeWidget(recorder, this)), m_count(new QLabel(this)),
      m_notices(client, this, {UpdateEvent::ConnectionChanged})
{
    m_open->setToolTip(tr("Open records from disk."));
    m_save->setToolTip(tr("Save records to disk."));
    m_start->setToolTip(tr("Start frame data recording."));
    m_stop->setToolTip(tr("Stop frame data recording."));
    m_live->setToolTip(tr("Return to realtime data capturing\nfrom Quorva Server."));
    m_clear->setToolTip(tr("Clear all records."));
    m_autoStart->setToolTip(tr("Automatically start recording on connection."));
    m_autoStart->setCheckable(true);
    // Set before toggled is connected, so taking over the stored value does not write it back and
    // announce a change.
    m_autoStart->setChecked(config.autoRecording);
    m_count->setText(tr("%1 frame record(s)").arg(0));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_open);
    buttons->addWidget(m_save);
    buttons->addSpacing(5);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addSpacing(5);
    buttons->addWidget(m_live);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_autoStart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);

    connect(m_open, &QToolButton::released, this, &View::onOpenReleased);
    connect(m_save, &QToolButton::released, this, &View::onSaveReleased);
    connect(m_start, &QToolButton::released, this, &View::onStartReleased);
    connect(m_stop, &QToolButton::released, this, &View::onStopReleased);
    connect(m_clear, &QToolButton::released, this, &View::onClearReleased);
    connect(m_autoStart, &QToolButton::toggled, this, &View::onAutoStartToggled);
    // While a record is shown, the way back to the live frames is here as well as on the overlay.
    connect(m_live, &QToolButton::released, &recorder, &FrameRecorder::returnToLive);
    // With m_live as the context object, the lambda runs in the button's thread even if the
    // recorder emits from another one, and the connection ends with the button.
    connect(&recorder, &FrameRecorder::selectedRecord, m_live,
            [this] { m_live->setEnabled(true); });
    connect(&recorder, &FrameRecorder::returnedToLive, m_live,
            [this] { m_live->setEnabled(false); });
    connect(&recorder, &FrameRecorder::started, this, &View::onStartedRecording);
    connect(&recorder, &FrameRecorder::stopped, this, &View::onStoppedRecording);
    connect(&config, &DolvaneConfig::updated, this, &View::onConfigUpdated);
    connect(&recorder, &FrameRecorder::cleared, this, &View::updateRecordsNum);
    connect(&recorder, &FrameRecorder::recordAdded, this, &View::updateRecordsNum);
    // Loaded records and recording state from before this view.
    if (recorder.isRecording()) {
        onStartedRecording();
    } else {
        // Recording can start only with a connection; later changes arrive in customEvent.
        m_start->setEnabled(connected());
    }
    for (const auto& record : recorder.records()) {
        m_list->addRecordItem(record);
    }
    // The entries above were added by direct calls, which emit no recordAdded, so the count and
    // the save and clear buttons are brought up to date here.
    updateRecordsNum();
    // A record selected before this view existed sent its signal unheard, so the client's flag is
    // read instead; nonzero means a recorded frame is showing.
    m_live->setEnabled(client.showingRecordedFrame.load() != 0);
}

View::~View() = default;

bool View::connected() const
{
    return m_client.state() == Client::Connected;
}

// Only an explicit Yes counts; with any other answer the callers leave the records alone.
bool View::askDeleteRecords()
{
    return quorva::gui::prompter().question(this, tr("Delete frame records"),
                                            tr("Do you want to delete all recorded frame data?"),
                                            QMessageBox::Yes | QMessageBox::Cancel,
                                            QMessageBox::NoButton) == QMessageBox::Yes;
}

void View::onOpenReleased()
{
    // Loading replaces the present records, so the user is asked first, but only when there are
    // some to lose.
    if (m_recorder.recordCount() > 0 && !askDeleteRecords()) {
        return;
    }
    const QString fileName = quorva::gui::prompter().openFileName(
        this, tr("Open frame records from filesystem"), QString(), tr("Dolvane Records (*.dlz)"));
    if (fileName.isEmpty()) {
        return;
    }
    auto dialog = progressDialog(this, QStringLiteral("Loading records"), true);
    try {
        // The file is read whole before the records held now are replaced, so a file that
        // cannot be read, or a load that is cancelled, keeps them.
        m_recorder.loadRecords(
            fileName,
            [&dialog](int value, const QString& label) {
                // For a modal dialog setValue also processes pending events, so a press on Cancel
                // gets through during the load and the callback below can report it.
                dialog->setLabelText(label);
                dialog->setValue(value);
            },
            FrameRecorder::LoadMode::Replace, [&dialog] { return dialog->wasCanceled(); });
    } catch (const dolvane::recorder::FrameRecorderException& e) {
        // The progress dialog is modal, so it is destroyed before the error message opens and does
        // not stay up behind it.
        dialog.reset();
        quorva::gui::prompter().critical(this, tr("Error"), e.message());
    }
}

void View::onSaveReleased()
{
    const QString fileName = quorva::gui::prompter().saveFileName(
        this, tr("Save frame records to filesystem"), QString(), tr("Dolvane Records (*.dlz)"));
    if (fileName.isEmpty()) {
        return;
    }
    // Saving passes no cancel callback, so the dialog is made without a cancel button.
    auto dialog = progressDialog(this, QStringLiteral("Saving records"));
    try {
        m_recorder.saveRecords(fileName, [&dialog](int value, const QString& label) {
            dialog->setLabelText(label);
            dialog->setValue(value);
        });
    } catch (const dolvane::recorder::FrameRecorderException& e) {
        dialog.reset();
        quorva::gui::prompter().critical(this, tr("Error"), e.message());
    }
}

// No button changes here: that waits for the recorder's started signal, so a start that does not
// happen leaves the panel as it was.
void View::onStartReleased()
{
    m_recorder.start();
}

void View::onStopReleased()
{
    m_recorder.stop();
}

// The list and the count empty through the recorder's cleared signal, not here.
void View::onClearReleased()
{
    if (askDeleteRecords()) {
        m_recorder.clear();
    }
}

// The updated signal also comes back to onConfigUpdated, which blocks the button's signals, so the
// round trip ends there.
void View::onAutoStartToggled(bool on)
{
    m_config.autoRecording = on;
    emit m_config.updated();
}

// Locks what could replace, remove or choose records while new ones are being added. The live and
// auto-start buttons keep their state.
void View::onStartedRecording()
{
    m_open->setEnabled(false);
    m_save->setEnabled(false);
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    m_clear->setEnabled(false);
    m_list->setEnabled(false);
}

// Undoes the lock of onStartedRecording. Save and clear were disabled there, so with no records
// they simply stay off. The connection is read afresh because it may have been lost during the
// recording.
void View::onStoppedRecording()
{
    const bool records = m_recorder.recordCount() > 0;
    m_open->setEnabled(true);
    if (records) {
        m_save->setEnabled(true);
        m_clear->setEnabled(true);
    }
    m_start->setEnabled(connected());
    m_stop->setEnabled(false);
    m_list->setEnabled(true);
}

void View::onConfigUpdated()
{
    // The setting is already stored: the button only follows it, without writing it back.
    const QSignalBlocker quiet(m_autoStart);
    m_autoStart->setChecked(m_config.autoRecording);
}

// The label follows the count during recording too, but save and clear stay locked until
// onStoppedRecording. With 0 records both are off, with 1 or more both are on.
void View::updateRecordsNum()
{
    const int count = m_recorder.recordCount();
    m_count->setText(tr("%1 frame record(s)").arg(count));
    if (!m_recorder.isRecording()) {
        m_save->setEnabled(count > 0);
        m_clear->setEnabled(count > 0);
    }
}

void View::customEvent(QEvent* event)
{
    // The bits are not looked at, since the connection change is the one event subscribed to.
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        // During recording start must stay disabled; onStoppedRecording reads the connection
        // itself afterwards.
        if (!m_recorder.isRecording()) {
            m_start->setEnabled(connected());
        }
        return;
    }
    QWidget::customEvent(event);
}

} // namespace dolvane::windows::record
