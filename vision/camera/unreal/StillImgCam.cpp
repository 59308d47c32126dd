#include "vision/camera/unreal/StillImgCam.h"

#include <array>
#include <cstdio>
#include <exception>
#include <string>

#include "vision/camera/CameraException.h"

namespace quorva::camera::unreal {

using quorva::image::Image;

void StillImgCam::open()
{
    try {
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
    if (!m_stillImage) {
        return;
    }
    if (!m_binarizedImage) {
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

    std::array<std::uint8_t, 256> table{};
    for (std::size_t g = 0; g < table.size(); ++g) {
        const bool inside = config.ThresholdLow <= g && g <= config.ThresholdHigh;
        table[g] = inside != config.Invert ? 255 : 0;
    }

    const std::int32_t count = still.pixelCount();
    const std::uint8_t* in = still.data();
    std::uint8_t* out = binarized.data();
    if (count <= 0 || out == nullptr) {
        return;
    }
    // An image without a first plane has nothing to threshold.
    if (in == nullptr || still.sizeInBytes() < count) {
        binarized.fill(0);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = table[in[i]];
    }
}

} // namespace quorva::camera::unreal
