#pragma once

#include <QString>

#include "client/Client.h"
#include "client/gui/RecordCommand.h"
#include "vision/breakup/BreakupConfig.h"

namespace dolvane::windows::settings::breakup {

// Undo step of a polygon divider configuration change: undo and redo hand the whole old or new
// record to the client's setBreakupConfig (stored, sent while connected, notice of kind 8). An
// empty text names the step "Modify breakup configuration".
class ModifyBreakupConfigCmd : public quorva::gui::RecordCommand<quorva::breakup::BreakupConfig> {
public:
    ModifyBreakupConfigCmd(quorva::com::client::Client& client,
                           const quorva::breakup::BreakupConfig& before,
                           const quorva::breakup::BreakupConfig& after, const QString& text);
};

} // namespace dolvane::windows::settings::breakup
