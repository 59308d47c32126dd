#pragma once

#include <QString>

#include "client/Client.h"
#include "client/gui/RecordCommand.h"
#include "vision/database/Database.h"

namespace dolvane::tasks::database {

// Undo step of every template change (learn, edit, remove): it holds the whole template database
// before and after the change, and undo and redo hand one of them to the client's setDatabase,
// which stores it, sends it while connected and notifies kind 3. Steps never merge.
class ModifyDatabaseCmd : public quorva::gui::RecordCommand<quorva::database::Database> {
public:
    // The text is "Modify database", followed by ": " and the detail when there is one.
    ModifyDatabaseCmd(quorva::com::client::Client& client,
                      const quorva::database::Database& oldDatabase,
                      const quorva::database::Database& newDatabase, const QString& detail);

    const quorva::database::Database& oldDatabase() const { return before(); }
    const quorva::database::Database& newDatabase() const { return after(); }
};

} // namespace dolvane::tasks::database
