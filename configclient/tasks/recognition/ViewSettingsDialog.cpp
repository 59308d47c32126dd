/*
 * Builds a dialog of check boxes, checkable groups, a slider and a number box over a ViewSettings
 * object owned elsewhere. The constructor creates the controls, lays them out, fills them from the
 * settings and only then connects their signals. From there on each user change runs a slot that
 * writes one member of the shared object straight away. The dialog keeps no copy of the values and
 * does not call ViewSettings::save, so storing them permanently is up to the code that owns the
 * settings.
 */
#include "configclient/tasks/recognition/ViewSettingsDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "configclient/tasks/recognition/ViewSettings.h"

namespace dolvane::tasks::recognition {

// The settings are held by reference and must outlive the dialog. The dialog itself has no Qt
// parent, so its creator is responsible for deleting it, while the controls are deleted with it
// through their parents. Members are initialised in the order the class declares them, so each
// group must stay declared before the controls that take it as parent; otherwise they would
// receive an uninitialised pointer.
ViewSettingsDialog::ViewSettingsDialog(ViewSettings& settings)
    : QDialog(nullptr), polygonsBox(new QCheckBox(QStringLiteral("Polygons"), this)),
      polygonPointsBox(new QCheckBox(QStringLiteral("Polygon points"), this)),
      boundingBoxesBox(new QCheckBox(QStringLiteral("Bounding boxes"), this)),
      clippingFrameBox(new QCheckBox(QStringLiteral("Clipping frame"), this)),
      roiBox(new QCheckBox(QStringLiteral("Region of interest\n(ROI)"), this)),
      statisticsBox(new QCheckBox(QStringLiteral("Statistics"), this)),
      cutsBox(new QCheckBox(QStringLiteral("Cuts"), this)),
      innerContoursBox(new QCheckBox(QStringLiteral("Inner Contours"), this)),
      axesBox(new QCheckBox(QStringLiteral("Axes"), this)),
      fourierGroup(new QGroupBox(tr("Fourier descriptors"), this)),
      fourierSlider(new QSlider(Qt::Horizontal, fourierGroup)),
      matchingsGroup(new QGroupBox(tr("Matchings"), this)),
      alwaysButton(new QRadioButton(tr("Always"), matchingsGroup)),
      onMouseOverButton(new QRadioButton(tr("On mouse over"), matchingsGroup)),
      gridGroup(new QGroupBox(tr("Grid"), this)), gridSizeBox(new QDoubleSpinBox(gridGroup)),
      m_settings(settings)
{
    setWindowTitle(QStringLiteral("View Settings"));
    // A checkable group box serves as an on/off flag with its details inside: Qt disables the
    // child controls while the group is unchecked, but they keep their values.
    for (QGroupBox* group : {fourierGroup, matchingsGroup, gridGroup}) {
        group->setCheckable(true);
    }
    gridSizeBox->setSuffix(QStringLiteral(" mm"));
    gridSizeBox->setRange(ViewSettings::SmallestGridSize, ViewSettings::LargestGridSize);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    // Accepting only closes the dialog with a result code; the slots have already written the
    // values by then.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* fourierLayout = new QVBoxLayout(fourierGroup);
    fourierLayout->addWidget(new QLabel(tr("Number of descriptors:"), fourierGroup));
    fourierLayout->addWidget(fourierSlider);
    auto* matchingsLayout = new QVBoxLayout(matchingsGroup);
    matchingsLayout->addWidget(alwaysButton);
    matchingsLayout->addWidget(onMouseOverButton);
    auto* gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->addWidget(new QLabel(tr("Grid size:"), gridGroup));
    gridLayout->addWidget(gridSizeBox);

    auto* layout = new QHBoxLayout(this);
    // The two columns are created without a parent and pass to the outer layout when they are
    // added to it below.
    auto* left = new QVBoxLayout;
    for (QWidget* box : {polygonsBox, polygonPointsBox, innerContoursBox, boundingBoxesBox, cutsBox,
                         roiBox, clippingFrameBox, axesBox, statisticsBox}) {
        left->addWidget(box);
    }
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fourierGroup);
    right->addWidget(matchingsGroup);
    right->addWidget(gridGroup);
    // The stretch takes up the spare height, which keeps the OK button at the bottom of the
    // column.
    right->addStretch(20);
    right->addWidget(okButton);
    layout->addLayout(left);
    layout->addLayout(right);

    // All controls are filled before any signal is connected, so opening the dialog does not write
    // to the settings. This matters where a control cannot show the stored value exactly, as with
    // an even Fourier size.
    polygonsBox->setChecked(settings.showPolygons);
    polygonPointsBox->setChecked(settings.showPolygonPoints);
    boundingBoxesBox->setChecked(settings.showBoundingBoxes);
    clippingFrameBox->setChecked(settings.showObjArea);
    roiBox->setChecked(settings.showROI);
    statisticsBox->setChecked(settings.showStatistics);
    cutsBox->setChecked(settings.showCuts);
    innerContoursBox->setChecked(settings.showInnerContours);
    axesBox->setChecked(settings.showAxes);
    fourierGroup->setChecked(settings.showFourierDescriptors);
    matchingsGroup->setChecked(settings.showMatchings);
    gridGroup->setChecked(settings.showGrid);
    alwaysButton->setChecked(settings.matchingsAlways);
    // The two buttons share a parent and are therefore mutually exclusive. Setting both from the
    // same flag, one inverted, makes sure that one of them is selected from the start.
    onMouseOverButton->setChecked(!settings.matchingsAlways);
    fourierSlider->setTracking(true);
    // Positions 1 to 7 stand for the odd sizes 3 to 15, which match the smallest and largest
    // Fourier size in ViewSettings. A change to those limits needs a change here too.
    fourierSlider->setRange(1, 7);
    // Inverse of the formula in onFourierDescriptorsChanged: 15 gives 7 and 3 gives 1. Integer
    // division rounds an even size down, so 8 shows as position 3, which stands for 7; the stored
    // 8 remains until the slider is moved.
    fourierSlider->setValue((settings.fourierDescriptorsSize - 1) / 2);
    gridSizeBox->setValue(settings.gridSize);

    connect(polygonsBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowPolygonsChanged);
    connect(polygonPointsBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowPolygonPointsChanged);
    connect(boundingBoxesBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowBoundingBoxesChanged);
    connect(clippingFrameBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowValidObjAreaChanged);
    connect(roiBox, &QCheckBox::stateChanged, this, &ViewSettingsDialog::onShowROIChanged);
    connect(fourierGroup, &QGroupBox::toggled, this,
            &ViewSettingsDialog::onFourierDescriptorsToggled);
    connect(matchingsGroup, &QGroupBox::toggled, this, &ViewSettingsDialog::onMatchingsToggled);
    // Choosing one button unchecks the other, so a single click runs both radio button slots. They
    // write the same value, and their order does not matter.
    connect(alwaysButton, &QRadioButton::toggled, this, &ViewSettingsDialog::onRbMaAlwaysToggled);
    connect(onMouseOverButton, &QRadioButton::toggled, this,
            &ViewSettingsDialog::onRbMaOnMouseOverToggled);
    connect(statisticsBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowStatisticsChanged);
    connect(cutsBox, &QCheckBox::stateChanged, this, &ViewSettingsDialog::onShowCutsChanged);
    connect(innerContoursBox, &QCheckBox::stateChanged, this,
            &ViewSettingsDialog::onShowInnerContoursChanged);
    // With tracking on, this signal arrives while the handle is being dragged, not just on
    // release, so the setting follows the drag.
    connect(fourierSlider, &QSlider::valueChanged, this,
            &ViewSettingsDialog::onFourierDescriptorsChanged);
    connect(gridSizeBox, &QDoubleSpinBox::valueChanged, this,
            &ViewSettingsDialog::onGridSizeChanged);
    connect(gridGroup, &QGroupBox::toggled, this, &ViewSettingsDialog::onGridToggled);
    connect(axesBox, &QCheckBox::stateChanged, this, &ViewSettingsDialog::onShowAxesChanged);
}

// The check box signal carries a Qt::CheckState as an int, where checked is 2 and not 1. Comparing
// with Qt::Checked turns it into the flag; the other check box slots work the same way.
void ViewSettingsDialog::onShowPolygonsChanged(int state)
{
    m_settings.showPolygons = state == Qt::Checked;
}
void ViewSettingsDialog::onShowPolygonPointsChanged(int state)
{
    m_settings.showPolygonPoints = state == Qt::Checked;
}
void ViewSettingsDialog::onShowBoundingBoxesChanged(int state)
{
    m_settings.showBoundingBoxes = state == Qt::Checked;
}
// Belongs to the "Clipping frame" box; the flag behind it is showObjArea.
void ViewSettingsDialog::onShowValidObjAreaChanged(int state)
{
    m_settings.showObjArea = state == Qt::Checked;
}
void ViewSettingsDialog::onShowROIChanged(int state)
{
    m_settings.showROI = state == Qt::Checked;
}
void ViewSettingsDialog::onFourierDescriptorsToggled(bool on)
{
    m_settings.showFourierDescriptors = on;
}
// Leaves matchingsAlways alone, so the choice between the two modes survives switching the labels
// off and on again.
void ViewSettingsDialog::onMatchingsToggled(bool on)
{
    m_settings.showMatchings = on;
}
void ViewSettingsDialog::onRbMaAlwaysToggled(bool on)
{
    m_settings.matchingsAlways = on;
}
// Inverted because this button stands for the false state of matchingsAlways.
void ViewSettingsDialog::onRbMaOnMouseOverToggled(bool on)
{
    m_settings.matchingsAlways = !on;
}
void ViewSettingsDialog::onShowStatisticsChanged(int state)
{
    m_settings.showStatistics = state == Qt::Checked;
}
void ViewSettingsDialog::onShowCutsChanged(int state)
{
    m_settings.showCuts = state == Qt::Checked;
}
void ViewSettingsDialog::onShowInnerContoursChanged(int state)
{
    m_settings.showInnerContours = state == Qt::Checked;
}
void ViewSettingsDialog::onFourierDescriptorsChanged(int value)
{
    // Always gives an odd size: position 1 gives 3, 4 gives 9 and 7 gives 15. The result fits in
    // 16 bits because the slider's range limits the value.
    m_settings.fourierDescriptorsSize = static_cast<std::int16_t>(2 * value + 1);
}
void ViewSettingsDialog::onGridSizeChanged(double value)
{
    m_settings.gridSize = value;
}
void ViewSettingsDialog::onGridToggled(bool on)
{
    m_settings.showGrid = on;
}
void ViewSettingsDialog::onShowAxesChanged(int state)
{
    m_settings.showAxes = state == Qt::Checked;
}

} // namespace dolvane::tasks::recognition
