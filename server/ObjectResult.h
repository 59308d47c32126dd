#pragma once

#include <cstdint>

namespace quorva::com::server {

// One recognised object as the robot outputs (text replies, UDP datagrams) report it: the
// matching's values and the values of its template, copied when the frame was processed.
struct ObjectResult {
    std::int16_t templateId = -1; // -1: no template
    std::int32_t positionX = 0;   // world position, Q21
    std::int32_t positionY = 0;   // world position, Q21
    std::int32_t rotation = 0;    // radians, Q15
    // Values of the matched template (Q15); 0 when the object matched none or its template no
    // longer exists.
    std::int32_t height = 0;
    std::int32_t gripRotation = 0;
    std::int32_t gripHeight = 0;
};

} // namespace quorva::com::server
