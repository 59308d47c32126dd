#pragma once

#include "vision/image/Image.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"

namespace quorva::io::serialization {

// Image: channels u8, format u8, colour space u8, width u16, height u16, byte count i32
// (width x height x channels), then the pixel bytes.
void writeImage(BinaryWriter& writer, const image::Image& image);

// Reads an image into target. The header must describe an image the system holds: 1 or 3
// channels, a known format (0..2) and colour space (0..2), width and height 1..32767 and a
// byte count of exactly width x height x channels, at most Image::MaxByteCount; anything else
// is a SerializationException before any pixel buffer is allocated. The pixels are read in full
// before target changes, so a cut body leaves it as it was. Target keeps its buffer when the
// shape is unchanged.
void readImage(BinaryReader& reader, image::Image& target);

} // namespace quorva::io::serialization
