#pragma once

#include <cstdint>

#include "vision/util/Factory.h"

namespace quorva::camera {

class CameraImpl;

// Settings of the camera: the implementation to use and its acquisition and binarization
// parameters. Sent as the body of SetCameraConfig and stored in the Camera section of the
// configuration and project files. The thresholds select the grey values that count as object:
// ThresholdLow <= g <= ThresholdHigh, swapped with Invert.
struct CameraConfig {
    using Entry = quorva::util::Factory<CameraImpl>::Implementation;

    // Defaults; the implementation is the camera factory's first entry.
    CameraConfig();

    const Entry* implementation = nullptr;
    std::int32_t TriggerMode = 0;
    std::int32_t ShutterTime = 20000;
    std::uint8_t Gain = 3;
    std::uint8_t ThresholdLow = 128;
    std::uint8_t ThresholdHigh = 255;
    std::uint8_t LowerValH = 64;
    std::uint8_t GreaterValH = 196;
    std::uint8_t LowerValS = 64;
    std::uint8_t GreaterValS = 196;
    std::uint8_t LowerValV = 64;
    std::uint8_t GreaterValV = 196;
    bool Invert = false;

    bool operator==(const CameraConfig& other) const = default;
};

} // namespace quorva::camera
