#pragma once

#include <QUndoCommand>
#include <array>
#include <cstdint>

namespace dolvane::tasks::calibration {

class LensCorrection;

// Undo step "Change lens correction parameters": the four lens coefficients (Q30, in the order
// of the analyzer configuration) before and after; undo and redo apply one of them through
// execute. Only the coefficients change: PerformLensCorrection keeps the value it has when the
// step is applied.
class ChangeLCParamsCmd : public QUndoCommand {
public:
    using Coefficients = std::array<std::int32_t, 4>;

    ChangeLCParamsCmd(LensCorrection& lensCorrection, const Coefficients& oldParameters,
                      const Coefficients& newParameters);

    void undo() override;
    void redo() override;

    // Applies coefficients. Through the undo stack: coefficients the server's analyzer would
    // refuse for the client's image size give the "Error" box and push nothing (the server
    // would drop the connection for them); otherwise the lens correction's changes push the step
    // (old = its current coefficients), whose redo applies them. Directly: stores them in the
    // lens correction, puts them into a copy of the client's analyzer configuration and hands
    // that to setAnalyzerConfig; a failure there gives the "Error" box with its text. True when
    // the values were applied without failure.
    static bool execute(const Coefficients& value, LensCorrection& lensCorrection,
                        bool viaUndoStack);

    const Coefficients& oldParameters() const { return m_oldParameters; }
    const Coefficients& newParameters() const { return m_newParameters; }
    // Whether the last undo or redo applied its value without failure.
    bool applied() const { return m_applied; }

private:
    LensCorrection& m_lensCorrection;
    Coefficients m_oldParameters;
    Coefficients m_newParameters;
    bool m_applied = false;
};

} // namespace dolvane::tasks::calibration
