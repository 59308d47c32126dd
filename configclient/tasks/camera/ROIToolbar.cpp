/*
 * Builds a vertical bar with the two region buttons and paints its background through
 * paintToolbarBackground(). Clicks are not handled here.
 */
#include "configclient/tasks/camera/ROIToolbar.h"

#include <QPixmap>
#include <QVBoxLayout>

#include "configclient/tasks/camera/ImageToolbar.h"

namespace dolvane::tasks::camera {

using quorva::gui::widgets::IconToolButton;

ROIToolbar::ROIToolbar()
    : setROIButton(new IconToolButton(QPixmap(":/images/icons/setROIbtn.png"))),
      clearROIButton(new IconToolButton(QPixmap(":/images/icons/clearROIbtn.png")))
{
    setROIButton->checkable = true;
    setROIButton->checked = false;
    setROIButton->setToolTip(tr("Set the region of interest (ROI)."));
    clearROIButton->setEnabled(false);
    clearROIButton->setToolTip(tr("Clears the region of interest (ROI)."));

    // The buttons were created without a parent; adding them to this widget's layout makes the
    // toolbar their parent, which then deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(setROIButton, 0, Qt::AlignHCenter);
    layout->addWidget(clearROIButton, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void ROIToolbar::paintEvent(QPaintEvent*)
{
    paintToolbarBackground(this);
}

} // namespace dolvane::tasks::camera
