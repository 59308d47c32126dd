#pragma once

#include <QString>
#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/analysis/AnalyzerConfig.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings {
class LengthScale;
}

namespace dolvane::windows::settings::analyzer {

// The settings page "Analyzer Configuration": shows the protocol client's analyzer record and
// turns every edit into a ModifyAnalyzerConfigCmd on the undo stack. What the page shows always
// comes from the client: an edit pushes a command, whose notice (kind 5) makes the page re-read
// the record; a database configuration notice (kind 6) re-reads it too, since the transform
// decides whether lengths are shown in pixels or millimetres.
class AnalyzerConfigView : public QWidget {
    Q_OBJECT

public:
    AnalyzerConfigView(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                       QWidget* parent = nullptr);
    ~AnalyzerConfigView() override;

    // Pushes a step from the client's current record to `config`; pushing applies it.
    void pushCommand(const quorva::analysis::AnalyzerConfig& config, const QString& text);
    // Reloads every widget from the client's record; pushes nothing.
    void refresh();

public slots:
    void onExtractorModuleChanged(const QString& name);
    void onPolygonErrorUpdate(int value);
    void onPolygonErrorChanged(int value);
    void onMinPolygonSizeChanged(int value);
    void onMaxPolygonSizeChanged(int value);
    void onAllowNestedObjectsChanged(int state);
    void onPerformLensCorrectionChanged(int state);
    void onResetClippingFramePressed();

protected:
    void customEvent(QEvent* event) override;

private:
    LengthScale currentScale();
    void refreshLengthBox(QSpinBox* box, std::int32_t value, const QString& tooltip);
    void changeLength(QSpinBox* box, int value,
                      std::int32_t quorva::analysis::AnalyzerConfig::*field, const QString& text);
    quorva::analysis::AnalyzerConfig clientRecord();

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QComboBox* m_extractorSelector;
    QSlider* m_simplificationSlider;
    QLabel* m_percentageLabel;
    QSpinBox* m_minimumLengthBox;
    QSpinBox* m_maximumLengthBox;
    QCheckBox* m_nestedObjectsBox;
    QCheckBox* m_lensCorrectionBox;
    QPushButton* m_resetButton;
    bool m_refreshGuard = false;
    // Last: the first member destroyed, so no notice is in flight while the rest goes.
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::analyzer
