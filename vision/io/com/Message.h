#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace quorva::io::com {

// A named message of the channel. On the wire it is its identifier (a hash of the name) followed
// by the body its write() produces; the receiver knows the layout from the identifier. Concrete
// messages override write and readAndAct for the directions in which they carry a body.
class Message {
public:
    // Request without answer (client to server; the test-tool server's keep-alive, too).
    static constexpr std::int32_t Request = 1;
    // Notification from the server; no answer.
    static constexpr std::int32_t Notification = 2;
    // Request answered by the same message, under the same identifier, with the answer body.
    static constexpr std::int32_t RequestWithResponse = 3;

    Message(std::string name, std::int32_t type);
    virtual ~Message() = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    const std::string& name() const { return m_name; }
    std::int32_t type() const { return m_type; }
    std::int32_t identifier() const { return m_identifier; }

    // Writes the body (of a request, a notification or an answer). Writes nothing by default.
    virtual void write(quorva::io::serialization::BinaryWriter& writer);

    // Reads the body and acts on it. Reads nothing by default.
    virtual void readAndAct(quorva::io::serialization::BinaryReader& reader);

    // h = 31 * h + byte over the name's bytes taken as signed 8-bit values, then once more for
    // the terminating NUL, from 0 in 32-bit wrapping arithmetic; 0 becomes 1.
    static std::int32_t identifierOf(std::string_view name);

private:
    std::string m_name;
    std::int32_t m_type;
    std::int32_t m_identifier;
};

} // namespace quorva::io::com
