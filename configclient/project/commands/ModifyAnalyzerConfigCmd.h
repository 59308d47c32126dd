#pragma once

#include <QString>

#include "client/Client.h"
#include "client/gui/RecordCommand.h"
#include "vision/analysis/AnalyzerConfig.h"

namespace dolvane::windows::settings::analyzer {

// Undo step of every analyzer configuration change (settings page, region of interest in the
// camera view, clipping frame in the recognition view): undo and redo hand the whole old or new
// record to the client's setAnalyzerConfig, which stores it, sends it while connected and
// notifies kind 5. An empty text names the step "Modify analyzer configuration".
class ModifyAnalyzerConfigCmd
    : public quorva::gui::RecordCommand<quorva::analysis::AnalyzerConfig> {
public:
    ModifyAnalyzerConfigCmd(quorva::com::client::Client& client,
                            const quorva::analysis::AnalyzerConfig& before,
                            const quorva::analysis::AnalyzerConfig& after, const QString& text);
};

} // namespace dolvane::windows::settings::analyzer
