#pragma once

#include <cstdint>
#include <memory>

namespace quorva::image {

// Pixel buffer of the pipeline: width * height * channels bytes, rows top to bottom without
// padding. The buffer is either owned (freed on destruction and before it is replaced) or
// borrowed from the caller, who keeps it alive and valid for the image's lifetime. A binarized
// image has one channel whose bytes are 0 (background) or 255 (object).
class Image {
public:
    // Values of format().
    static constexpr std::int32_t FormatGrey = 0;
    static constexpr std::int32_t FormatInterleaved = 1; // three bytes per pixel
    static constexpr std::int32_t FormatPlanar = 2;      // three whole planes one after another

    // Values of colourSpace().
    static constexpr std::int32_t ColourSpaceGrey = 0;
    static constexpr std::int32_t ColourSpaceRgb = 1;
    static constexpr std::int32_t ColourSpaceHsv = 2;

    // Size of the still image of the PC camera.
    static constexpr std::int16_t DefaultWidth = 640;
    static constexpr std::int16_t DefaultHeight = 480;

    // Largest buffer an image holds (64 MiB); also the cap for readers of image bytes.
    static constexpr std::int32_t MaxByteCount = 64 * 1024 * 1024;

    // Contents of a newly allocated buffer.
    enum class Init { Uninitialised, Cleared };

    // Empty image: no buffer, not owning, 0 x 0, one channel, grey format and colour space.
    Image() = default;

    // Grey 640 x 480 image with an owned buffer of 307200 bytes, all 0 when init is Cleared.
    explicit Image(Init init);

    // Owned buffer of width * height * channels bytes. Throws ImageException for a negative
    // size or a byte count above MaxByteCount.
    Image(std::int16_t width, std::int16_t height, std::uint8_t channels = 1,
          std::int32_t format = FormatGrey, std::int32_t colourSpace = ColourSpaceGrey,
          Init init = Init::Uninitialised);

    // Borrows data (width * height * channels bytes, not copied, not freed). Throws
    // ImageException for a negative size, a byte count above MaxByteCount, or null data with a
    // non-zero byte count.
    Image(std::uint8_t* data, std::int16_t width, std::int16_t height, std::uint8_t channels = 1,
          std::int32_t format = FormatGrey, std::int32_t colourSpace = ColourSpaceGrey);

    // Deep copy into a new owned buffer (an owned empty buffer for a 0 x 0 image).
    Image(const Image& other);
    // Deep copy of size, channels, format, colour space and pixels; the result owns its buffer.
    Image& operator=(const Image& other);

    // Takes over the buffer (owned or borrowed); the source is left empty.
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    virtual ~Image();

    // Keeps the buffer and its pixels when one exists and width, height and byte count are
    // unchanged. Otherwise stores the size, frees an owned buffer and allocates a new owned one
    // of width * height * channels bytes (contents undefined); borrowed memory is never touched.
    // Throws ImageException like the owning constructor.
    void resize(std::int16_t width, std::int16_t height);

    // Sets channels, format and colour space, then resizes as above. This is how a reader takes
    // a received header: a changed channel count changes the byte count and so gets a new buffer.
    void resize(std::int16_t width, std::int16_t height, std::uint8_t channels, std::int32_t format,
                std::int32_t colourSpace);

    // Sets format and colour space; they do not change the byte count.
    void setFormat(std::int32_t format, std::int32_t colourSpace);

    // Sets every byte of the buffer to value.
    void fill(std::uint8_t value);

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    bool hasData() const { return m_data != nullptr; }
    bool ownsData() const { return m_owned != nullptr; }

    std::int16_t width() const { return m_width; }
    std::int16_t height() const { return m_height; }
    std::uint8_t channels() const { return m_channels; }
    std::int32_t format() const { return m_format; }
    std::int32_t colourSpace() const { return m_colourSpace; }

    // width * height * channels, the byte count of the buffer (at most MaxByteCount).
    std::int32_t sizeInBytes() const;
    // width * height.
    std::int32_t pixelCount() const;

    // Byte count of an image of the given shape, in 64 bits so that it never overflows.
    static std::int64_t byteCount(std::int16_t width, std::int16_t height, std::uint8_t channels);

private:
    static void checkShape(std::int16_t width, std::int16_t height, std::uint8_t channels);
    void allocate(std::int32_t bytes);

    std::uint8_t* m_data = nullptr;
    std::unique_ptr<std::uint8_t[]> m_owned; // set exactly when the image owns m_data
    std::int32_t m_bufferBytes = 0;          // bytes behind m_data
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
    std::uint8_t m_channels = 1;
    std::int32_t m_format = FormatGrey;
    std::int32_t m_colourSpace = ColourSpaceGrey;
};

} // namespace quorva::image
