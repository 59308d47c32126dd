#pragma once

#include <cstdint>

namespace quorva::database {

// Result of matching one frame object against the templates.
struct Matching {
    static constexpr std::int16_t NoTemplate = -1;
    static constexpr std::int16_t NoError = 32767;

    std::int16_t TemplateID = NoTemplate;
    // World position of the grip point (of the object's centre when nothing matched), Q21.
    std::int32_t PositionX = 0;
    std::int32_t PositionY = 0;
    std::int32_t Rotation = 0;      // Q15 radians, in world orientation
    std::int16_t Confidence = 0;    // Q15, 0 to 32767
    std::int16_t Error = NoError;   // comparison error >> 15, saturated at 32767
    std::int16_t PossibleCuts = -1; // carried for the clients, not written by the matching

    friend bool operator==(const Matching&, const Matching&) = default;
};

} // namespace quorva::database
