#pragma once

#include <QPointer>
#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/image/Image.h"

class QToolButton;

namespace kelm::qt::colorrangefinder {
class ColorBox;
class SpinBoxGroup;
} // namespace kelm::qt::colorrangefinder

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks {
class RootTask;
}
namespace dolvane::tasks::camera {
class View;
}

namespace dolvane::windows::settings::camera {

// The colour threshold editor of the camera page for cameras that deliver HSV images: the hue,
// saturation and value ranges of the camera record in six spin boxes (degrees and percent) with
// a display of the colours they span, and a button that arms a rectangle selection in the
// camera view, from whose pixels the ranges are taken. Every finished edit pushes one
// ModifyCameraConfigCmd; the editor reloads on the notice of kind 4 and enables its button while
// connected (kind 0).
//
// The task tree and the camera view are held weakly: the main window tears the tree down before
// the settings dock, and without a tree (a page built on its own) the button arms nothing.
class ColorThresholdConfigBox : public QWidget {
    Q_OBJECT

public:
    ColorThresholdConfigBox(quorva::com::client::Client& client,
                            project::ConfigurationChanges& changes, dolvane::tasks::RootTask* root,
                            QWidget* parent = nullptr);
    ~ColorThresholdConfigBox() override;

    void refresh();
    void applyRanges();
    // Ends a selection this editor armed in the camera view, without a result; the page calls
    // it before it replaces the editor, so no view waits for an editor that is gone.
    void cancelSelection();

    kelm::qt::colorrangefinder::SpinBoxGroup* spinBoxes() const { return m_spinBoxes; }
    kelm::qt::colorrangefinder::ColorBox* colorDisplay() const { return m_colorDisplay; }
    QToolButton* chooseButton() const { return m_chooseButton; }

public slots:
    void translate();
    void onSpinBoxesChanged();
    void onSpinBoxesEditingFinished();
    void onChooseValuesBtnClicked(bool checked);
    void onFinishedCRS(quorva::image::Image& image);

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool selectionArmed() const;

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QPointer<dolvane::tasks::RootTask> m_root;
    QPointer<dolvane::tasks::camera::View> m_view;
    kelm::qt::colorrangefinder::SpinBoxGroup* m_spinBoxes;
    kelm::qt::colorrangefinder::ColorBox* m_colorDisplay;
    QToolButton* m_chooseButton;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::camera
