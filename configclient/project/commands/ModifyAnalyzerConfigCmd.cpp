/*
 * Binds the generic record command to the client's analyzer setter; the base class gets both
 * records and the function that applies one.
 */
#include "configclient/project/commands/ModifyAnalyzerConfigCmd.h"

namespace dolvane::windows::settings::analyzer {

ModifyAnalyzerConfigCmd::ModifyAnalyzerConfigCmd(quorva::com::client::Client& client,
                                                 const quorva::analysis::AnalyzerConfig& before,
                                                 const quorva::analysis::AnalyzerConfig& after,
                                                 const QString& text)
    : RecordCommand(text.isEmpty() ? QStringLiteral("Modify analyzer configuration") : text, before,
                    after, [&client](const quorva::analysis::AnalyzerConfig& config) {
                        // The lambda keeps a reference to the client, so the client must outlive
                        // every undo or redo of this step.
                        client.setAnalyzerConfig(config);
                    })
{
}

} // namespace dolvane::windows::settings::analyzer
