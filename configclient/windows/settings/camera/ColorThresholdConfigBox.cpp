/*
 * Lets the user edit the hue, saturation and value limits of the client's camera record, either by
 * typing or by picking them from the camera image. The client's record is the source of truth:
 * refresh() converts it into the spin boxes, and applyRanges() converts the boxes back and hands a
 * whole record to m_changes. For picking, the button triggers a selection in the camera view,
 * whose finishedCRS signal brings the cut-out image to onFinishedCRS(); the measured bounds then
 * go through the boxes into applyRanges(). m_refreshGuard separates loading from editing.
 */
#include "configclient/windows/settings/camera/ColorThresholdConfigBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/camera/View.h"
#include "configclient/windows/settings/camera/ColourRange.h"
#include "configclient/windows/settings/camera/HsvUnits.h"
#include "platform/kelm_qt/colorrangefinder/ColorBox.h"
#include "platform/kelm_qt/colorrangefinder/SpinBoxGroup.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::windows::settings::camera {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::image::Image;

namespace {
// Both compared with the current task's name and passed to switchTask(), so it has to match the
// task's name exactly and must not be translated.
const QString CameraTaskName = QStringLiteral("Camera");

// Gives null when there is no tree, when no task is returned or when the task is of another type,
// so callers need only one check.
dolvane::tasks::camera::View* cameraViewOf(dolvane::tasks::RootTask* root)
{
    if (root == nullptr) {
        return nullptr;
    }
    auto* task = qobject_cast<dolvane::tasks::camera::Task*>(root->selectCameraTask());
    return task != nullptr ? task->cameraView() : nullptr;
}
} // namespace

ColorThresholdConfigBox::ColorThresholdConfigBox(Client& client,
                                                 project::ConfigurationChanges& changes,
                                                 dolvane::tasks::RootTask* root, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes), m_root(root),
      m_spinBoxes(new kelm::qt::colorrangefinder::SpinBoxGroup(Qt::Vertical, this)),
      m_colorDisplay(new kelm::qt::colorrangefinder::ColorBox(this)),
      m_chooseButton(new QToolButton(this)),
      m_notices(client, this, {UpdateEvent::ConnectionChanged, UpdateEvent::CameraConfigChanged})
{
    m_colorDisplay->setFixedSize(160, 400);
    m_colorDisplay->setSelectionMode(QAbstractItemView::NoSelection);

    const QPixmap icon(QStringLiteral(":/images/icons/select.png"));
    m_chooseButton->setIcon(icon);
    m_chooseButton->setIconSize(icon.size());
    m_chooseButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_chooseButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The checked state means "waiting for a selection"; onFinishedCRS() ignores results while the
    // button is up.
    m_chooseButton->setCheckable(true);
    // Notices report only later changes of the connection, so the starting state is read here.
    m_chooseButton->setEnabled(client.state() == Client::Connected);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_spinBoxes);
    column->addWidget(m_chooseButton);
    column->addStretch();
    layout->addLayout(column, 1);
    layout->addWidget(m_colorDisplay, 0, Qt::AlignTop);
    setFocusPolicy(Qt::ClickFocus); // so that Escape reaches the editor

    connect(m_spinBoxes, &kelm::qt::colorrangefinder::SpinBoxGroup::valuesChanged, this,
            &ColorThresholdConfigBox::onSpinBoxesChanged);
    connect(m_spinBoxes, &kelm::qt::colorrangefinder::SpinBoxGroup::editingFinished, this,
            &ColorThresholdConfigBox::onSpinBoxesEditingFinished);
    connect(m_chooseButton, &QToolButton::clicked, this,
            &ColorThresholdConfigBox::onChooseValuesBtnClicked);
    // Looked up once; without a tree m_view stays null and no selection result is ever connected.
    m_view = cameraViewOf(m_root);
    if (m_view) {
        connect(m_view, &dolvane::tasks::camera::View::finishedCRS, this,
                &ColorThresholdConfigBox::onFinishedCRS);
    }

    // Comes after the connections, so that a valuesChanged caused by this first load already
    // reaches the colour display.
    refresh();
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this,
            &ColorThresholdConfigBox::translate);
    // languageChanged covers later switches only; the first texts are set here.
    translate();
}

ColorThresholdConfigBox::~ColorThresholdConfigBox()
{
    // Done in the destructor body, while the members and the QWidget base still exist.
    m_notices.detach();
}

void ColorThresholdConfigBox::translate()
{
    m_chooseButton->setText(tr("Choose values\nfrom image"));
    m_chooseButton->setToolTip(tr("Click here to drag a rectangle in the\noriginal camera image to "
                                  "specify the\nthreshold range values."));
}

void ColorThresholdConfigBox::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    // An editingFinished raised by setRanges() would otherwise push the values just loaded as a
    // new edit.
    m_refreshGuard = true;
    const auto config = m_client.cameraConfig();
    // The lower hue may be shown above the upper one when the range crosses 0 degrees: steps 20 to
    // 40 appear as 337.5 to 15 degrees.
    m_spinBoxes->setRanges(
        hueToDegrees(config.LowerValH), hueToDegrees(config.GreaterValH),
        eightBitToPercent(config.LowerValS), eightBitToPercent(config.GreaterValS),
        eightBitToPercent(config.LowerValV), eightBitToPercent(config.GreaterValV));
    m_refreshGuard = false;
}

// Follows every intermediate value but stores nothing. The guard is not checked, because a load
// has to recolour the display too.
void ColorThresholdConfigBox::onSpinBoxesChanged()
{
    m_colorDisplay->updateColors(m_spinBoxes->ranges());
}

void ColorThresholdConfigBox::onSpinBoxesEditingFinished()
{
    m_colorDisplay->updateColors(m_spinBoxes->ranges());
    if (m_refreshGuard) {
        return;
    }
    applyRanges();
}

void ColorThresholdConfigBox::applyRanges()
{
    // Starts from the client's current record, so that the fields this editor does not show keep
    // their values. The limits are rounded to whole steps: 33 percent becomes 84, which reads back
    // as about 32.9.
    auto config = m_client.cameraConfig();
    config.GreaterValV = percentToEightBit(m_spinBoxes->valMax());
    config.LowerValV = percentToEightBit(m_spinBoxes->valMin());
    config.GreaterValS = percentToEightBit(m_spinBoxes->satMax());
    config.LowerValS = percentToEightBit(m_spinBoxes->satMin());
    config.GreaterValH = degreesToHue(m_spinBoxes->hueMax());
    config.LowerValH = degreesToHue(m_spinBoxes->hueMin());
    m_changes.setCameraConfig(config, QStringLiteral("Changed threshold value"));
}

bool ColorThresholdConfigBox::selectionArmed() const
{
    // The view is held by a QPointer and becomes null once the view is destroyed.
    if (!m_view) {
        return false;
    }
    const int state = m_view->interactionState();
    return state == dolvane::tasks::camera::View::ColourRangeArmed ||
           state == dolvane::tasks::camera::View::ColourRangeDragging;
}

void ColorThresholdConfigBox::cancelSelection()
{
    // The view is asked to cancel only while it is armed or dragging; a selection that is already
    // over needs no second ending.
    if (m_chooseButton->isChecked() && selectionArmed()) {
        m_view->cancelColourRangeSelection(); // delivers an empty image, which unchecks the button
    }
    // Covers the case where no cancel was sent. setChecked() emits no clicked(), so
    // onChooseValuesBtnClicked() does not run again.
    m_chooseButton->setChecked(false);
}

void ColorThresholdConfigBox::onChooseValuesBtnClicked(bool checked)
{
    // The click has already toggled the button, so it is put back when there is nothing to select
    // in.
    if (!m_root || !m_view) {
        m_chooseButton->setChecked(false);
        return;
    }
    // Only arming needs the camera task in front; releasing the button asks nothing. Having no
    // current task counts as being in another one.
    const auto* current = m_root->currentTask();
    if (checked && (current == nullptr || current->name() != CameraTaskName)) {
        const auto answer = quorva::gui::prompter().question(
            this, QStringLiteral("Change task?"),
            QStringLiteral("The threshold color ranges can only be selected in Camera Task view. "
                           "Would you like to switch to Camera Task view?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            return;
        }
        m_root->switchTask(CameraTaskName);
    }
    // Asks the tree again rather than relying on m_view, since the question and the task switch
    // have run in between. An unchecked button passes false to the view.
    if (auto* view = cameraViewOf(m_root)) {
        view->triggerCRS(checked);
    }
}

void ColorThresholdConfigBox::onFinishedCRS(Image& image)
{
    // The signal belongs to the view, so a result that arrives while this button is up is dropped.
    if (!m_chooseButton->isChecked()) {
        return;
    }
    // Released before the checks below, so that every early return leaves the button up.
    m_chooseButton->setChecked(false); // setChecked emits no clicked()
    if (image.width() == 0 && image.height() == 0) {
        return; // cancelled
    }
    // A grey or interleaved selection carries no three planes to take ranges from.
    if (image.channels() != 3 || image.format() != Image::FormatPlanar) {
        return;
    }
    const auto range = computeColourRange(image);
    if (!range) {
        return; // an empty or negative-size area gives no range
    }
    // The bounds are ints that hold 0 to 255, and hue 0 to 191, so the casts lose nothing. A hue
    // minimum above the maximum is passed on as it is and means a range through step 0.
    m_spinBoxes->setRanges(hueToDegrees(static_cast<std::uint8_t>(range->minimums[0])),
                           hueToDegrees(static_cast<std::uint8_t>(range->maximums[0])),
                           eightBitToPercent(static_cast<std::uint8_t>(range->minimums[1])),
                           eightBitToPercent(static_cast<std::uint8_t>(range->maximums[1])),
                           eightBitToPercent(static_cast<std::uint8_t>(range->minimums[2])),
                           eightBitToPercent(static_cast<std::uint8_t>(range->maximums[2])));
    // Reads the limits back from the spin boxes, which is why they are filled first.
    applyRanges();
}

void ColorThresholdConfigBox::customEvent(QEvent* event)
{
    // One event can carry several kinds as bits, so each kind is tested on its own instead of in
    // an else branch.
    std::uint32_t bits = 0;
    if (!m_notices.take(event, bits)) {
        return;
    }
    if (quorva::gui::UpdateNoticePoster::has(bits, UpdateEvent::ConnectionChanged)) {
        m_chooseButton->setEnabled(m_client.state() == Client::Connected);
    }
    if (quorva::gui::UpdateNoticePoster::has(bits, UpdateEvent::CameraConfigChanged)) {
        refresh();
    }
}

void ColorThresholdConfigBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The button is not touched here: the view answers the cancel with an empty image, and
    // onFinishedCRS() releases it.
    if (m_chooseButton->isChecked() && selectionArmed()) {
        m_view->cancelColourRangeSelection();
    }
    // Escape is consumed even with no selection running, so it does not travel on to the parent
    // widget.
    event->accept();
}

} // namespace dolvane::windows::settings::camera
