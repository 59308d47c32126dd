#pragma once

#include <QString>
#include <QUndoCommand>

#include "client/Client.h"
#include "vision/database/DatabaseConfig.h"

namespace dolvane::windows::settings::database {

// Undo step of choosing another comparator. C is the kind of the comparator that is replaced;
// the step keeps its parameters, because a comparator change gives the new comparator its
// defaults (in the client and on the server), so undo must bring the old one back with what it
// had: first the old configuration, then its parameters. The order matters, since the server
// reads a SetDatabaseComparator body by the kind of its current comparator. An empty text names
// the step "Change comparator".
template <typename C> class ChangeComparatorCmd : public QUndoCommand {
public:
    ChangeComparatorCmd(quorva::com::client::Client& client, const C& parameters,
                        const quorva::database::DatabaseConfig& before,
                        const quorva::database::DatabaseConfig& after, const QString& text)
        : QUndoCommand(text.isEmpty() ? QStringLiteral("Change comparator") : text),
          m_client(client), m_parameters(parameters), m_before(before), m_after(after)
    {
    }

    void undo() override
    {
        m_client.setDatabaseConfig(m_before);
        m_client.setDatabaseComparator(m_parameters);
    }
    void redo() override { m_client.setDatabaseConfig(m_after); }

    const C& parameters() const { return m_parameters; }

private:
    quorva::com::client::Client& m_client;
    C m_parameters;
    quorva::database::DatabaseConfig m_before;
    quorva::database::DatabaseConfig m_after;
};

} // namespace dolvane::windows::settings::database
