#pragma once

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/NoticePoster.h"
#include "configclient/tasks/ControllerWidget.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace dolvane::tasks::calibration {
class Calibration;
}

namespace dolvane::tasks::calibration::modify {

// The panel of the sub-task "Modify": scale, offset and rotation applied after the calibrated
// base matrix, their order and "Flip Axes". Every change is one "Change transformation" step on
// the undo stack that reaches the server; a result the camera cannot represent is refused with
// an "Error" box and the panel returns to the transform in force. The panel follows the client's
// transform after every database or database-configuration notice.
//
// Threads: a notice on the notifying thread only posts an event (one waiting for all that come
// before it is handled); everything else runs on the GUI thread.
class Controller : public ControllerWidget {
    Q_OBJECT

public:
    // Changes go to the calibration's client through its undo stack.
    explicit Controller(Calibration& calibration);
    // Stops listening, waiting for a notice another thread is delivering.
    ~Controller() override;

    QDoubleSpinBox* scaleXSpin() const { return m_scaleX; }
    QDoubleSpinBox* scaleYSpin() const { return m_scaleY; }
    QDoubleSpinBox* offsetXSpin() const { return m_offsetX; }
    QDoubleSpinBox* offsetYSpin() const { return m_offsetY; }
    QDoubleSpinBox* rotationSpin() const { return m_rotation; }
    QCheckBox* flipAxesCheck() const { return m_flipAxes; }
    QRadioButton* translateFirstButton() const { return m_translateFirst; }
    QRadioButton* rotateFirstButton() const { return m_rotateFirst; }
    QPushButton* resetButton() const { return m_reset; }

    // Shows the client's transform; pushes nothing.
    void refresh();

public slots:
    void modify();
    void reset();

protected:
    void customEvent(QEvent* event) override;

private:
    Calibration& m_calibration;
    quorva::com::client::Client& m_client;
    QDoubleSpinBox* m_scaleX = nullptr;
    QDoubleSpinBox* m_scaleY = nullptr;
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
    QDoubleSpinBox* m_rotation = nullptr;
    QCheckBox* m_flipAxes = nullptr;
    QRadioButton* m_translateFirst = nullptr;
    QRadioButton* m_rotateFirst = nullptr;
    QPushButton* m_reset = nullptr;
    bool m_refreshing = false;
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::tasks::calibration::modify
