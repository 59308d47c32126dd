#pragma once

#include <cstdint>

#include "vision/image/Image.h"
#include "vision/io/serialization/FrameXml.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

// XML of the records that the clients keep apart from the server: analysed frames and their
// matchings (FrameXml.h, next to their binary bodies) and images, for frame record entries and
// test projects. The image reader reads with strict numbers into a buffer of its own and commits
// to the target only when the whole image has been read and checked, so a damaged or hostile
// document is a SerializationException that leaves the target as it was.
namespace quorva::io::serialization {

// Channels, Format, ColorSpace, Width, Height, then "data" holding Size (width x height x
// channels) and one "e" element per pixel byte. O(bytes).
void writeImage(XmlWriter& writer, const image::Image& image);
// 1 or 3 channels, format and colour space 0..2, width and height 0..32767, Size exactly
// width x height x channels and at most Image::MaxByteCount; the pixels are read into a buffer
// of their own before the target is resized and takes them.
void readImage(XmlReader& reader, image::Image& target);

// One child "e" per byte, its text the byte as a signed 8-bit value ("%i": 200 is "-56").
// Nothing for a count of 0 or less.
void writeBytes(XmlWriter& writer, const std::uint8_t* data, std::int32_t count);
// count "e" elements in order; each text must be an integer in -128..255, whose low 8 bits are
// stored ("-56" and "200" both give 200).
void readBytes(XmlReader& reader, std::uint8_t* dest, std::int32_t count);

// Replaces the reader's document by the text. Text that is not well-formed XML is a
// SerializationException with TinyXML's description of the error and its line
// (XmlReader::parse).
void fromString(XmlReader& reader, const char* text);

} // namespace quorva::io::serialization
