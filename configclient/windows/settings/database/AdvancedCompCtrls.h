#pragma once

#include <QWidget>
#include <functional>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/database/comparators/AdvancedComparator.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings {
class LengthScale;
}

namespace dolvane::windows::settings::database {

// Panel of the comparator "Outer and inner contours": the maximum outer contour error and which
// inner contour features are compared, with their largest differences (lengths and distances in
// pixels or, after a calibration, millimetres; angles in degrees). Reloads on the notices of
// kinds 3 and 7; every edit is a ModifyComparatorCmd<AdvancedComparator>.
class AdvancedCompCtrls : public QWidget {
    Q_OBJECT

public:
    AdvancedCompCtrls(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                      QWidget* parent = nullptr);
    ~AdvancedCompCtrls() override;

    void pushCommand(const quorva::database::comparators::AdvancedComparator& parameters,
                     const QString& text);
    void refresh();

    QDoubleSpinBox* maxErrorBox() const { return m_maxErrorBox; }
    QCheckBox* lengthsCheckBox() const { return m_lengthsCheckBox; }
    QCheckBox* anglesCheckBox() const { return m_anglesCheckBox; }
    QCheckBox* distancesCheckBox() const { return m_distancesCheckBox; }
    QCheckBox* rotationCheckBox() const { return m_rotationCheckBox; }
    QSpinBox* lengthsBox() const { return m_lengthsBox; }
    QSpinBox* distancesBox() const { return m_distancesBox; }
    QSpinBox* anglesBox() const { return m_anglesBox; }

public slots:
    void onMaxErrorChanged(double value);
    void onCompareLengthsChanged(int state);
    void onCompareAnglesChanged(int state);
    void onCompareDistancesChanged(int state);
    void onCorrectRotationChanged(int state);
    void onLengthMaxDiffChanged(int value);
    void onAngleMaxDiffChanged(int value);
    void onDistanceMaxDiffChanged(int value);

protected:
    void customEvent(QEvent* event) override;

private:
    using Parameters = quorva::database::comparators::AdvancedComparator;
    LengthScale currentScale();
    void showDependents();
    void loadLengthBox(QSpinBox* box, std::int32_t stored, int fractionBits, const QString& tip);
    // Copies the client's comparator, lets `change` edit it and pushes the step; a comparator of
    // another kind pushes nothing and says so.
    void edit(const std::function<void(Parameters&)>& change, const QString& text);
    void editLength(QSpinBox* box, int value, int fractionBits, std::int32_t Parameters::*field,
                    const QString& text);

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QDoubleSpinBox* m_maxErrorBox;
    QCheckBox* m_lengthsCheckBox;
    QCheckBox* m_anglesCheckBox;
    QCheckBox* m_distancesCheckBox;
    QCheckBox* m_rotationCheckBox;
    QLabel* m_lengthsLabel;
    QSpinBox* m_lengthsBox;
    QLabel* m_distancesLabel;
    QSpinBox* m_distancesBox;
    QLabel* m_anglesLabel;
    QSpinBox* m_anglesBox;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::database
