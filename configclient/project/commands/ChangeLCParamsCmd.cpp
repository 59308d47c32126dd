/*
 * Applies lens coefficients in two passes through one function. A call with viaUndoStack set
 * checks the range and asks for a step to be pushed; the push runs redo, which comes back into
 * execute with the flag off and writes the lens correction and the client. Undo takes the same
 * direct path with the old coefficients.
 */
#include "configclient/project/commands/ChangeLCParamsCmd.h"

#include <exception>

#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "vision/analysis/LensCorrection.h"

namespace dolvane::tasks::calibration {

ChangeLCParamsCmd::ChangeLCParamsCmd(LensCorrection& lensCorrection,
                                     const Coefficients& oldParameters,
                                     const Coefficients& newParameters)
    : QUndoCommand(QStringLiteral("Change lens correction parameters")),
      m_lensCorrection(lensCorrection), m_oldParameters(oldParameters),
      m_newParameters(newParameters)
{
}

void ChangeLCParamsCmd::undo()
{
    m_applied = execute(m_oldParameters, m_lensCorrection, false);
}

void ChangeLCParamsCmd::redo()
{
    // The flag must be false here, since true would push another step from inside a redo.
    m_applied = execute(m_newParameters, m_lensCorrection, false);
}

bool ChangeLCParamsCmd::execute(const Coefficients& value, LensCorrection& lensCorrection,
                                bool viaUndoStack)
{
    if (viaUndoStack) {
        quorva::analysis::LensCorrection params;
        params.K1 = value;
        auto& client = lensCorrection.client();
        if (!quorva::analysis::lensCorrectionInRange(params, client.imageWidth.load(),
                                                     client.imageHeight.load())) {
            quorva::gui::prompter().critical(
                nullptr, QStringLiteral("Error"),
                QStringLiteral("Lens correction coefficient out of range."));
            return false;
        }
        return lensCorrection.changes().setLensCoefficients(lensCorrection, value);
    }
    // Stored ahead of the client call, so the lens correction holds the value even when that call
    // throws.
    lensCorrection.setCoefficients(value);
    try {
        auto config = lensCorrection.client().analyzerConfig();
        config.LensCorrectionParams.K1 = value;
        lensCorrection.client().setAnalyzerConfig(config);
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(nullptr, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
        // The exception ends here instead of passing through the undo stack; the false reaches
        // applied() and, on a first redo, the caller of setLensCoefficients.
        return false;
    }
    return true;
}

} // namespace dolvane::tasks::calibration
