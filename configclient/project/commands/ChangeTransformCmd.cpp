/*
 * Applies a calibration transform either as a new undo step or directly. The undoable route checks
 * the range and pushes a command, whose redo re-enters execute on the direct route; that one
 * updates the calibration and then the client's database configuration.
 */
#include "configclient/project/commands/ChangeTransformCmd.h"

#include <exception>

#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/calibration/Calibration.h"

namespace dolvane::tasks::calibration {

ChangeTransformCmd::ChangeTransformCmd(const TransformMatrices& newValue,
                                       const TransformMatrices& oldValue, Calibration& calibration)
    : QUndoCommand(QStringLiteral("Change transformation")), m_calibration(calibration),
      m_oldTransform(oldValue), m_newTransform(newValue)
{
}

void ChangeTransformCmd::undo()
{
    m_applied = execute(m_oldTransform, m_calibration, false);
}

void ChangeTransformCmd::redo()
{
    m_applied = execute(m_newTransform, m_calibration, false);
}

bool ChangeTransformCmd::execute(const TransformMatrices& value, Calibration& calibration,
                                 bool viaUndoStack)
{
    if (viaUndoStack) {
        // Tested before a step is built, so a refused transform changes neither the calibration
        // nor the undo history. Undo and redo pass false and do not repeat the test.
        if (Calibration::exceedsCameraRange(value)) {
            quorva::gui::prompter().critical(
                nullptr, QStringLiteral("Error"),
                QStringLiteral("Transformation is to big to be represented by the camera."));
            return false;
        }
        return calibration.changes().setTransform(calibration, value);
    }
    calibration.setTransform(value);
    try {
        // Fetched each time the step is applied, so an undo replaces the transform alone and keeps
        // other database settings changed since.
        auto config = calibration.client().databaseConfig();
        config.transform = Calibration::toCameraTransform(value);
        calibration.client().setDatabaseConfig(config);
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(nullptr, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

} // namespace dolvane::tasks::calibration
