#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QRadioButton;
class QSlider;

namespace dolvane::tasks::recognition {

struct ViewSettings;

// "View Settings" of the recognition view: every change is written to the settings at once
// (the view draws with it at its next repaint), so there is nothing to cancel.
class ViewSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit ViewSettingsDialog(ViewSettings& settings);

    QCheckBox* polygonsBox;
    QCheckBox* polygonPointsBox;
    QCheckBox* boundingBoxesBox;
    QCheckBox* clippingFrameBox;
    QCheckBox* roiBox;
    QCheckBox* statisticsBox;
    QCheckBox* cutsBox;
    QCheckBox* innerContoursBox;
    QCheckBox* axesBox;
    QGroupBox* fourierGroup;
    QSlider* fourierSlider;
    QGroupBox* matchingsGroup;
    QRadioButton* alwaysButton;
    QRadioButton* onMouseOverButton;
    QGroupBox* gridGroup;
    QDoubleSpinBox* gridSizeBox;

public slots:
    void onShowPolygonsChanged(int state);
    void onShowPolygonPointsChanged(int state);
    void onShowBoundingBoxesChanged(int state);
    void onShowValidObjAreaChanged(int state);
    void onShowROIChanged(int state);
    void onFourierDescriptorsToggled(bool on);
    void onMatchingsToggled(bool on);
    void onRbMaAlwaysToggled(bool on);
    void onRbMaOnMouseOverToggled(bool on);
    void onShowStatisticsChanged(int state);
    void onShowCutsChanged(int state);
    void onShowInnerContoursChanged(int state);
    void onFourierDescriptorsChanged(int value);
    void onGridSizeChanged(double value);
    void onGridToggled(bool on);
    void onShowAxesChanged(int state);

private:
    ViewSettings& m_settings;
};

} // namespace dolvane::tasks::recognition
