#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorva::com::server {

// One request line of the robot text protocol, classified. Parsing never reads past the line and
// never turns anything but decimal digits into numbers.
struct TelnetRequest {
    enum class Kind {
        Version,      // "VERSION"
        Image,        // "IMAGE"
        ResultBlock,  // RDO "RPD": binary result block
        ValueHello,   // RV Hello
        ValueCount,   // RV Objects
        ValueObject,  // RV O<n>, n of one or two digits (objectNumber)
        ValueInvalid, // any other RV line (name holds the value's name)
        Exit,         // "EXIT" or "quit"
        Unknown       // anything else, also an empty or over-long line
    };

    // Whether the reply waits for a frame processed after the previous result request.
    bool needsResult() const
    {
        return kind == Kind::ResultBlock || kind == Kind::ValueHello || kind == Kind::ValueCount ||
               kind == Kind::ValueObject || kind == Kind::ValueInvalid;
    }

    // Classifies a request line (without its line end). Compared as a whole, case-sensitive;
    // the value name of an RV line starts at its fourth character.
    static TelnetRequest parse(std::string_view line);

    Kind kind = Kind::Unknown;
    std::int32_t objectNumber = 0; // 1-based, ValueObject only
    std::string name;              // value name of RV lines
};

} // namespace quorva::com::server
