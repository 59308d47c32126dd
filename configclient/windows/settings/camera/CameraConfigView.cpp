/*
 * Shows the client's camera record and, below it, a threshold editor chosen by whether the
 * selected camera module is a colour one. An edit copies the client's record, changes one field
 * and pushes it as a step; a camera notice leads back to refresh(), which loads the controls under
 * m_refreshGuard so that nothing is pushed. The threshold editor is replaced, not updated:
 * updateModuleControls() deletes the old one and inserts a new one at a fixed place in the layout.
 * It reads the client's record, so a new module has to be pushed before it is called.
 */
#include "configclient/windows/settings/camera/CameraConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/windows/settings/camera/ColorThresholdConfigBox.h"
#include "configclient/windows/settings/camera/GrayscaleThresholdConfigBox.h"
#include "vision/camera/CameraFactory.h"

namespace dolvane::windows::settings::camera {

using quorva::camera::CameraConfig;
using quorva::camera::CameraFactory;
using quorva::com::client::UpdateEvent;

namespace {
// Compared with the selector's item text character for character, so it has to equal the name
// under which the factory lists that module.
const QString StillImageCamera = QStringLiteral("Still Image Camera (640x480)");
// Index in m_editorBox: the grid is item 0, the spacing 1 and the heading 2, so the editor lands
// at 3, ahead of the stretch. Adding an item above the editor means changing this number.
constexpr int EditorPosition = 3;
} // namespace

CameraConfigView::CameraConfigView(quorva::com::client::Client& client,
                                   project::ConfigurationChanges& changes,
                                   dolvane::tasks::RootTask* root, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes), m_root(root),
      m_moduleSelector(new QComboBox(this)), m_triggerSelector(new QComboBox(this)),
      m_shutterBox(new QSpinBox(this)), m_gainBox(new QSpinBox(this)),
      m_invertBox(new QCheckBox(this)), m_notices(client, this, {UpdateEvent::CameraConfigChanged})
{
    // The names are also the keys by which refresh() finds the item and onCameraModuleChanged()
    // finds the factory entry.
    for (const auto& entry : CameraFactory::singleton().entries()) {
        m_moduleSelector->addItem(QString::fromStdString(entry->name()));
    }
    m_moduleSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_moduleSelector->setToolTip(
        tr("The selected camera module defines\nthe image binarization method."));
    m_moduleSelector->setEnabled(false);
    m_triggerSelector->addItem(tr("Internal"));
    m_triggerSelector->addItem(tr("External"));
    m_triggerSelector->setToolTip(tr("Sets the trigger mode\nfor image acquisition."));
    m_triggerSelector->setEnabled(false);
    m_shutterBox->setSuffix(QStringLiteral(" \u00b5s"));
    m_shutterBox->setRange(100, 1000000);
    m_shutterBox->setSingleStep(1000);
    // Typing 2500 reports one value when the entry is finished. With tracking on, 250 would
    // already lie within the range and make a step of its own.
    m_shutterBox->setKeyboardTracking(false);
    m_shutterBox->setToolTip(
        tr("Sets the shutter time for the image\nsensor on the smart camera."));
    m_shutterBox->setEnabled(false);
    m_gainBox->setRange(1, 1);
    m_gainBox->setSingleStep(1);
    m_gainBox->setKeyboardTracking(false);
    m_gainBox->setEnabled(false);
    m_invertBox->setToolTip(tr("Choose whether to invert the binary image\nbefore image "
                               "processing is continued."));

    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, 30);
    grid->setColumnStretch(2, 1);
    const QString labels[] = {tr("Camera/method:"), tr("Trigger mode:"), tr("Shutter time:"),
                              tr("Gain:"), tr("Invert:")};
    QWidget* const controls[] = {m_moduleSelector, m_triggerSelector, m_shutterBox, m_gainBox,
                                 m_invertBox};
    // Labels and controls are matched by index, so both arrays need the same order and the loop
    // bound has to grow with them. Column 1 stays empty as a gap.
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(labels[row], this), row, 0);
        grid->addWidget(controls[row], row, 2);
    }
    auto* heading = new QGroupBox(tr("Threshold Configuration"), this);
    heading->setFlat(true);
    heading->setAlignment(Qt::AlignHCenter);

    // Becomes the layout of the page itself and is kept as a member, because
    // updateModuleControls() inserts each new editor into it.
    m_editorBox = new QVBoxLayout(this);
    m_editorBox->addLayout(grid);
    m_editorBox->addSpacing(15);
    m_editorBox->addWidget(heading);
    m_editorBox->addStretch();

    connect(m_moduleSelector, &QComboBox::currentTextChanged, this,
            &CameraConfigView::onCameraModuleChanged);
    connect(m_triggerSelector, &QComboBox::currentIndexChanged, this,
            &CameraConfigView::onTriggerModeChanged);
    connect(m_shutterBox, &QSpinBox::valueChanged, this, &CameraConfigView::onShutterTimeChanged);
    connect(m_gainBox, &QSpinBox::valueChanged, this, &CameraConfigView::onGainChanged);
    connect(m_invertBox, &QCheckBox::stateChanged, this, &CameraConfigView::onInvertChanged);

    // Also creates the first threshold editor if the record's module is in the list, so
    // m_editorBox must be complete by now.
    refresh();
}

CameraConfigView::~CameraConfigView()
{
    // Comes before the editor is removed, since a refresh() after that point could build a new
    // one.
    m_notices.detach();
    // The editor goes first, while the page it reaches back to is whole.
    if (auto* colour = qobject_cast<ColorThresholdConfigBox*>(m_thresholdEditor.data())) {
        colour->cancelSelection();
    }
    // A page whose record never named a listed module has no editor; deleting a null pointer does
    // nothing.
    delete m_thresholdEditor.data();
}

// Takes the change recorder as an argument and does not touch m_changes; push() is the short form
// for this page's own handlers.
void CameraConfigView::pushCommand(project::ConfigurationChanges& changes,
                                   const CameraConfig& config, const QString& text)
{
    changes.setCameraConfig(config, text);
}

void CameraConfigView::push(const CameraConfig& config, const QString& text)
{
    pushCommand(m_changes, config, text);
}

void CameraConfigView::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    // Each setter below can emit a signal tied to an edit handler. The guard makes those handlers
    // return, so loading the record adds no steps.
    m_refreshGuard = true;
    const CameraConfig config = m_client.cameraConfig();
    // A record whose module the client did not know carries none: the module controls and the
    // threshold editor stay as they are.
    if (config.implementation != nullptr) {
        const int index =
            m_moduleSelector->findText(QString::fromStdString(config.implementation->name()));
        if (index >= 0) {
            m_moduleSelector->setCurrentIndex(index);
            // Called directly, because the guard stops onCameraModuleChanged() from doing it. The
            // editor is therefore rebuilt on each refresh that finds the module, even if only
            // another field changed.
            updateModuleControls();
        }
    }
    // The stored mode doubles as the item index, 0 for Internal and 1 for External, so the order
    // in which the constructor adds the items must not change.
    m_triggerSelector->setCurrentIndex(config.TriggerMode);
    m_shutterBox->setValue(config.ShutterTime);
    m_gainBox->setValue(config.Gain);
    m_invertBox->setChecked(config.Invert);
    m_refreshGuard = false;
}

void CameraConfigView::updateModuleControls()
{
    if (m_moduleSelector->currentText() == StillImageCamera) {
        m_triggerSelector->setEnabled(false);
        m_shutterBox->setEnabled(false);
        m_gainBox->setEnabled(false);
        m_gainBox->setToolTip(tr("Sets the image sensor gain\non the smart camera."));
    }
    // A colour editor may have a selection armed in the camera view: end it before the editor
    // goes, so the view does not wait for an editor that no longer exists.
    if (auto* colour = qobject_cast<ColorThresholdConfigBox*>(m_thresholdEditor.data())) {
        colour->cancelSelection();
    }
    delete m_thresholdEditor.data();

    // The record decides, not the selector's text. With no module in the record, or no camera from
    // the factory, colour stays false and the grayscale editor is used.
    const CameraConfig config = m_client.cameraConfig();
    bool colour = false;
    if (config.implementation != nullptr) {
        // A camera object is created just to ask it whether it delivers colour.
        const auto camera = CameraFactory::singleton().create(config.implementation);
        colour = camera != nullptr && camera->isColor();
    }
    if (colour) {
        m_thresholdEditor = new ColorThresholdConfigBox(m_client, m_changes, m_root);
    } else {
        m_thresholdEditor = new GrayscaleThresholdConfigBox(m_client, m_changes);
    }
    // The editor was built without a parent; inserting it makes the page its parent. It also
    // invalidates the page's layout, and the layout request that follows lets the tool box adjust
    // its minimum width.
    m_editorBox->insertWidget(EditorPosition, m_thresholdEditor, 0);
}

void CameraConfigView::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

void CameraConfigView::onCameraModuleChanged(const QString& name)
{
    if (m_refreshGuard) {
        return;
    }
    CameraConfig config = m_client.cameraConfig();
    const auto& factory = CameraFactory::singleton();
    const auto* entry = factory.find(name.toLatin1().toStdString());
    // A name the factory does not know falls back to its first entry, so the pushed record does
    // not lose its module to a failed lookup.
    config.implementation = entry != nullptr ? entry : factory.first();
    push(config, QStringLiteral("Change camera module"));
    // Has to follow push(), as it picks the editor from the client's record; called earlier, it
    // would choose by the previous module.
    updateModuleControls();
}

void CameraConfigView::onTriggerModeChanged(int index)
{
    if (m_refreshGuard) {
        return;
    }
    CameraConfig config = m_client.cameraConfig();
    config.TriggerMode = index;
    push(config, QStringLiteral("Change trigger mode"));
}

void CameraConfigView::onShutterTimeChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    CameraConfig config = m_client.cameraConfig();
    config.ShutterTime = value;
    push(config, QStringLiteral("Change shutter time"));
}

void CameraConfigView::onGainChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    CameraConfig config = m_client.cameraConfig();
    // The cast keeps the value only while the range of the gain box stays within 0 to 255.
    config.Gain = static_cast<std::uint8_t>(value);
    push(config, QStringLiteral("Change gain"));
}

void CameraConfigView::onInvertChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    CameraConfig config = m_client.cameraConfig();
    // stateChanged delivers a Qt::CheckState number, in which checked is 2, so it is compared with
    // Qt::Checked to get a plain bool.
    config.Invert = state == Qt::Checked;
    push(config, QStringLiteral("Toggle image inversion"));
}

} // namespace dolvane::windows::settings::camera
