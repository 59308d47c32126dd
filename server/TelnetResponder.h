#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/ObjectResult.h"
#include "server/TelnetRequest.h"

namespace quorva::com::server {

// Builds the reply to one request of the robot text protocol from the results of a frame. Pure:
// the caller waits for the result, sends the bytes and writes the log lines.
class TelnetResponder {
public:
    static constexpr std::size_t MaxBlockObjects = 16;

    struct LogLine {
        std::int32_t level = 0;
        std::string text;
    };

    struct Response {
        std::string bytes;         // the whole reply including CR LF NUL; empty for Exit
        bool close = false;        // Exit: no reply, the connection ends
        std::vector<LogLine> logs; // in order, after the reply was built
    };

    // The reply to a request. serverRunning decides IMAGE; results are the objects of the frame
    // (at most 25 are used). Throws quorva::io::IOException when a reply would exceed 1024 bytes.
    static Response respond(const TelnetRequest& request, bool serverRunning,
                            const std::vector<ObjectResult>& results);

    // The reply to a line that filled the line buffer without a line end.
    static Response respondOverlong();

    // The reply when no frame came to answer a result request (the camera delivers nothing).
    static Response respondNoResult();

    // The value reply piece of one object (the "%i, %.2f, ..." form).
    static std::string objectPiece(const ObjectResult& result);

    // The binary result block of RDO "RPD" (without the line end).
    static std::string resultBlock(const std::vector<ObjectResult>& results);

    static const char* const Greeting;
    static const char* const ParseError;
};

} // namespace quorva::com::server
