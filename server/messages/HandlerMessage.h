#pragma once

#include <functional>
#include <string>

#include "vision/io/com/Message.h"

namespace quorva::com::server::messages {

// A registered message prototype whose body reading and answer writing are given as functions,
// so that each entry of a server's message table is one line where the server wires it. The
// reader reads the whole body first and only then takes the locks it needs to act.
class HandlerMessage : public quorva::io::com::Message {
public:
    using Reader = std::function<void(quorva::io::serialization::BinaryReader&)>;
    using Writer = std::function<void(quorva::io::serialization::BinaryWriter&)>;

    HandlerMessage(std::string name, std::int32_t type, Reader reader, Writer writer = {})
        : Message(std::move(name), type), m_reader(std::move(reader)), m_writer(std::move(writer))
    {
    }

    void readAndAct(quorva::io::serialization::BinaryReader& reader) override
    {
        if (m_reader) {
            m_reader(reader);
        }
    }

    void write(quorva::io::serialization::BinaryWriter& writer) override
    {
        if (m_writer) {
            m_writer(writer);
        }
    }

private:
    Reader m_reader;
    Writer m_writer;
};

} // namespace quorva::com::server::messages
