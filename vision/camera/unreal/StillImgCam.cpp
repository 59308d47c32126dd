/*
 * Serves one stored picture as a camera. open() and overrideImage() set the still image, and each
 * grab() thresholds it afresh into a reused buffer, so changed thresholds show in the next grab.
 * The thresholding goes from 32-pixel AVX2 blocks to 16-pixel SSE2 blocks to single bytes, each
 * stage continuing at the index where the one before stopped and following the same rule. Failures
 * in open() and overrideImage() are logged and reach the caller as CameraException.
 */
#include "vision/camera/unreal/StillImgCam.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The target attributes enable AVX2 for single functions, so the rest of the file can be built for
// a plain x86-64 processor and the choice is made at run time.
#define QUORVA_BINARIZE_AVX2 1
#endif

#include "vision/camera/CameraException.h"
#include "vision/util/CpuFeatures.h"

namespace quorva::camera::unreal {

using quorva::image::Image;

namespace {

#if defined(QUORVA_BINARIZE_AVX2)
// One 32-pixel block of thresholdBytes with AVX2.
__attribute__((target("avx2"))) inline void thresholdBlockAvx2(const std::uint8_t* in,
                                                               std::uint8_t* out, __m256i low,
                                                               __m256i range, __m256i flip)
{
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i d = _mm256_sub_epi8(g, low);
    // With low 128 and range 127, g = 200 gives d = 72, the minimum stays 72 and the byte becomes
    // 0xff; g = 100 wraps to d = 228, the minimum is 127 and the byte becomes 0.
    const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(d, range), d);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_xor_si256(inside, flip));
}

// The 32-pixel blocks of thresholdBytes with AVX2; returns how many pixels it did.
__attribute__((target("avx2"))) std::int32_t
thresholdBlocksAvx2(const std::uint8_t* in, std::uint8_t* out, std::int32_t count, std::uint8_t low,
                    std::uint8_t range, std::uint8_t flip)
{
    const __m256i lowV = _mm256_set1_epi8(static_cast<char>(low));
    const __m256i rangeV = _mm256_set1_epi8(static_cast<char>(range));
    const __m256i flipV = _mm256_set1_epi8(static_cast<char>(flip));
    std::int32_t i = 0;
    // Four blocks per step keep more loads in flight: the image mostly comes from far caches.
    for (; i + 128 <= count; i += 128) {
        thresholdBlockAvx2(in + i, out + i, lowV, rangeV, flipV);
        thresholdBlockAvx2(in + i + 32, out + i + 32, lowV, rangeV, flipV);
        thresholdBlockAvx2(in + i + 64, out + i + 64, lowV, rangeV, flipV);
        thresholdBlockAvx2(in + i + 96, out + i + 96, lowV, rangeV, flipV);
    }
    for (; i + 32 <= count; i += 32) {
        thresholdBlockAvx2(in + i, out + i, lowV, rangeV, flipV);
    }
    // A multiple of 32, so at most 31 pixels are left for the caller's narrower loops.
    return i;
}
#endif

// out[i] = 255 where (low <= in[i] <= high) != invert, else 0; an empty window (low above high)
// holds no value. Written as compares rather than a table lookup so that it runs 16 or 32
// pixels per instruction: a table lookup per byte cannot be vectorized.
void thresholdBytes(const std::uint8_t* in, std::uint8_t* out, std::int32_t count, std::uint8_t low,
                    std::uint8_t high, bool invert)
{
    // XORed onto the 0 or 255 mask of each pixel: 0xff swaps object and background, 0x00 changes
    // nothing.
    const std::uint8_t flip = invert ? 0xff : 0x00;
    // Must come before the subtraction below: low 200 and high 100 would wrap to a range of 156
    // and accept 200 to 255 and 0 to 100 instead of nothing.
    if (low > high) {
        std::memset(out, flip, static_cast<std::size_t>(count));
        return;
    }
    // low <= g <= high exactly when g - low, taken modulo 256, is at most high - low.
    const auto range = static_cast<std::uint8_t>(high - low);
    std::int32_t i = 0;
#if defined(QUORVA_BINARIZE_AVX2)
    // Asked at run time, because a processor without AVX2 would stop on an illegal instruction.
    if (util::cpuHasAvx2()) {
        i = thresholdBlocksAvx2(in, out, count, low, range, flip);
    }
#endif
#if defined(__SSE2__)
    // Unsigned byte compare from min: d <= range exactly when min(d, range) == d.
    const __m128i lowV = _mm_set1_epi8(static_cast<char>(low));
    const __m128i rangeV = _mm_set1_epi8(static_cast<char>(range));
    const __m128i flipV = _mm_set1_epi8(static_cast<char>(flip));
    // Takes all full blocks when AVX2 did not run, otherwise at most one: of 60 pixels AVX2 does
    // 32, this loop 16 and the byte loop the last 12.
    for (; i + 16 <= count; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_sub_epi8(g, lowV);
        const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(d, rangeV), d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(inside, flipV));
    }
#endif
    for (; i < count; ++i) {
        const auto d = static_cast<std::uint8_t>(in[i] - low);
        // Negating the comparison gives 0 or -1, which as a byte is 0 or 255, the same mask as in
        // the vector code, without a branch.
        const auto inside = static_cast<std::uint8_t>(-static_cast<int>(d <= range));
        out[i] = static_cast<std::uint8_t>(inside ^ flip);
    }
}

} // namespace

void StillImgCam::open()
{
    try {
        // Both images are built in locals first, so a failed allocation leaves the members as they
        // were.
        auto still = std::make_unique<Image>(Image::Init::Cleared);
        auto binarized = std::make_unique<Image>(Width, Height);
        m_stillImage = std::move(still);
        m_binarizedImage = std::move(binarized);
    } catch (const std::exception& e) {
        log(quorva::logging::FATAL, std::string("Error on opening camera: ") + e.what());
        throw CameraException("Couldn't open camera.");
    }
}

void StillImgCam::close()
{
    m_stillImage.reset();
    m_binarizedImage.reset();
}

void StillImgCam::grab(Image*& original, Image*& binarized)
{
    original = nullptr;
    binarized = nullptr;
    // Before open() without an override, and after close(), there is no still image and the caller
    // gets two nulls.
    if (!m_stillImage) {
        return;
    }
    if (!m_binarizedImage) {
        // Covers an image set through overrideImage() before open(); binarize() gives the empty
        // buffer its size.
        m_binarizedImage = std::make_unique<Image>();
    }
    binarize(*m_stillImage, *m_binarizedImage, getConfig());
    if (isOriginalImageEnabled()) {
        original = m_stillImage.get();
    }
    binarized = m_binarizedImage.get();
}

void StillImgCam::overrideImage(const Image* image)
{
    if (image == nullptr) {
        try {
            // The old picture goes before the black one is allocated, so a failure here leaves no
            // still image and grab() then delivers nulls.
            m_stillImage.reset();
            m_stillImage = std::make_unique<Image>(Image::Init::Cleared);
        } catch (const std::exception& e) {
            const std::string text = std::string("Couldn't reset image source: ") + e.what();
            log(quorva::logging::FATAL, text);
            throw CameraException(text);
        }
        return;
    }

    if (image->channels() == 0) {
        const std::string text = "New still image has no pixel data.";
        log(quorva::logging::FATAL, text);
        throw CameraException(text);
    }
    // getWidth() and getHeight() report the fixed size, so a picture of another size would
    // contradict them.
    if (image->width() != Width || image->height() != Height) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "New still image has wrong dimension %ux%u, expected %ux%u.",
                      static_cast<unsigned>(static_cast<std::uint16_t>(image->width())),
                      static_cast<unsigned>(static_cast<std::uint16_t>(image->height())),
                      static_cast<unsigned>(Width), static_cast<unsigned>(Height));
        log(quorva::logging::FATAL, text);
        throw CameraException(text);
    }

    try {
        // Copying first keeps the previous picture when the copy fails; the caller's image is not
        // referenced afterwards.
        auto copy = std::make_unique<Image>(*image);
        m_stillImage = std::move(copy);
    } catch (const std::exception& e) {
        const std::string text = std::string("Error overriding image source: ") + e.what();
        log(quorva::logging::FATAL, text);
        throw CameraException(text);
    }
    log(quorva::logging::FINE, "Image source overriden by user-defined image.");
}

void StillImgCam::binarize(const Image& still, Image& binarized, const CameraConfig& config)
{
    binarized.resize(still.width(), still.height(), 1, Image::FormatGrey, Image::ColourSpaceGrey);

    const std::int32_t count = still.pixelCount();
    const std::uint8_t* in = still.data();
    std::uint8_t* out = binarized.data();
    if (count <= 0 || out == nullptr) {
        return;
    }
    // An image without a first plane has nothing to threshold.
    if (in == nullptr || still.sizeInBytes() < count) {
        // Gives an all-background result whatever Invert says.
        binarized.fill(0);
        return;
    }
    thresholdBytes(in, out, count, config.ThresholdLow, config.ThresholdHigh, config.Invert);
}

} // namespace quorva::camera::unreal
