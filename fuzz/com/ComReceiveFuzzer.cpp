// Feeds arbitrary bytes, as a peer could send them, through a message channel's receive path:
// the buffered input stream, identifier lookup, body reading by the prototypes and, in server
// mode, the answers. The first byte picks the mode and whether handlers run under an extra lock;
// the rest arrives on a connected socket whose peer then stops sending.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "vision/concurrent/Mutex.h"
#include "vision/io/com/Com.h"
#include "vision/io/com/Message.h"

namespace {

using quorva::io::com::Message;
using quorva::io::serialization::BinaryReader;
using quorva::io::serialization::BinaryWriter;

// Keeps the whole input inside the socket pair's buffer, so writing it never blocks.
constexpr std::size_t MaxInput = 64 * 1024;

// A message with a body shaped like one of the system's messages.
class ShapedMessage : public Message {
public:
    enum class Shape { None, Time, Flags, CameraConfig, LogEntry, Logging };

    ShapedMessage(const char* name, std::int32_t type, Shape request, Shape answer)
        : Message(name, type), m_request(request), m_answer(answer)
    {
    }

    void readAndAct(BinaryReader& reader) override { readShape(reader, m_request); }

    void write(BinaryWriter& writer) override
    {
        switch (m_answer) {
        case Shape::Flags:
            writer.writeBool(m_flag);
            break;
        case Shape::Logging:
            writer.writeBool(m_flag);
            writer.writeInt32(1);
            writer.writeString(m_text.substr(0, 64));
            break;
        default:
            break;
        }
    }

private:
    void readShape(BinaryReader& reader, Shape shape)
    {
        switch (shape) {
        case Shape::None:
            break;
        case Shape::Time:
            for (int i = 0; i < 7; ++i) {
                reader.readInt32();
            }
            m_flag = reader.readBool();
            break;
        case Shape::Flags:
            for (int i = 0; i < 4; ++i) {
                m_flag = reader.readBool() != m_flag;
            }
            if (m_flag) {
                m_text = reader.readString();
            }
            break;
        case Shape::CameraConfig:
            m_text = reader.readString();
            reader.readInt32();
            reader.readInt32();
            for (int i = 0; i < 10; ++i) {
                reader.readUInt8();
            }
            break;
        case Shape::LogEntry:
            m_text = reader.readString();
            reader.readInt32();
            reader.readInt32();
            m_text = reader.readString();
            break;
        case Shape::Logging:
            m_flag = reader.readBool();
            break;
        }
    }

    Shape m_request;
    Shape m_answer;
    bool m_flag = false;
    std::string m_text;
};

void registerMessages(quorva::io::com::Com& com)
{
    using Shape = ShapedMessage::Shape;
    struct Entry {
        const char* name;
        std::int32_t type;
        Shape request;
        Shape answer;
    };
    const Entry entries[] = {
        {"TestConnection", Message::Request, Shape::None, Shape::None},
        {"SetSystemTime", Message::Request, Shape::Time, Shape::None},
        {"ConfigStreaming", Message::Request, Shape::Flags, Shape::None},
        {"SetCameraConfig", Message::Request, Shape::CameraConfig, Shape::None},
        {"GetCamImgOverridden", Message::RequestWithResponse, Shape::None, Shape::Flags},
        {"ConfigLogging", Message::RequestWithResponse, Shape::Logging, Shape::Logging},
        {"Stream", Message::Notification, Shape::Flags, Shape::None},
        {"LogUpdate", Message::Notification, Shape::LogEntry, Shape::None},
    };
    for (const Entry& entry : entries) {
        com.registerMessage(
            std::make_unique<ShapedMessage>(entry.name, entry.type, entry.request, entry.answer));
    }
}

// Throws away what the channel answered, so the answers never fill the pair's buffer.
void drain(int handle)
{
    std::uint8_t sink[4096];
    while (::recv(handle, sink, sizeof(sink), MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > MaxInput) {
        return 0;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return 0;
    }
    const int peer = pair[1];
    quorva::io::com::Com com((data[0] & 1) != 0);
    com.adopt(pair[0]);
    registerMessages(com);
    quorva::concurrent::Mutex handlerLock;
    quorva::concurrent::Mutex* extra = (data[0] & 2) != 0 ? &handlerLock : nullptr;

    const std::uint8_t* rest = data + 1;
    std::size_t left = size - 1;
    while (left > 0) {
        const ssize_t sent = ::send(peer, rest, left, MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent == -1 && errno == EINTR) {
                continue;
            }
            break;
        }
        rest += sent;
        left -= static_cast<std::size_t>(sent);
    }
    ::shutdown(peer, SHUT_WR);

    // Every message takes at least its four identifier bytes, so this bounds the loop even if
    // the channel were to stop consuming input.
    for (std::size_t messages = 0; messages <= size / 4; ++messages) {
        try {
            com.receive(extra);
        } catch (const std::exception&) {
            break; // the owner would end the connection here
        }
        drain(peer);
    }
    ::close(peer);
    return 0;
}
