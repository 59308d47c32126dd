// Feeds arbitrary bytes, as a robot controller could send them, through the line buffer, the
// request parser and the reply builder of the text command server.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/TelnetLineBuffer.h"
#include "server/TelnetRequest.h"
#include "server/TelnetResponder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorva::com::server;
    std::vector<ObjectResult> results(size % 27);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].templateId = static_cast<std::int16_t>(i) - 1;
        results[i].positionX = static_cast<std::int32_t>(i * 123457u);
        results[i].rotation = -static_cast<std::int32_t>(i * 7919u);
    }
    TelnetLineBuffer buffer;
    std::size_t offset = 0;
    while (offset < size) {
        // Chunk sizes vary with the data so that lines split across reads are covered.
        std::size_t chunk = 1 + data[offset] % 97;
        if (chunk > size - offset) {
            chunk = size - offset;
        }
        if (chunk > buffer.freeSpace()) {
            chunk = buffer.freeSpace();
        }
        buffer.append(reinterpret_cast<const char*>(data + offset), chunk);
        offset += chunk;
        while (auto line = buffer.next()) {
            const auto response =
                line->overlong
                    ? TelnetResponder::respondOverlong()
                    : TelnetResponder::respond(TelnetRequest::parse(line->text), true, results);
            if (response.bytes.size() > 1024) {
                __builtin_trap();
            }
        }
        if (buffer.size() > TelnetLineBuffer::Capacity) {
            __builtin_trap();
        }
    }
    return 0;
}
