#pragma once

#include "configclient/tasks/ControllerWidget.h"

class QCheckBox;
class QDoubleSpinBox;
class QStackedLayout;

namespace dolvane::tasks::calibration {

class Task;

// The side panel of the calibration task: which pattern the view sees (one page per kind, with
// the actions that fit it and the two axis-inversion switches), and the view's display
// options. Changes are stored in the task at once; display changes repaint the view.
class Controller : public ControllerWidget {
    Q_OBJECT

public:
    static constexpr int NoPatternPage = 0;
    static constexpr int CoordinateSystemPage = 1;
    static constexpr int LensPatternPage = 2;

    explicit Controller(Task& task);

    int currentPage() const;
    QCheckBox* invertXCheck() const { return m_invertXCheck; }
    QCheckBox* invertYCheck() const { return m_invertYCheck; }
    QCheckBox* showCSAxesCheck() const { return m_showCSAxesCheck; }
    QCheckBox* showImgAxesCheck() const { return m_showImgAxesCheck; }
    QCheckBox* showGridCheck() const { return m_showGridCheck; }
    QDoubleSpinBox* gridSizeSpin() const { return m_gridSizeSpin; }

public slots:
    // Shows the page of the pattern kind (0 none, 1 coordinate system, 2 lens distortion);
    // other values are ignored.
    void onPatternFound(int status);

private slots:
    void invertXAxisChanged(bool on);
    void invertYAxisChanged(bool on);
    void showCSAxesChanged(int state);
    void showImgAxesChanged(int state);
    void showGridChanged(int state);
    void gridSizeChanged(double size);

private:
    void repaintView();

    Task& m_task;
    QStackedLayout* m_patternPages = nullptr;
    QCheckBox* m_invertXCheck = nullptr;
    QCheckBox* m_invertYCheck = nullptr;
    QCheckBox* m_showCSAxesCheck = nullptr;
    QCheckBox* m_showImgAxesCheck = nullptr;
    QCheckBox* m_showGridCheck = nullptr;
    QDoubleSpinBox* m_gridSizeSpin = nullptr;
};

} // namespace dolvane::tasks::calibration
