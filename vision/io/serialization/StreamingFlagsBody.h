#pragma once

#include <cstdint>

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace quorva::io::serialization {

// Bits of the streaming selection.
inline constexpr std::int32_t StreamOriginalImage = 1;
inline constexpr std::int32_t StreamBinarizedImage = 2;
inline constexpr std::int32_t StreamFrame = 4;
inline constexpr std::int32_t StreamMatchings = 8;

// Streaming flags, 4 bools: original image, binarized image, frame, matchings (bits 0 to 3 of
// the mask; higher bits are not written).
void writeStreamingFlags(BinaryWriter& writer, std::int32_t mask);
std::int32_t readStreamingFlags(BinaryReader& reader);

} // namespace quorva::io::serialization
