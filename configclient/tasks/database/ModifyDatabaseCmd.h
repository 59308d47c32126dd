#pragma once

#include <QString>
#include <QUndoCommand>

#include "client/Client.h"
#include "vision/database/Database.h"

namespace dolvane::tasks::database {

// Undo step of every template change (learn, edit, remove): it holds the whole template database
// before and after the change, and undo and redo hand one of them to the client's setDatabase,
// which stores it, sends it while connected and notifies kind 3. Steps never merge.
class ModifyDatabaseCmd : public QUndoCommand {
public:
    // The text is "Modify database", followed by ": " and the detail when there is one.
    ModifyDatabaseCmd(quorva::com::client::Client& client,
                      const quorva::database::Database& oldDatabase,
                      const quorva::database::Database& newDatabase, const QString& detail);
    ~ModifyDatabaseCmd() override;

    void undo() override;
    void redo() override;

    const quorva::database::Database& oldDatabase() const { return m_oldDatabase; }
    const quorva::database::Database& newDatabase() const { return m_newDatabase; }

private:
    quorva::com::client::Client& m_client;
    quorva::database::Database m_oldDatabase;
    quorva::database::Database m_newDatabase;
};

} // namespace dolvane::tasks::database
