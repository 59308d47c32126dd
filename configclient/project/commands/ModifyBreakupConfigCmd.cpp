/*
 * Supplies the generic record command with a default text and the client's breakup setter; it
 * keeps no state of its own.
 */
#include "configclient/project/commands/ModifyBreakupConfigCmd.h"

namespace dolvane::windows::settings::breakup {

ModifyBreakupConfigCmd::ModifyBreakupConfigCmd(quorva::com::client::Client& client,
                                               const quorva::breakup::BreakupConfig& before,
                                               const quorva::breakup::BreakupConfig& after,
                                               const QString& text)
    : RecordCommand(text.isEmpty() ? QStringLiteral("Modify breakup configuration") : text, before,
                    after, [&client](const quorva::breakup::BreakupConfig& config) {
                        // Only a reference to the client is captured, so the client must still
                        // exist whenever this step is undone or redone.
                        client.setBreakupConfig(config);
                    })
{
}

} // namespace dolvane::windows::settings::breakup
