#pragma once

#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"

class QLabel;
class QSlider;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings::camera {

class ColoredBox;

// The grey-level threshold editor of the camera page: two sliders for the camera record's
// ThresholdLow and ThresholdHigh, each with a grey swatch and its number. Dragging only updates
// the swatch and number; the release pushes one ModifyCameraConfigCmd. Reloads on the notice of
// kind 4.
class GrayscaleThresholdConfigBox : public QWidget {
    Q_OBJECT

public:
    GrayscaleThresholdConfigBox(quorva::com::client::Client& client,
                                project::ConfigurationChanges& changes, QWidget* parent = nullptr);
    ~GrayscaleThresholdConfigBox() override;

    void refresh();

    QSlider* lowSlider() const { return m_lowSlider; }
    QSlider* highSlider() const { return m_highSlider; }
    ColoredBox* lowSwatch() const { return m_lowSwatch; }
    ColoredBox* highSwatch() const { return m_highSwatch; }
    QLabel* lowLabel() const { return m_lowLabel; }
    QLabel* highLabel() const { return m_highLabel; }

public slots:
    void onThresholdLowUpdate(int value);
    void onThresholdLowChanged(int value);
    void onThresholdHighUpdate(int value);
    void onThresholdHighChanged(int value);

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QSlider* m_lowSlider;
    ColoredBox* m_lowSwatch;
    QLabel* m_lowLabel;
    QSlider* m_highSlider;
    ColoredBox* m_highSwatch;
    QLabel* m_highLabel;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::camera
