#include "client/messages/GetDatabase.h"

#include "vision/io/serialization/TemplateDatabaseBody.h"

namespace quorva::com::client::messages {

GetDatabase::GetDatabase(quorva::database::Database& target)
    : Message("GetDatabase", RequestWithResponse), m_target(target)
{
}

void GetDatabase::readAndAct(quorva::io::serialization::BinaryReader& reader)
{
    quorva::io::serialization::readTemplateDatabase(reader).applyTo(m_target);
}

} // namespace quorva::com::client::messages
