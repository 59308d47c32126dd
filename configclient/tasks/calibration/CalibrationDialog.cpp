/*
 * Asks for the real size or position of the calibration pattern and keeps a finished
 * image-to-robot matrix ready for the caller. The constructor builds the widgets, connects them
 * and then checks the manual button, which runs methodChanged and, through it, updateTransform.
 * From then on a change of method or of a number leads back to updateTransform, which rebuilds the
 * result from the unchanged pattern matrix, so inputs do not accumulate. The radio button state
 * decides which fields are read, and the OK button follows whether those fields give a usable
 * matrix.
 */
#include "configclient/tasks/calibration/CalibrationDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace dolvane::tasks::calibration {

namespace {

const QString GreyLetter =
    QStringLiteral("QLabel { font-size:16pt; font-weight:bold; color:#666666 }");
// The %1 is filled in by arg() with the letter's colour when the automatic method is active.
const QString ColouredLetter =
    QStringLiteral("QLabel { font-size:16pt; font-weight:bold; color:%1 }");
const QString BoldButton = QStringLiteral("QRadioButton { font-weight: bold; }");
const QString NormalButton = QStringLiteral("QRadioButton { font-weight: normal; }");

// Selecting the whole text lets the user type a new number straight over the old one. The spin box
// must be enabled by then, because Qt ignores setFocus on a disabled widget.
void focusAll(QDoubleSpinBox* spin)
{
    spin->setFocus();
    spin->selectAll();
}

} // namespace

// The widgets are created without a parent and are adopted by the dialog once their layouts hang
// under the top layout, so a widget added here must also go into a layout to be shown and deleted
// with the dialog.
CalibrationDialog::CalibrationDialog(const QTransform& imageToPattern)
    : QDialog(nullptr), m_imageToPattern(imageToPattern)
{
    setWindowTitle(QStringLiteral("Transformation Setup"));
    setStyleSheet(QStringLiteral("QDialog { background-color: #ffffff; }"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(630, 257);

    m_patternImage = new QLabel;
    m_patternImage->setPixmap(QPixmap(QStringLiteral(":/images/pattern_length.png")));

    m_manualButton = new QRadioButton(tr("Manual calibration"));
    auto* manualText = new QLabel(tr("Enter the illustratet length in millimeters."));
    m_lengthSpin = new QDoubleSpinBox;
    m_lengthSpin->setToolTip(tr("Range: [10 mm - 500 mm]\nLength between the origin and the\n"
                                "rightmost point of the X-axis in\nthe calibration pattern."));
    // The range must be set before the value: a fresh QDoubleSpinBox ends at 99.99 and would cut
    // the 100 down to that. The limits are also written out in the tool tip, so change both
    // together.
    m_lengthSpin->setRange(10.0, 500.0);
    m_lengthSpin->setDecimals(2);
    m_lengthSpin->setValue(100.0);
    m_lengthSpin->setSuffix(QStringLiteral(" mm"));
    m_lengthSpin->setSingleStep(1.0);
    m_lengthSpin->setMinimumWidth(85);
    m_lengthSpin->setAlignment(Qt::AlignRight);
    // Without keyboard tracking, a typed number is reported only when the entry is finished, so
    // typing 250 does not compute a matrix for 2 and 25 on the way.
    m_lengthSpin->setKeyboardTracking(false);

    m_automaticButton = new QRadioButton(tr("Automatic calibration"));
    auto* automaticText = new QLabel(tr("Enter the X/Y-coordinates of the illustrated points "
                                        "with respect to the robot's coordinate system."));
    automaticText->setWordWrap(true);
    m_originLabel = new QLabel(QStringLiteral("O"));
    m_xPointLabel = new QLabel(QStringLiteral("X"));
    m_originXSpin = coordinateSpin(tr("Range: [-500 mm - 500 mm]\nX-coordinate of the origin in "
                                      "the\ncalibration pattern."),
                                   0.0);
    m_originYSpin = coordinateSpin(tr("Range: [-500 mm - 500 mm]\nY-coordinate of the origin in "
                                      "the\ncalibration pattern."),
                                   0.0);
    m_xPointXSpin = coordinateSpin(tr("Range: [-500 mm - 500 mm]\nX-coordinate of the rightmost "
                                      "point on\nthe X-axis in the calibration pattern."),
                                   100.0);
    m_xPointYSpin = coordinateSpin(tr("Range: [-500 mm - 500 mm]\nY-coordinate of the rightmost "
                                      "point on\nthe X-axis in the calibration pattern."),
                                   0.0);

    m_buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    m_manualButton->setObjectName(QStringLiteral("manualButton"));
    m_automaticButton->setObjectName(QStringLiteral("automaticButton"));
    m_lengthSpin->setObjectName(QStringLiteral("lengthSpin"));
    m_originXSpin->setObjectName(QStringLiteral("originXSpin"));
    m_originYSpin->setObjectName(QStringLiteral("originYSpin"));
    m_xPointXSpin->setObjectName(QStringLiteral("xPointXSpin"));
    m_xPointYSpin->setObjectName(QStringLiteral("xPointYSpin"));
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto* grid = new QGridLayout;
    // The letter spans both rows, so it stands beside the X and Y fields of its point. Column 3
    // stays empty as a gap between the two points.
    grid->addWidget(m_originLabel, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("X =")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y =")), 1, 1);
    grid->addWidget(m_originXSpin, 0, 2);
    grid->addWidget(m_originYSpin, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(3, 10);
    grid->addWidget(m_xPointLabel, 0, 4, 2, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("X =")), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Y =")), 1, 5);
    grid->addWidget(m_xPointXSpin, 0, 6);
    grid->addWidget(m_xPointYSpin, 1, 6);
    grid->setColumnStretch(6, 1);

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(new QLabel(QStringLiteral("L =")));
    lengthRow->addSpacing(5);
    lengthRow->addWidget(m_lengthSpin);
    lengthRow->addStretch();
    auto* manualColumn = new QVBoxLayout;
    manualColumn->addWidget(manualText);
    manualColumn->addLayout(lengthRow);
    auto* manualRow = new QHBoxLayout;
    manualRow->addSpacing(19);
    manualRow->addLayout(manualColumn);

    auto* automaticColumn = new QVBoxLayout;
    automaticColumn->addWidget(automaticText);
    automaticColumn->addSpacing(5);
    automaticColumn->addLayout(grid);
    auto* automaticRow = new QHBoxLayout;
    automaticRow->addSpacing(19);
    automaticRow->addLayout(automaticColumn);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(10, 10, 10, 10);
    right->addWidget(m_manualButton);
    right->addLayout(manualRow);
    right->addSpacing(15);
    right->addWidget(m_automaticButton);
    right->addLayout(automaticRow);
    right->addSpacing(15);
    right->addStretch();
    right->addWidget(m_buttonBox, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_patternImage);
    top->addLayout(right, 1);
    top->addSpacing(10);

    // The spin boxes are connected only after their start values are set and the button box
    // exists, since updateTransform uses that box.
    for (QDoubleSpinBox* spin :
         {m_lengthSpin, m_originXSpin, m_originYSpin, m_xPointXSpin, m_xPointYSpin}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, &CalibrationDialog::updateTransform);
    }
    // One connection covers both directions: the radio buttons share the dialog as parent and
    // exclude each other, so choosing the automatic one unchecks this one and delivers false.
    connect(m_manualButton, &QRadioButton::toggled, this, &CalibrationDialog::methodChanged);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Must stay after the connections. A new radio button is unchecked, so this emits
    // toggled(true), which sets the enabled fields, the styles and the first matrix.
    m_manualButton->setChecked(true);
}

// Sets the range before the value, so that neither a negative coordinate nor the 100 of the X
// point is clamped to the default range of 0 to 99.99. The caller has to place the returned box in
// a layout, which gives it an owner.
QDoubleSpinBox* CalibrationDialog::coordinateSpin(const QString& toolTip, double value)
{
    auto* spin = new QDoubleSpinBox;
    spin->setToolTip(toolTip);
    spin->setRange(-500.0, 500.0);
    spin->setDecimals(2);
    spin->setValue(value);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setSingleStep(1.0);
    spin->setMinimumWidth(75);
    spin->setAlignment(Qt::AlignRight);
    spin->setKeyboardTracking(false);
    return spin;
}

// Switches the fields, picture and highlighting to the chosen method. The fields are enabled
// before focusAll runs, as a disabled one would not take the focus. The matrix is recomputed at
// the end because the other method reads other fields, whose values may have stayed the same and
// so sent no signal.
void CalibrationDialog::methodChanged(bool manual)
{
    m_manualButton->setStyleSheet(manual ? BoldButton : NormalButton);
    m_automaticButton->setStyleSheet(manual ? NormalButton : BoldButton);
    m_patternImage->setPixmap(QPixmap(manual ? QStringLiteral(":/images/pattern_length.png")
                                             : QStringLiteral(":/images/pattern_OX.png")));
    m_lengthSpin->setEnabled(manual);
    for (QDoubleSpinBox* spin : {m_originXSpin, m_originYSpin, m_xPointXSpin, m_xPointYSpin}) {
        spin->setEnabled(!manual);
    }
    m_originLabel->setStyleSheet(manual ? GreyLetter : ColouredLetter.arg("#d10073"));
    m_xPointLabel->setStyleSheet(manual ? GreyLetter : ColouredLetter.arg("#009933"));
    focusAll(manual ? m_lengthSpin : m_originXSpin);
    updateTransform();
}

void CalibrationDialog::updateTransform()
{
    bool usable = true;
    if (m_manualButton->isChecked()) {
        const double length = m_lengthSpin->value();
        // QTransform products apply the left factor first: image to pattern, then pattern to
        // millimetres. With a length of 100, pattern point (1, 0) goes to (100, 0) and (0, 1) to
        // (0, 75), as the Y-axis mark lies at three quarters of the X distance.
        m_imageToRobot = m_imageToPattern * QTransform(length, 0.0, 0.0, 0.75 * length, 0.0, 0.0);
    } else {
        const double dX = m_xPointXSpin->value() - m_originXSpin->value();
        const double dY = m_xPointYSpin->value() - m_originYSpin->value();
        const double d = std::sqrt(dX * dX + dY * dY);
        // X on O leaves no direction and no scale: nothing to accept.
        usable = d > 0.0;
        if (usable) {
            // acos gives only 0 to 180 degrees, so the sign of dY picks the half plane. For dX = 0
            // and dY = -100 it yields 90, which becomes -90. The division relies on the check that
            // d is above zero.
            double theta = std::acos(dX / d) * 180.0 / 3.141592653589793;
            if (dY < 0.0) {
                theta = -theta;
            }
            QTransform rotation;
            rotation.rotate(theta);
            // The order is scale, rotate, then shift; shifting earlier would scale or turn the
            // origin as well. With O = (10, 20) and X = (10, 120), d is 100 and theta is 90:
            // pattern point (1, 0) goes to (100, 0), then (0, 100), then (10, 120), while (0, 1)
            // goes to (0, 75), (-75, 0) and (-65, 20).
            m_imageToRobot =
                m_imageToPattern * QTransform(d, 0.0, 0.0, 0.75 * d, 0.0, 0.0) * rotation *
                QTransform(1.0, 0.0, 0.0, 1.0, m_originXSpin->value(), m_originYSpin->value());
        }
    }
    // When the points coincide, m_imageToRobot still holds the matrix of the previous input, so
    // the disabled button is what keeps that stale result from being accepted.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(usable);
}

} // namespace dolvane::tasks::calibration
