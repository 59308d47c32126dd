/*
 * Builds the calibration side panel and passes its settings on to the task. The constructor fills
 * a stack of pattern pages and a group of display options, loads the task's present values into
 * the controls and only then connects them. Afterwards each handler writes one value straight into
 * the task, and the display handlers also ask the view to repaint. The page shown is chosen from
 * outside through onPatternFound, while the buttons on the pages work through the task's own
 * actions.
 */
#include "configclient/tasks/calibration/Controller.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "configclient/tasks/calibration/Task.h"

namespace dolvane::tasks::calibration {

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The default action supplies the button's text, icon and enabled state and is triggered by a
// click, so no click handler is needed here. The button does not take ownership of the action.
QToolButton* actionButton(QAction* action, Qt::ToolButtonStyle style, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setMinimumHeight(26);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return button;
}

// Maps the check state to a flag: only Qt::Checked gives true, so a partially checked box would
// count as off.
bool fullyChecked(int state)
{
    return state == Qt::Checked;
}

} // namespace

// The task is kept by reference and written to by the handlers, so it must outlive the panel.
Controller::Controller(Task& task) : m_task(task)
{
    auto* patternBox = new QGroupBox(tr("Pattern"), this);
    m_patternPages = new QStackedLayout(patternBox);

    auto* noPattern = new QWidget(patternBox);
    auto* noPatternLayout = new QVBoxLayout(noPattern);
    noPatternLayout->addWidget(wrappedLabel(
        tr("<b>No pattern found.</b><br><br>Put a valid calibration pattern in front of the "
           "camera to proceed calibration."),
        noPattern));
    noPatternLayout->addStretch();
    // The pages must be added in the order of the page constants, because onPatternFound uses the
    // status directly as the index: this one gets 0, the coordinate system page 1 and the lens
    // page 2.
    m_patternPages->addWidget(noPattern);

    auto* csPattern = new QWidget(patternBox);
    auto* csLayout = new QVBoxLayout(csPattern);
    csLayout->addWidget(wrappedLabel(
        tr("<font color=darkblue><b>Pattern found for coordinate system calibration.</b></font>"
           "<br><br>Set parameters and press 'Calibrate'."),
        csPattern));
    csLayout->addStretch();
    auto* invertRow = new QGridLayout;
    m_invertXCheck = new QCheckBox(tr("Invert x-Axis"), csPattern);
    m_invertYCheck = new QCheckBox(tr("Invert y-Axis"), csPattern);
    invertRow->addWidget(m_invertXCheck, 0, 0);
    invertRow->addWidget(m_invertYCheck, 0, 1);
    csLayout->addLayout(invertRow);
    csLayout->addWidget(
        actionButton(task.calibrateAction(), Qt::ToolButtonTextBesideIcon, csPattern));
    m_patternPages->addWidget(csPattern);

    auto* lensPattern = new QWidget(patternBox);
    auto* lensLayout = new QVBoxLayout(lensPattern);
    lensLayout->setSpacing(10);
    lensLayout->addWidget(wrappedLabel(
        tr("<font color=darkblue><b>Pattern found for lens distortion estimation.</b></font>"
           "<br><br>Press the button below to estimate lens distortion and to calculate "
           "correction parameters."),
        lensPattern));
    lensLayout->addWidget(
        actionButton(task.estimateAction(), Qt::ToolButtonTextBesideIcon, lensPattern));
    // Shows only the icon, unlike the two other action buttons, which have their text beside it.
    lensLayout->addWidget(actionButton(task.resetAction(), Qt::ToolButtonIconOnly, lensPattern));
    lensLayout->addStretch();
    m_patternPages->addWidget(lensPattern);
    m_patternPages->setCurrentIndex(NoPatternPage);

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    m_showImgAxesCheck = new QCheckBox(QStringLiteral("Show image main axes"), optionsBox);
    m_showCSAxesCheck = new QCheckBox(QStringLiteral("Show coordinate system axes"), optionsBox);
    m_showGridCheck = new QCheckBox(QStringLiteral("Show grid"), optionsBox);
    optionsLayout->addWidget(m_showImgAxesCheck);
    optionsLayout->addWidget(m_showCSAxesCheck);
    optionsLayout->addWidget(m_showGridCheck);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(new QLabel(tr("Grid size: "), optionsBox));
    m_gridSizeSpin = new QDoubleSpinBox(optionsBox);
    // The limits must be in place before the task's grid size is loaded below, since setValue
    // clamps to the range in force at that moment.
    m_gridSizeSpin->setRange(Task::SmallestGridSize, Task::LargestGridSize);
    m_gridSizeSpin->setSingleStep(1.0);
    m_gridSizeSpin->setSuffix(QStringLiteral(" mm"));
    // A typed size is reported once the entry is finished, so typing 25 does not first draw a grid
    // of size 2.
    m_gridSizeSpin->setKeyboardTracking(false);
    gridRow->addWidget(m_gridSizeSpin);
    gridRow->addStretch();
    optionsLayout->addLayout(gridRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(patternBox);
    // The stretch takes up the spare height, keeping the pattern box at the top and the options at
    // the bottom.
    layout->addStretch();
    layout->addWidget(optionsBox);

    // Loading the values before the connections are made keeps the handlers from writing them back
    // to the task and requesting repaints during construction.
    m_invertXCheck->setChecked(task.invertXAxis);
    m_invertYCheck->setChecked(task.invertYAxis);
    m_showCSAxesCheck->setChecked(task.showCSAxes);
    m_showImgAxesCheck->setChecked(task.showImgAxes);
    m_showGridCheck->setChecked(task.showGrid);
    m_gridSizeSpin->setValue(task.gridSize);

    connect(m_invertXCheck, &QCheckBox::toggled, this, &Controller::invertXAxisChanged);
    connect(m_invertYCheck, &QCheckBox::toggled, this, &Controller::invertYAxisChanged);
    connect(m_showCSAxesCheck, &QCheckBox::stateChanged, this, &Controller::showCSAxesChanged);
    connect(m_showImgAxesCheck, &QCheckBox::stateChanged, this, &Controller::showImgAxesChanged);
    connect(m_showGridCheck, &QCheckBox::stateChanged, this, &Controller::showGridChanged);
    connect(m_gridSizeSpin, &QDoubleSpinBox::valueChanged, this, &Controller::gridSizeChanged);
}

int Controller::currentPage() const
{
    return m_patternPages->currentIndex();
}

// A status outside the three pages, such as -1 or 3, leaves the present page on show. Reporting
// the same status again changes nothing, so repeated notices do no harm.
void Controller::onPatternFound(int status)
{
    if (status >= NoPatternPage && status <= LensPatternPage) {
        m_patternPages->setCurrentIndex(status);
    }
}

// The inversion flags are only stored, with no repaint, unlike the display options below.
void Controller::invertXAxisChanged(bool on)
{
    m_task.invertXAxis = on;
}

void Controller::invertYAxisChanged(bool on)
{
    m_task.invertYAxis = on;
}

// The new flag must be stored before the repaint is requested, so that the view finds it when it
// paints; the other display handlers keep the same order.
void Controller::showCSAxesChanged(int state)
{
    m_task.showCSAxes = fullyChecked(state);
    repaintView();
}

void Controller::showImgAxesChanged(int state)
{
    m_task.showImgAxes = fullyChecked(state);
    repaintView();
}

void Controller::showGridChanged(int state)
{
    m_task.showGrid = fullyChecked(state);
    repaintView();
}

void Controller::gridSizeChanged(double size)
{
    m_task.gridSize = size;
    repaintView();
}

// The task may have no view, in which case the stored value is all that changes. update() only
// schedules the painting, so several changes in a row can be merged into one repaint.
void Controller::repaintView()
{
    if (QWidget* view = m_task.view()) {
        view->update();
    }
}

} // namespace dolvane::tasks::calibration
