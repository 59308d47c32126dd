/*
 * Edits the recording settings through a check box and a spin box. The constructor loads both from
 * DolvaneConfig, and changes stay in the widgets until apply() writes them back.
 */
#include "configclient/option/RecordSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "configclient/DolvaneConfig.h"
#include "platform/kelm_qt/gui/widgets/LabeledSpinBox.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::option {

RecordSettings::RecordSettings(QWidget* parent)
    : Page(parent), m_autoRecording(new QCheckBox(this)),
      m_maxRecords(new kelm::qt::gui::widgets::LabeledSpinBox(this))
{
    const DolvaneConfig& config = DolvaneConfig::singleton();
    m_autoRecording->setChecked(config.autoRecording.load());
    // The range comes before the value because a Qt spin box clamps to its current range: under
    // the default maximum of 99, a stored 200 would show as 99.
    m_maxRecords->setMinimum(DolvaneConfig::MinFrameRecords);
    m_maxRecords->setMaximum(DolvaneConfig::MaxFrameRecords);
    m_maxRecords->setValue(config.maxFrameRecords.load());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_autoRecording, 0, Qt::AlignLeft);
    layout->addWidget(m_maxRecords, 0, Qt::AlignLeft);
    layout->addStretch();

    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &RecordSettings::translate);
    // The signal reports only later changes, so the first texts need this direct call.
    translate();
}

void RecordSettings::translate()
{
    setTitle(tr("Frame Recording"));
    m_autoRecording->setText(tr("Automatically start recording on connection "));
    m_maxRecords->setLabel(tr("Maximum number of records"));
}

bool RecordSettings::apply()
{
    DolvaneConfig& config = DolvaneConfig::singleton();
    config.autoRecording = m_autoRecording->isChecked();
    // A directly connected slot sees the new recording flag but still the old record limit here;
    // the second signal follows once both are stored.
    emit config.updated();
    config.maxFrameRecords = m_maxRecords->value();
    emit config.updated();
    return true;
}

} // namespace dolvane::option
