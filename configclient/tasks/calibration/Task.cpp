/*
 * Builds the calibration task and connects its parts: the three actions call the calibration or
 * the lens correction, and the view reports found patterns to the controller. The view holds
 * references to the calibration, the lens correction and this task, which fixes the order of both
 * construction and destruction. Each calibration or estimate works on its own copy of the client's
 * frame. The display options are loaded before the view is created and saved when the task ends.
 */
#include "configclient/tasks/calibration/Task.h"

#include <QAction>
#include <algorithm>
#include <cmath>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/Controller.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "configclient/tasks/calibration/View.h"
#include "configclient/tasks/calibration/modify/Task.h"
#include "vision/analysis/Frame.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::calibration {

namespace {
using Keys = SettingsKeys::Calibration;
const QString IconPath = QStringLiteral(":/images/icons/calibration16.png");
} // namespace

Task::Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
           recorder::FrameRecorder* recorder)
    : dolvane::tasks::Task(QIcon(IconPath), QStringLiteral("Calibration")), m_client(client),
      m_calibration(std::make_unique<Calibration>(client, changes)),
      m_lensCorrection(std::make_unique<LensCorrection>(client, changes))
{
    setHelpId(HelpId);
    m_calibrateAction = new QAction(QIcon(IconPath), tr("Calibrate"), this);
    m_estimateAction = new QAction(QIcon(IconPath), tr("Estimate lens distortion"), this);
    m_resetAction = new QAction(tr("Reset"), this);
    connect(m_calibrateAction, &QAction::triggered, this, &Task::onCSCalibrate);
    connect(m_estimateAction, &QAction::triggered, this, &Task::onLCEstimate);
    connect(m_resetAction, &QAction::triggered, this, &Task::onLCReset);
    addAction(m_calibrateAction);
    addAction(m_estimateAction);
    addAction(m_resetAction);
    // Comes before the view is created, because the view reads these options from the task when it
    // paints.
    loadSettings();

    auto* view = new View(*m_calibration, *m_lensCorrection, *this, client, recorder);
    setView(view);
    auto* controller = new Controller(*this);
    setController(controller);
    connect(view, &View::patternFound, controller, &Controller::onPatternFound);
    // The sub-task is given the same view, so it can only be created once the view exists.
    addChild(std::make_unique<modify::Task>(view, *m_calibration));
}

Task::~Task()
{
    // Needs only the task's own fields, and runs before anything is taken down.
    saveSettings();
    // The view and the controller refer to the calibration and the lens correction; the
    // sub-task's pointer to the shared view is cleared when it is destroyed here.
    setView(nullptr);
    setController(nullptr);
    m_lensCorrection.reset();
    m_calibration.reset();
}

// The unchecked cast relies on the constructor having set a View; after setView(nullptr) a null
// pointer stays null.
View* Task::calibrationView() const
{
    return static_cast<View*>(view());
}

Controller* Task::calibrationController() const
{
    return static_cast<Controller*>(controller());
}

// Brings 0.2 up to 1 and 250 down to 100, and leaves 25 alone. NaN is handled first because
// std::clamp would return it unchanged: its comparisons with NaN are all false.
double Task::limitGridSize(double stored)
{
    if (std::isnan(stored)) {
        return DefaultGridSize;
    }
    return std::clamp(stored, SmallestGridSize, LargestGridSize);
}

void Task::loadSettings()
{
    showCSAxes = Keys::showCSAxes.value();
    showImgAxes = Keys::showImgAxes.value();
    showGrid = Keys::showGrid.value();
    gridSize = limitGridSize(Keys::gridSize.value());
}

void Task::saveSettings() const
{
    Keys::showCSAxes.setValue(showCSAxes);
    Keys::showImgAxes.setValue(showImgAxes);
    Keys::showGrid.setValue(showGrid);
    // Written as it stands; the limits are applied on the next load.
    Keys::gridSize.setValue(gridSize);
}

namespace {
// The client's current frame, copied under its data lock.
std::unique_ptr<quorva::analysis::Frame> currentFrame(quorva::com::client::Client& client)
{
    // Keeps the frame from changing halfway through the copy; the lock is released on return.
    quorva::concurrent::Lock lock(client.dataLock);
    return std::make_unique<quorva::analysis::Frame>(client.frame);
}
} // namespace

void Task::onCSCalibrate()
{
    const auto frame = currentFrame(m_client);
    m_calibration->calibrate(*frame, invertXAxis, invertYAxis);
}

void Task::onLCEstimate()
{
    // The data lock is no longer held here, so a message box shown during the estimate does not
    // block threads that need the client's data.
    const auto frame = currentFrame(m_client);
    m_lensCorrection->estimateDistortion(*frame);
}

void Task::onLCReset()
{
    m_lensCorrection->resetParameters();
}

} // namespace dolvane::tasks::calibration
