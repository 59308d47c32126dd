#pragma once

#include <memory>

#include "client/Client.h"
#include "configclient/SettingsKeys.h"
#include "configclient/tasks/Task.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::recorder {
class FrameRecorder;
}

namespace dolvane::tasks::calibration {

class Calibration;
class Controller;
class LensCorrection;
class View;

// The task "Calibration": the image-to-robot calibration from a coordinate-system pattern and
// the lens-distortion estimate from a lens pattern, its view (the binarized image with the
// detected pattern, grid and axes), its controller and the sub-task "Modify". The four display
// options live in the client settings (SettingsKeys::Calibration); the two axis-inversion
// switches only for the task's life.
//
// Everything runs on the GUI thread; the view copies streamed frames on the client's receive
// thread itself.
class Task : public dolvane::tasks::Task {
    Q_OBJECT

public:
    static constexpr int HelpId = 320;
    static constexpr double DefaultGridSize = SettingsKeys::Calibration::gridSize.defaultValue();
    static constexpr double SmallestGridSize = 1.0;
    static constexpr double LargestGridSize = 100.0;

    // The client and the changes outlive the task; `recorder`, when given, takes the view's
    // stream selection while it records.
    Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
         recorder::FrameRecorder* recorder = nullptr);
    // Saves the display options, then deletes the view and the controller before the
    // calibration and the lens correction they refer to.
    ~Task() override;

    Calibration& calibration() { return *m_calibration; }
    LensCorrection& lensCorrection() { return *m_lensCorrection; }
    View* calibrationView() const;
    Controller* calibrationController() const;
    QAction* calibrateAction() const { return m_calibrateAction; }
    QAction* estimateAction() const { return m_estimateAction; }
    QAction* resetAction() const { return m_resetAction; }

    void loadSettings();
    void saveSettings() const;

    // Read by the next calibration; not stored in the settings.
    bool invertXAxis = false;
    bool invertYAxis = false;
    // Display options of the view, read when it paints.
    bool showCSAxes = SettingsKeys::Calibration::showCSAxes.defaultValue();
    bool showImgAxes = SettingsKeys::Calibration::showImgAxes.defaultValue();
    bool showGrid = SettingsKeys::Calibration::showGrid.defaultValue();
    double gridSize = DefaultGridSize; // millimetres

    // A grid size as stored in the settings, kept within the controller's range (NaN gives the
    // default).
    static double limitGridSize(double stored);

public slots:
    void onCSCalibrate();
    void onLCEstimate();
    void onLCReset();

private:
    quorva::com::client::Client& m_client;
    std::unique_ptr<Calibration> m_calibration;
    std::unique_ptr<LensCorrection> m_lensCorrection;
    QAction* m_calibrateAction = nullptr;
    QAction* m_estimateAction = nullptr;
    QAction* m_resetAction = nullptr;
};

} // namespace dolvane::tasks::calibration
