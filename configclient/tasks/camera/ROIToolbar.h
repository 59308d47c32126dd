#pragma once

#include <QWidget>

#include "client/gui/widgets/IconToolButton.h"

namespace dolvane::tasks::camera {

// The set and clear buttons of the region of interest over the camera image. The camera view
// connects them and enables the clear button while a region is set.
class ROIToolbar : public QWidget {
    Q_OBJECT

public:
    ROIToolbar();

    quorva::gui::widgets::IconToolButton* setROIButton;   // checkable
    quorva::gui::widgets::IconToolButton* clearROIButton; // disabled until a region is set

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dolvane::tasks::camera
