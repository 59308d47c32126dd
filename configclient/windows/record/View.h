#pragma once

#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "configclient/recorder/FrameRecord.h"

class QLabel;
class QToolButton;

namespace dolvane {
class DolvaneConfig;
}
namespace dolvane::recorder {
class FrameRecorder;
}

namespace dolvane::windows::record {

class RecordTreeWidget;

// The recorder panel: open and save record files, start and stop recording, clear the records,
// switch auto-recording, and the record list whose entries replay their records. It holds no
// records; it mirrors the recorder through its signals.
class View : public QWidget {
    Q_OBJECT

public:
    View(dolvane::recorder::FrameRecorder& recorder, quorva::com::client::Client& client,
         DolvaneConfig& config, QWidget* parent = nullptr);
    // On the project's recorder, client and the recording settings.
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    QToolButton* openButton() const { return m_open; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* startButton() const { return m_start; }
    QToolButton* stopButton() const { return m_stop; }
    // Back to the live frames; enabled while a record is shown.
    QToolButton* liveButton() const { return m_live; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* autoStartButton() const { return m_autoStart; }
    RecordTreeWidget* recordList() const { return m_list; }
    QLabel* countLabel() const { return m_count; }

public slots:
    void onOpenReleased();
    void onSaveReleased();
    void onStartReleased();
    void onStopReleased();
    void onClearReleased();
    void onAutoStartToggled(bool on);
    void onStartedRecording();
    void onStoppedRecording();
    void onConfigUpdated();
    void updateRecordsNum();

protected:
    void customEvent(QEvent* event) override;

private:
    bool askDeleteRecords();
    bool connected() const;

    dolvane::recorder::FrameRecorder& m_recorder;
    quorva::com::client::Client& m_client;
    DolvaneConfig& m_config;
    QToolButton* m_open;
    QToolButton* m_save;
    QToolButton* m_start;
    QToolButton* m_stop;
    QToolButton* m_live;
    QToolButton* m_clear;
    QToolButton* m_autoStart;
    RecordTreeWidget* m_list;
    QLabel* m_count;
    // Last member: stops listening before the widgets go.
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::record
