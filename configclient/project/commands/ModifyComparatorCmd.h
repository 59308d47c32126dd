#pragma once

#include <QString>

#include "client/Client.h"
#include "client/gui/RecordCommand.h"

namespace dolvane::windows::settings::database {

// Undo step of a change of the current comparator's parameters (C is AdvancedComparator or
// StereoComparator): undo and redo hand the old or new parameters to the client's
// setDatabaseComparator (stored, sent while connected, notice of kind 7). An empty text names the
// step "Modify comparator configuration".
template <typename C> class ModifyComparatorCmd : public quorva::gui::RecordCommand<C> {
public:
    ModifyComparatorCmd(quorva::com::client::Client& client, const C& before, const C& after,
                        const QString& text)
        : quorva::gui::RecordCommand<C>(
              text.isEmpty() ? QStringLiteral("Modify comparator configuration") : text, before,
              after, [&client](const C& parameters) { client.setDatabaseComparator(parameters); })
    {
    }
};

} // namespace dolvane::windows::settings::database
