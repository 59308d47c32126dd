/*
 * Manages a pixel buffer that is either owned or borrowed. m_data points at the pixels in both
 * cases, and m_owned holds the same address just when the image must free it. Constructors and
 * resize() pass a shape through checkShape() before its byte count is narrowed to 32 bits, and new
 * memory comes from allocate(), which keeps pointer, owner and size in step.
 */
#include "vision/image/Image.h"

#include <cstring>
#include <string>
#include <utility>

#include "vision/image/ImageException.h"

namespace quorva::image {

Image::Image(Init init) : Image(DefaultWidth, DefaultHeight, 1, FormatGrey, ColourSpaceGrey, init)
{
}

Image::Image(std::int16_t width, std::int16_t height, std::uint8_t channels, std::int32_t format,
             std::int32_t colourSpace, Init init)
    : m_width(width), m_height(height), m_channels(channels), m_format(format),
      m_colourSpace(colourSpace)
{
    // Must come before the cast below, since an unchecked shape can exceed 32 bits.
    checkShape(width, height, channels);
    allocate(static_cast<std::int32_t>(byteCount(width, height, channels)));
    if (init == Init::Cleared) {
        fill(0);
    }
}

Image::Image(std::uint8_t* data, std::int16_t width, std::int16_t height, std::uint8_t channels,
             std::int32_t format, std::int32_t colourSpace)
    : m_width(width), m_height(height), m_channels(channels), m_format(format),
      m_colourSpace(colourSpace)
{
    checkShape(width, height, channels);
    const auto bytes = static_cast<std::int32_t>(byteCount(width, height, channels));
    // Null is accepted for a shape of zero bytes, as there is nothing to read or write.
    if (data == nullptr && bytes != 0) {
        throw ImageException("Cannot borrow a null buffer for " + std::to_string(bytes) +
                             " image bytes.");
    }
    // m_owned stays empty, so neither the destructor nor a later resize frees the caller's memory.
    m_data = data;
    m_bufferBytes = bytes;
}

Image::Image(const Image& other)
    : m_width(other.m_width), m_height(other.m_height), m_channels(other.m_channels),
      m_format(other.m_format), m_colourSpace(other.m_colourSpace)
{
    const std::int32_t bytes = other.sizeInBytes();
    allocate(bytes);
    // A default-constructed source has a null m_data, which must not be handed to memcpy.
    if (bytes > 0) {
        std::memcpy(m_data, other.m_data, static_cast<std::size_t>(bytes));
    }
}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        // The copy is completed before this image changes, so a failed allocation leaves the old
        // pixels in place.
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A defaulted move would copy the raw pointer and the sizes, leaving the source pointing at a
// buffer it no longer owns.
Image::Image(Image&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_owned(std::move(other.m_owned)),
      m_bufferBytes(std::exchange(other.m_bufferBytes, 0)),
      m_width(std::exchange(other.m_width, 0)), m_height(std::exchange(other.m_height, 0)),
      m_channels(std::exchange(other.m_channels, 1)),
      m_format(std::exchange(other.m_format, FormatGrey)),
      m_colourSpace(std::exchange(other.m_colourSpace, ColourSpaceGrey))
{
}

Image& Image::operator=(Image&& other) noexcept
{
    // Without this test a self-move would set m_data to null and lose the pixels.
    if (this != &other) {
        m_data = std::exchange(other.m_data, nullptr);
        // Releases the buffer this image owned before; memory it had borrowed is just forgotten.
        m_owned = std::move(other.m_owned);
        m_bufferBytes = std::exchange(other.m_bufferBytes, 0);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_channels = std::exchange(other.m_channels, 1);
        m_format = std::exchange(other.m_format, FormatGrey);
        m_colourSpace = std::exchange(other.m_colourSpace, ColourSpaceGrey);
    }
    return *this;
}

Image::~Image() = default;

void Image::resize(std::int16_t width, std::int16_t height)
{
    resize(width, height, m_channels, m_format, m_colourSpace);
}

void Image::resize(std::int16_t width, std::int16_t height, std::uint8_t channels,
                   std::int32_t format, std::int32_t colourSpace)
{
    // Runs before any member changes, so a refused shape leaves the image intact.
    checkShape(width, height, channels);
    const auto bytes = static_cast<std::int32_t>(byteCount(width, height, channels));
    // Compares bytes as well as size: 640 x 480 going from one to three channels rises from 307200
    // to 921600 bytes and needs a new buffer.
    const bool keep =
        m_data != nullptr && width == m_width && height == m_height && bytes == m_bufferBytes;
    if (!keep) {
        allocate(bytes); // on failure the image is left as it was
    }
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_format = format;
    m_colourSpace = colourSpace;
}

void Image::setFormat(std::int32_t format, std::int32_t colourSpace)
{
    m_format = format;
    m_colourSpace = colourSpace;
}

void Image::fill(std::uint8_t value)
{
    // Skips images without bytes, whose m_data may be null.
    if (m_bufferBytes > 0) {
        std::memset(m_data, value, static_cast<std::size_t>(m_bufferBytes));
    }
}

std::int32_t Image::sizeInBytes() const
{
    return static_cast<std::int32_t>(byteCount(m_width, m_height, m_channels));
}

std::int32_t Image::pixelCount() const
{
    // Fits 32 bits even at the largest size: 32767 * 32767 is 1073676289.
    return static_cast<std::int32_t>(m_width) * static_cast<std::int32_t>(m_height);
}

std::int64_t Image::byteCount(std::int16_t width, std::int16_t height, std::uint8_t channels)
{
    // Widening the first factor makes the whole product 64-bit; 32767 * 32767 * 255 is
    // 273787453695, far beyond 32 bits.
    return static_cast<std::int64_t>(width) * height * channels;
}

void Image::checkShape(std::int16_t width, std::int16_t height, std::uint8_t channels)
{
    // Tested before the byte count because two negative sides give a positive product: -4 x -4
    // would pass as 16 bytes. Zero is allowed.
    if (width < 0 || height < 0) {
        throw ImageException("Image size " + std::to_string(width) + "x" + std::to_string(height) +
                             " must not be negative.");
    }
    const std::int64_t bytes = byteCount(width, height, channels);
    if (bytes > MaxByteCount) {
        throw ImageException("Image of " + std::to_string(bytes) + " bytes exceeds the limit of " +
                             std::to_string(MaxByteCount) + " bytes.");
    }
}

void Image::allocate(std::int32_t bytes)
{
    // make_unique_for_overwrite gives a distinct non-null buffer even for 0 bytes, so a copied
    // empty image owns an empty buffer.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(bytes));
    // Members change after the allocation has succeeded, so an exception leaves the former buffer
    // in use.
    m_data = buffer.get();
    // Frees the previously owned buffer, if there was one; its pixels are not carried over.
    m_owned = std::move(buffer);
    m_bufferBytes = bytes;
}

} // namespace quorva::image
