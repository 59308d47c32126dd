/*
 * Swaps the client's template database between two complete copies, so that undo and redo need no
 * knowledge of which template changed or how.
 */
#include "configclient/tasks/database/ModifyDatabaseCmd.h"

namespace dolvane::tasks::database {

ModifyDatabaseCmd::ModifyDatabaseCmd(quorva::com::client::Client& client,
                                     const quorva::database::Database& oldDatabase,
                                     const quorva::database::Database& newDatabase,
                                     const QString& detail)
    : QUndoCommand(detail.isEmpty() ? QStringLiteral("Modify database")
                                    : QStringLiteral("Modify database: ") + detail),
      m_client(client), m_oldDatabase(oldDatabase), m_newDatabase(newDatabase)
{
}

ModifyDatabaseCmd::~ModifyDatabaseCmd() = default;

void ModifyDatabaseCmd::undo()
{
    m_client.setDatabase(m_oldDatabase);
}

// QUndoStack calls redo when a command is pushed, so the push itself applies the new database for
// the first time.
void ModifyDatabaseCmd::redo()
{
    m_client.setDatabase(m_newDatabase);
}

} // namespace dolvane::tasks::database
