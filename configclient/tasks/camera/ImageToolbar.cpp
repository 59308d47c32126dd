/*
 * Builds a vertical bar of three image-mode buttons and keeps exactly one checked after a click.
 * Each click slot passes its mode number to checkMode(), which sets the state of all three buttons
 * together. The background painting is a free function, so another tool bar can use it too.
 */
#include "configclient/tasks/camera/ImageToolbar.h"

#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace dolvane::tasks::camera {

using quorva::gui::widgets::IconToolButton;

namespace {

IconToolButton* makeModeButton(const QString& icon, const QString& toolTip)
{
    auto* button = new IconToolButton(QPixmap(icon));
    button->checkable = true;
    button->checked = false;
    button->setToolTip(toolTip);
    return button;
}

} // namespace

void paintToolbarBackground(QWidget* toolbar)
{
    QPainter painter(toolbar);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // An alpha of 165 out of 255 makes the black about 65 percent opaque, so the image stays
    // visible behind the buttons.
    painter.setBrush(QColor(0, 0, 0, 165));
    painter.drawRoundedRect(QRectF(toolbar->rect()), 5.0, 5.0, Qt::AbsoluteSize);
}

ImageToolbar::ImageToolbar()
    : showOrgImgButton(
          makeModeButton(":/images/icons/showOrgImg.png", tr("Show the original camera image."))),
      showBinImgButton(
          makeModeButton(":/images/icons/showBinImg.png", tr("Show the binarized camera image."))),
      showBothImgsButton(
          makeModeButton(":/images/icons/showBothImgs.png",
                         tr("Show a composition of the original and the binarized camera image.")))
{
    // These connections are made in the constructor and so come before those made later from
    // outside; Qt calls the slots in that order, so the buttons already show the new mode when a
    // later slot runs.
    connect(showOrgImgButton, &IconToolButton::clicked, this, &ImageToolbar::onShowOrgImgClicked);
    connect(showBinImgButton, &IconToolButton::clicked, this, &ImageToolbar::onShowBinImgClicked);
    connect(showBothImgsButton, &IconToolButton::clicked, this,
            &ImageToolbar::onShowBothImgsClicked);

    // The buttons are created without a parent; adding them to this layout makes the tool bar
    // their parent and owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(showOrgImgButton, 0, Qt::AlignHCenter);
    layout->addWidget(showBinImgButton, 0, Qt::AlignHCenter);
    layout->addWidget(showBothImgsButton, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void ImageToolbar::checkMode(int mode)
{
    if (mode < 0 || mode > 2) {
        return;
    }
    // The position in this array is the mode number, so its order must match the numbers the click
    // slots pass.
    IconToolButton* const buttons[] = {showOrgImgButton, showBinImgButton, showBothImgsButton};
    for (int i = 0; i < 3; ++i) {
        // The checked state is assigned directly, and update() then requests the repaint that
        // shows it.
        buttons[i]->checked = i == mode;
        buttons[i]->update();
    }
}

void ImageToolbar::paintEvent(QPaintEvent*)
{
    paintToolbarBackground(this);
}

void ImageToolbar::onShowOrgImgClicked(bool)
{
    checkMode(0);
}

void ImageToolbar::onShowBinImgClicked(bool)
{
    checkMode(1);
}

void ImageToolbar::onShowBothImgsClicked(bool)
{
    checkMode(2);
}

} // namespace dolvane::tasks::camera
