/*
 * Shows the client's breakup record as a checkable group box with one length box, and turns edits
 * into steps on the change recorder. An edit copies the client's record, changes one field and
 * pushes it; update notices lead back to refresh(), which reloads both controls. m_refreshGuard
 * separates the two directions, so loading a value does not count as an edit.
 */
#include "configclient/windows/settings/breakup/BreakupConfigView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/windows/settings/LengthScale.h"

namespace dolvane::windows::settings::breakup {

using quorva::breakup::BreakupConfig;
using quorva::com::client::UpdateEvent;

namespace {
// Handed to the LengthScale calls for range, display and storage alike. They must agree, or a
// length would come back from the box as a different one.
constexpr int CutFractionBits = 30;
} // namespace

// The cut length box takes m_groupBox as its parent, so m_groupBox must stay declared before
// m_cutLengthBox: members are initialised in the order of their declaration.
BreakupConfigView::BreakupConfigView(quorva::com::client::Client& client,
                                     project::ConfigurationChanges& changes, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_groupBox(new QGroupBox(tr("Enable breaking up objects"), this)),
      m_cutLengthBox(new QSpinBox(m_groupBox)),
      m_notices(client, this,
                {UpdateEvent::DatabaseConfigChanged, UpdateEvent::BreakupConfigChanged})
{
    // A checkable group box disables its children while unchecked, so the cut length can be edited
    // only while breakup is enabled.
    m_groupBox->setCheckable(true);
    m_groupBox->setToolTip(tr("If enabled, Quorva tries to divide unknown objects into smaller "
                              "parts,\nthat are re-comapred to the database templates."));
    m_cutLengthBox->setAlignment(Qt::AlignRight);
    // A typed number is reported once, on Enter or loss of focus, and so makes one step instead of
    // one per digit.
    m_cutLengthBox->setKeyboardTracking(false);

    auto* row = new QHBoxLayout(m_groupBox);
    row->addWidget(new QLabel(tr("Maximum cut length:"), m_groupBox));
    row->addSpacing(5);
    row->addWidget(m_cutLengthBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_groupBox);
    layout->addStretch();

    connect(m_groupBox, &QGroupBox::toggled, this, &BreakupConfigView::onEnabledToggled);
    connect(m_cutLengthBox, &QSpinBox::valueChanged, this,
            &BreakupConfigView::onMaxCutLengthChanged);

    refresh();
}

BreakupConfigView::~BreakupConfigView()
{
    m_notices.detach();
}

void BreakupConfigView::pushCommand(const BreakupConfig& config, const QString& text)
{
    m_changes.setBreakupConfig(config, text);
}

LengthScale BreakupConfigView::currentScale()
{
    return LengthScale::of(m_client.databaseConfig().transform, m_client.imageWidth.load());
}

void BreakupConfigView::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    // setChecked(), setRange() and setValue() can emit the signals connected in the constructor;
    // with the guard up their handlers return before pushing.
    m_refreshGuard = true;
    const BreakupConfig config = m_client.breakupConfig();
    m_groupBox->setChecked(config.Enabled);
    const LengthScale scale = currentScale();
    m_cutLengthBox->setSuffix(QLatin1Char(' ') + scale.unit());
    // The range goes first, as setValue() clamps to the range in force. The tooltip below reads
    // the box afterwards and so shows the clamped value.
    m_cutLengthBox->setRange(scale.shownMinimum(CutFractionBits),
                             scale.shownMaximum(CutFractionBits));
    m_cutLengthBox->setSingleStep(1);
    m_cutLengthBox->setValue(scale.toShown(config.MaxCutLength, CutFractionBits));
    m_cutLengthBox->setToolTip(
        tr("Value: %1 %4, Range: [%2 - %3] %4\nMaximum length of a cut breaking up an object. "
           "After\ncalibration, this value can be specified in millimeters.")
            .arg(QString::number(m_cutLengthBox->value()),
                 QString::number(m_cutLengthBox->minimum()),
                 QString::number(m_cutLengthBox->maximum()), scale.unit()));
    m_refreshGuard = false;
}

void BreakupConfigView::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

void BreakupConfigView::onEnabledToggled(bool on)
{
    if (m_refreshGuard) {
        return;
    }
    // Read afresh from the client, so the step changes Enabled and keeps the cut length stored
    // there, not the converted number in the box.
    BreakupConfig config = m_client.breakupConfig();
    config.Enabled = on;
    pushCommand(config, QStringLiteral("Toggled object breakup"));
}

void BreakupConfigView::onMaxCutLengthChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    const LengthScale current = currentScale();
    // The unit the box shows decides how its number is read back.
    const bool millimetres = m_cutLengthBox->suffix() != QStringLiteral(" px");
    // If the unit has changed since the last refresh, the current scale does not fit the number on
    // display. A scale in the box's own unit, built with 0.0, takes its place, and the edit is
    // dropped if that yields no value.
    const LengthScale scale =
        current.millimetres() == millimetres ? current : LengthScale(millimetres, 0.0);
    const auto stored = scale.toFixed(value, CutFractionBits);
    if (!stored) {
        return; // no scale yet: nothing sensible to store
    }
    BreakupConfig config = m_client.breakupConfig();
    config.MaxCutLength = *stored;
    pushCommand(config, QStringLiteral("Change maximum object overlapping"));
}

} // namespace dolvane::windows::settings::breakup
