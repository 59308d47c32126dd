#pragma once

#include <QWidget>

#include "client/gui/widgets/IconToolButton.h"

namespace dolvane::tasks::camera {

// Three exclusive buttons over the camera image: show the original image, the binarized image,
// or both. The camera view connects their clicked(bool) to its own display-mode slots.
class ImageToolbar : public QWidget {
    Q_OBJECT

public:
    ImageToolbar();

    quorva::gui::widgets::IconToolButton* showOrgImgButton;
    quorva::gui::widgets::IconToolButton* showBinImgButton;
    quorva::gui::widgets::IconToolButton* showBothImgsButton;

    // Checks the button of display mode 0, 1 or 2 and unchecks the other two; other modes
    // change nothing.
    void checkMode(int mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onShowOrgImgClicked(bool);
    void onShowBinImgClicked(bool);
    void onShowBothImgsClicked(bool);
};

// The translucent rounded background both camera tool bars paint behind their buttons.
void paintToolbarBackground(QWidget* toolbar);

} // namespace dolvane::tasks::camera
