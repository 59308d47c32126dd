#pragma once

#include <QDialog>
#include <QTransform>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace dolvane::tasks::calibration {

// The modal dialog "Transformation Setup": turns the image-to-pattern matrix of a found
// calibration pattern (O at (0, 0), X at (1, 0), the Y-axis mark at (0, 1)) into an
// image-to-robot matrix in millimetres, by one of two methods:
// - manual: the length L from O to X; robot = (L u, 0.75 L v) for pattern coordinates (u, v);
// - automatic: the robot coordinates of O and X; robot = O + the rotation that turns the robot
//   x axis onto OX of (d u, 0.75 d v), with d = |OX|.
// OK is disabled while the automatic method has X equal to O, which gives no transform.
class CalibrationDialog : public QDialog {
    Q_OBJECT

public:
    explicit CalibrationDialog(const QTransform& imageToPattern);

    // The result; valid after an accepted run.
    QTransform imageToRobot() const { return m_imageToRobot; }

private slots:
    void methodChanged(bool manual);
    void updateTransform();

private:
    QDoubleSpinBox* coordinateSpin(const QString& toolTip, double value);

    QTransform m_imageToPattern;
    QTransform m_imageToRobot;
    QLabel* m_patternImage = nullptr;
    QRadioButton* m_manualButton = nullptr;
    QRadioButton* m_automaticButton = nullptr;
    QDoubleSpinBox* m_lengthSpin = nullptr;
    QDoubleSpinBox* m_originXSpin = nullptr;
    QDoubleSpinBox* m_originYSpin = nullptr;
    QDoubleSpinBox* m_xPointXSpin = nullptr;
    QDoubleSpinBox* m_xPointYSpin = nullptr;
    QLabel* m_originLabel = nullptr;
    QLabel* m_xPointLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

} // namespace dolvane::tasks::calibration
