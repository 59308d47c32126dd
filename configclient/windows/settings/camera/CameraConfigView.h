#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/camera/CameraConfig.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QVBoxLayout;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks {
class RootTask;
}

namespace dolvane::windows::settings::camera {

// The settings page "Camera Configuration": camera module, trigger mode, shutter time, gain and
// inversion of the client's camera record, and below them the threshold editor that fits the
// module (grey levels, or HSV ranges for a colour camera). Every edit is a ModifyCameraConfigCmd
// on the undo stack; the page re-reads the record on the notice of kind 4, and every record
// change rebuilds the threshold editor.
class CameraConfigView : public QWidget {
    Q_OBJECT

public:
    // root: the task tree whose camera view the colour editor selects in; may be null.
    CameraConfigView(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                     dolvane::tasks::RootTask* root, QWidget* parent = nullptr);
    ~CameraConfigView() override;

    // Pushes a step from the client's current record to `config`; pushing applies it.
    static void pushCommand(project::ConfigurationChanges& changes,
                            const quorva::camera::CameraConfig& config, const QString& text);

    void refresh();
    void updateModuleControls();

    QComboBox* moduleSelector() const { return m_moduleSelector; }
    QComboBox* triggerSelector() const { return m_triggerSelector; }
    QSpinBox* shutterBox() const { return m_shutterBox; }
    QSpinBox* gainBox() const { return m_gainBox; }
    QCheckBox* invertBox() const { return m_invertBox; }
    QWidget* thresholdEditor() const { return m_thresholdEditor; }

public slots:
    void onCameraModuleChanged(const QString& name);
    void onTriggerModeChanged(int index);
    void onShutterTimeChanged(int value);
    void onGainChanged(int value);
    void onInvertChanged(int state);

protected:
    void customEvent(QEvent* event) override;

private:
    void push(const quorva::camera::CameraConfig& config, const QString& text);

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QPointer<dolvane::tasks::RootTask> m_root;
    QComboBox* m_moduleSelector;
    QComboBox* m_triggerSelector;
    QSpinBox* m_shutterBox;
    QSpinBox* m_gainBox;
    QCheckBox* m_invertBox;
    QVBoxLayout* m_editorBox = nullptr;
    QPointer<QWidget> m_thresholdEditor;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::camera
