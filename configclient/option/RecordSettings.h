#pragma once

#include "platform/kelm_qt/gui/option/Page.h"

class QCheckBox;

namespace kelm::qt::gui::widgets {
class LabeledSpinBox;
}

namespace dolvane::option {

// The options page "Frame Recording": whether recording starts on connection and how many
// frame records the recorder keeps (1 to 1000).
class RecordSettings : public kelm::qt::gui::option::Page {
    Q_OBJECT

public:
    explicit RecordSettings(QWidget* parent = nullptr);

    QCheckBox* autoRecordingBox() const { return m_autoRecording; }
    kelm::qt::gui::widgets::LabeledSpinBox* maxRecordsBox() const { return m_maxRecords; }

    // Stores both values in the recording settings, emitting updated() after each; always true.
    bool apply() override;

public slots:
    void translate();

private:
    QCheckBox* m_autoRecording;
    kelm::qt::gui::widgets::LabeledSpinBox* m_maxRecords;
};

} // namespace dolvane::option
