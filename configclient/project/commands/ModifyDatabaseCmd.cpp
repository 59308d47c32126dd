/*
 * Feeds whole template databases to the generic record command and composes the step's text, so a
 * detail "x" reads "Modify database: x". The captured client reference must stay valid as long as
 * the step can run.
 */
#include "configclient/project/commands/ModifyDatabaseCmd.h"

namespace dolvane::tasks::database {

ModifyDatabaseCmd::ModifyDatabaseCmd(quorva::com::client::Client& client,
                                     const quorva::database::Database& oldDatabase,
                                     const quorva::database::Database& newDatabase,
                                     const QString& detail)
    : RecordCommand(
          detail.isEmpty() ? QStringLiteral("Modify database")
                           : QStringLiteral("Modify database: ") + detail,
          oldDatabase, newDatabase,
          [&client](const quorva::database::Database& database) { client.setDatabase(database); })
{
}

} // namespace dolvane::tasks::database
