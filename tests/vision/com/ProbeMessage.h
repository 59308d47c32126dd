/*
 * Supplies a Message whose body is passed in as two functions, so a test can define what is
 * written and what happens on reading without a class of its own. The factory function at the end
 * builds one and hands over its ownership.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "vision/io/com/Message.h"

namespace quorva::test {

// A message whose body is given by the test: onWrite writes it, onRead reads and acts on it.
class ProbeMessage : public quorva::io::com::Message {
public:
    using Writer = std::function<void(quorva::io::serialization::BinaryWriter&)>;
    using Reader = std::function<void(quorva::io::serialization::BinaryReader&)>;

    // Either function may be left out; the message then writes or reads nothing.
    ProbeMessage(std::string name, std::int32_t type, Writer onWrite = {}, Reader onRead = {})
        : Message(std::move(name), type), m_onWrite(std::move(onWrite)), m_onRead(std::move(onRead))
    {
    }

    void write(quorva::io::serialization::BinaryWriter& writer) override
    {
        // Calling an empty std::function would throw std::bad_function_call, hence the check.
        if (m_onWrite) {
            m_onWrite(writer);
        }
    }

    void readAndAct(quorva::io::serialization::BinaryReader& reader) override
    {
        if (m_onRead) {
            m_onRead(reader);
        }
    }

private:
    Writer m_onWrite;
    Reader m_onRead;
};

// The returned pointer converts to a std::unique_ptr of Message, so the result can be passed
// straight to registerMessage.
inline std::unique_ptr<ProbeMessage> probe(std::string name, std::int32_t type,
                                           ProbeMessage::Writer onWrite = {},
                                           ProbeMessage::Reader onRead = {})
{
    return std::make_unique<ProbeMessage>(std::move(name), type, std::move(onWrite),
                                          std::move(onRead));
}

} // namespace quorva::test
