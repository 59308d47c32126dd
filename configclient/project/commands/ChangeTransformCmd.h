#pragma once

#include <QUndoCommand>

#include "configclient/tasks/calibration/TransformMatrices.h"

namespace dolvane::tasks::calibration {

class Calibration;

// Undo step "Change transformation": undo applies the old transform, redo the new one, both
// through execute, so the calibration's copy, the client's database configuration and the
// server follow the stack position.
class ChangeTransformCmd : public QUndoCommand {
public:
    ChangeTransformCmd(const TransformMatrices& newValue, const TransformMatrices& oldValue,
                       Calibration& calibration);

    void undo() override;
    void redo() override;

    // Applies a transform. Through the undo stack: a new value the camera cannot represent
    // (Calibration::exceedsCameraRange) gives the "Error" box and pushes nothing; otherwise the
    // calibration's changes push the step (old = its current transform), whose redo applies it.
    // Directly: stores the value in the calibration, puts its record into a copy of the
    // client's database configuration and hands that to setDatabaseConfig (stored, sent while
    // connected); a failure there gives the "Error" box with its text. True when the value was
    // applied without failure.
    static bool execute(const TransformMatrices& value, Calibration& calibration,
                        bool viaUndoStack);

    const TransformMatrices& oldValue() const { return m_oldTransform; }
    const TransformMatrices& newValue() const { return m_newTransform; }
    // Whether the last undo or redo applied its value without failure.
    bool applied() const { return m_applied; }

private:
    Calibration& m_calibration;
    TransformMatrices m_oldTransform;
    TransformMatrices m_newTransform;
    bool m_applied = false;
};

} // namespace dolvane::tasks::calibration
