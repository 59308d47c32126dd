/*
 * Edits the parameters of the client's AdvancedComparator: the maximum contour error, and the
 * length, distance and angle comparisons with their tolerances. refresh() loads the widgets from
 * the current comparator under m_refreshGuard, and the change slots return early while it is set.
 * A user's change goes through edit(), which copies the current parameters, alters one field and
 * passes the whole set to pushCommand(). Lengths and distances also pass through a LengthScale,
 * since they may be shown in pixels or millimetres; editLength() reads them back in the unit the
 * box displays.
 */
#include "configclient/windows/settings/database/AdvancedCompCtrls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/windows/settings/LengthScale.h"
#include "configclient/windows/settings/database/ComparatorUnits.h"

namespace dolvane::windows::settings::database {

using quorva::com::client::UpdateEvent;
using quorva::database::comparators::AdvancedComparator;

namespace {
// Fraction bits of the stored lengths and distances. Loading and editing a field must use the same
// constant, or a value would come back at another scale.
constexpr int LengthBits = 15;
constexpr int DistanceBits = 28;
} // namespace

AdvancedCompCtrls::AdvancedCompCtrls(quorva::com::client::Client& client,
                                     project::ConfigurationChanges& changes, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_maxErrorBox(new QDoubleSpinBox(this)),
      m_lengthsCheckBox(new QCheckBox(tr("Compare lengths of inner contours"), this)),
      m_anglesCheckBox(new QCheckBox(tr("Compare angles of inner contours"), this)),
      m_distancesCheckBox(new QCheckBox(tr("Compare distances to inner contours"), this)),
      m_rotationCheckBox(new QCheckBox(tr("Correct rotation angle"), this)),
      m_lengthsLabel(new QLabel(tr("Max. difference:"), this)), m_lengthsBox(new QSpinBox(this)),
      m_distancesLabel(new QLabel(tr("Max. difference:"), this)),
      m_distancesBox(new QSpinBox(this)), m_anglesLabel(new QLabel(tr("Max. difference:"), this)),
      m_anglesBox(new QSpinBox(this)),
      m_notices(client, this, {UpdateEvent::DatabaseChanged, UpdateEvent::ComparatorConfigChanged})
{
    m_maxErrorBox->setAlignment(Qt::AlignRight);
    // Typing 120 then emits one valueChanged instead of three for 1, 12 and 120, and so makes one
    // undo step.
    m_maxErrorBox->setKeyboardTracking(false);
    for (QSpinBox* box : {m_lengthsBox, m_distancesBox, m_anglesBox}) {
        box->setAlignment(Qt::AlignRight);
        box->setKeyboardTracking(false);
    }
    m_anglesBox->setSuffix(QStringLiteral(" \u00b0"));
    // Fixed once, as degrees do not depend on the scale; the length and distance boxes get their
    // ranges on each load.
    m_anglesBox->setRange(0, 179);
    m_anglesBox->setSingleStep(1);
    m_lengthsCheckBox->setToolTip(
        tr("Enable/disable template matching feature:\nSpecifies, whether the lengths of inner "
           "contours\nhave to be considered during template matching."));
    m_distancesCheckBox->setToolTip(
        tr("Enable/disable template matching feature:\nSpecifies, whether the distances of inner "
           "contours to\ntheir parental object's center have to be considered\nduring template "
           "matching."));
    m_anglesCheckBox->setToolTip(
        tr("Enable/disable template matching feature:\nSpecifies, whether the angles between "
           "successive\ncountours (with the parental object's center as its\napex), have to be "
           "considered during template\nmatching."));
    m_rotationCheckBox->setToolTip(
        tr("If an object's outer countour is profoundly symmetrical,\ninner contour features may "
           "be used to determine its\ncorrect rotation angle."));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Maximum outer contour error:"), this));
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(m_maxErrorBox);
    errorRow->addSpacing(5);
    layout->addLayout(errorRow);
    const auto differenceRow = [layout](QLabel* label, QSpinBox* box) {
        auto* row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(label);
        row->addSpacing(5);
        row->addWidget(box);
        row->addSpacing(5);
        layout->addLayout(row);
    };
    layout->addWidget(m_lengthsCheckBox);
    differenceRow(m_lengthsLabel, m_lengthsBox);
    layout->addWidget(m_distancesCheckBox);
    differenceRow(m_distancesLabel, m_distancesBox);
    layout->addWidget(m_anglesCheckBox);
    differenceRow(m_anglesLabel, m_anglesBox);
    auto* rotationRow = new QHBoxLayout;
    rotationRow->addSpacing(20);
    rotationRow->addWidget(m_rotationCheckBox);
    layout->addLayout(rotationRow);

    connect(m_maxErrorBox, &QDoubleSpinBox::valueChanged, this,
            &AdvancedCompCtrls::onMaxErrorChanged);
    connect(m_lengthsCheckBox, &QCheckBox::stateChanged, this,
            &AdvancedCompCtrls::onCompareLengthsChanged);
    connect(m_anglesCheckBox, &QCheckBox::stateChanged, this,
            &AdvancedCompCtrls::onCompareAnglesChanged);
    connect(m_distancesCheckBox, &QCheckBox::stateChanged, this,
            &AdvancedCompCtrls::onCompareDistancesChanged);
    connect(m_rotationCheckBox, &QCheckBox::stateChanged, this,
            &AdvancedCompCtrls::onCorrectRotationChanged);
    connect(m_lengthsBox, &QSpinBox::valueChanged, this,
            &AdvancedCompCtrls::onLengthMaxDiffChanged);
    connect(m_anglesBox, &QSpinBox::valueChanged, this, &AdvancedCompCtrls::onAngleMaxDiffChanged);
    connect(m_distancesBox, &QSpinBox::valueChanged, this,
            &AdvancedCompCtrls::onDistanceMaxDiffChanged);

    // Also sets the first visibility of the dependent rows, through showDependents().
    refresh();
}

AdvancedCompCtrls::~AdvancedCompCtrls()
{
    // Stops the notices before the members and the widget base are destroyed.
    m_notices.detach();
}

LengthScale AdvancedCompCtrls::currentScale()
{
    // Built anew on each call, because the transform and the image width it depends on can change
    // while the panel is open.
    return LengthScale::of(m_client.databaseConfig().transform, m_client.imageWidth.load());
}

void AdvancedCompCtrls::pushCommand(const AdvancedComparator& parameters, const QString& text)
{
    m_changes.setDatabaseComparator(parameters, text);
}

// Derives everything from the check boxes, so it has to run after they are set. The tolerance rows
// are hidden, but the rotation box is only disabled and keeps its check mark.
void AdvancedCompCtrls::showDependents()
{
    m_lengthsLabel->setVisible(m_lengthsCheckBox->isChecked());
    m_lengthsBox->setVisible(m_lengthsCheckBox->isChecked());
    m_distancesLabel->setVisible(m_distancesCheckBox->isChecked());
    m_distancesBox->setVisible(m_distancesCheckBox->isChecked());
    m_anglesLabel->setVisible(m_anglesCheckBox->isChecked());
    m_anglesBox->setVisible(m_anglesCheckBox->isChecked());
    m_rotationCheckBox->setEnabled(m_anglesCheckBox->isChecked());
}

// Loads one length or distance box in the current unit. Call it with m_refreshGuard set, since
// changing the range can already alter the value and emit valueChanged.
void AdvancedCompCtrls::loadLengthBox(QSpinBox* box, std::int32_t stored, int fractionBits,
                                      const QString& tip)
{
    const LengthScale scale = currentScale();
    // More than decoration: editLength() reads the unit back from this suffix, so its form of a
    // space and the unit must stay the same in both places.
    box->setSuffix(QLatin1Char(' ') + scale.unit());
    // Set before the value, because QSpinBox clamps a new value to the range in force at that
    // moment.
    box->setRange(scale.shownMinimum(fractionBits), scale.shownMaximum(fractionBits));
    box->setSingleStep(1);
    box->setValue(scale.toShown(stored, fractionBits));
    // Filled last and from the box itself, so that the tooltip names the value after clamping.
    box->setToolTip(tip.arg(QString::number(box->value()), QString::number(box->minimum()),
                            QString::number(box->maximum()), scale.unit()));
}

void AdvancedCompCtrls::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    // Has to stay alive for the whole method, as `parameters` points into the object it owns.
    const auto current = currentComparator(m_client);
    const auto* parameters = dynamic_cast<const AdvancedComparator*>(current.get());
    if (parameters == nullptr) {
        return; // the page replaces this panel on the next notice
    }
    // Each setter below can emit a change signal; unguarded, a single load could push a series of
    // commands.
    m_refreshGuard = true;
    loadMaxErrorBox(m_maxErrorBox, parameters->MaxError);
    m_lengthsCheckBox->setChecked(parameters->CompareLengths);
    loadLengthBox(m_lengthsBox, parameters->LengthsMaxDiff, LengthBits,
                  tr("Value: %1 %4, Range: [%2 - %3] %4\nSpecifies the maximum difference of "
                     "the\n.lengths of two corresponding inner contours."));
    m_distancesCheckBox->setChecked(parameters->CompareDistances);
    loadLengthBox(m_distancesBox, parameters->DistMaxDiff, DistanceBits,
                  tr("Value: %1 %4, Range: [%2 - %3] %4\nSpecifies the maximum difference of "
                     "the distances of\n.two corresponding inner contours to the object "
                     "center."));
    m_anglesCheckBox->setChecked(parameters->CompareAngles);
    m_anglesBox->setValue(anglesShown(parameters->AnglesMaxDiff));
    m_anglesBox->setToolTip(tr("Value: %1 \u00b0, Range: [0 - 179] \u00b0\nSpecifies the maximum "
                               "absolute difference of\nthe angles between successive inner "
                               "contours.")
                                .arg(m_anglesBox->value()));
    m_rotationCheckBox->setChecked(parameters->CorrectRotation);
    // Needed here because the check box slots return under the guard before they reach their own
    // call.
    showDependents();
    m_refreshGuard = false;
}

void AdvancedCompCtrls::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        // Both subscribed kinds lead to the same full reload, so the bits are not examined.
        refresh();
    }
}

// The common path of the parameter edits. `change` receives a copy of the client's current
// parameters, not values gathered from the widgets, so fields other than the edited one keep their
// stored precision.
void AdvancedCompCtrls::edit(const std::function<void(Parameters&)>& change, const QString& text)
{
    const auto current = currentComparator(m_client);
    const auto* parameters = dynamic_cast<const AdvancedComparator*>(current.get());
    // The client may hold a different comparator, or none, by the time of the edit. Unlike
    // refresh(), which returns silently, this tells the user that the input was not stored.
    if (parameters == nullptr) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QStringLiteral("Wrong comparator implementation. The "
                                                        "value could not be set."));
        return;
    }
    AdvancedComparator changed = *parameters;
    change(changed);
    pushCommand(changed, text);
}

// Stores a whole number from a length or distance box as fixed point. `field` selects the member
// to write, which lets both boxes share this code.
void AdvancedCompCtrls::editLength(QSpinBox* box, int value, int fractionBits,
                                   std::int32_t Parameters::*field, const QString& text)
{
    if (m_refreshGuard) {
        return;
    }
    const LengthScale current = currentScale();
    // The unit the box shows decides how its number is read back.
    const bool millimetres = box->suffix() != QStringLiteral(" px");
    // If the unit has changed since the box was loaded, the number still belongs to the unit on
    // display: "12 px" is read as 12 pixels even when the current scale is in millimetres. The
    // replacement scale has that unit and a factor of 0.
    const LengthScale scale =
        current.millimetres() == millimetres ? current : LengthScale(millimetres, 0.0);
    const auto stored = scale.toFixed(value, fractionBits);
    if (!stored) {
        return; // no scale yet: nothing sensible to store
    }
    edit([&](Parameters& p) { p.*field = *stored; }, text);
}

void AdvancedCompCtrls::onMaxErrorChanged(double value)
{
    if (m_refreshGuard) {
        return;
    }
    // The box's number is converted by maxErrorStored() before it enters the parameters.
    edit([value](Parameters& p) { p.MaxError = maxErrorStored(value); },
         QStringLiteral("Change maximum error"));
}

void AdvancedCompCtrls::onCompareLengthsChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    // Shows or hides the tolerance row at once, without waiting for the notice that follows a
    // change.
    showDependents();
    edit([state](Parameters& p) { p.CompareLengths = state == Qt::Checked; },
         QStringLiteral("Toggle comparing lengths"));
}

void AdvancedCompCtrls::onCompareAnglesChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    // Switches the rotation box along with the angle row. Clearing this option leaves the stored
    // CorrectRotation as it was.
    showDependents();
    edit([state](Parameters& p) { p.CompareAngles = state == Qt::Checked; },
         QStringLiteral("Toggle comparing angles"));
}

void AdvancedCompCtrls::onCompareDistancesChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    showDependents();
    edit([state](Parameters& p) { p.CompareDistances = state == Qt::Checked; },
         QStringLiteral("Toggle comparing distances"));
}

void AdvancedCompCtrls::onCorrectRotationChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    // Touches only its own flag; no row depends on this box, so showDependents() is not needed.
    edit([state](Parameters& p) { p.CorrectRotation = state == Qt::Checked; },
         QStringLiteral("Toggle angle correction"));
}

void AdvancedCompCtrls::onLengthMaxDiffChanged(int value)
{
    // The guard is checked inside editLength(), for this slot and the distance one.
    editLength(m_lengthsBox, value, LengthBits, &Parameters::LengthsMaxDiff,
               QStringLiteral("Change maximum length difference"));
}

void AdvancedCompCtrls::onDistanceMaxDiffChanged(int value)
{
    editLength(m_distancesBox, value, DistanceBits, &Parameters::DistMaxDiff,
               QStringLiteral("Change maximum distance difference"));
}

void AdvancedCompCtrls::onAngleMaxDiffChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    // The box holds whole degrees from 0 to 179; anglesStored() turns them into the record's form.
    edit([value](Parameters& p) { p.AnglesMaxDiff = anglesStored(value); },
         QStringLiteral("Change maximum angle difference"));
}

} // namespace dolvane::windows::settings::database
