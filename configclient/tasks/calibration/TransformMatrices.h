#pragma once

#include <QTransform>

namespace dolvane::tasks::calibration {

// The image-to-robot transform in floating point, field for field the fixed-point record
// quorva::database::Transform (Q15 there). A matrix maps x' = m11 x + m21 y + dx,
// y' = m12 x + m22 y + dy from image units (1.0 is half the image width, (0, 0) the centre) to
// millimetres. baseMatrix is what the calibration found; combinedMatrix is what the camera
// applies, baseMatrix modified by the scales, offsets, rotation (degrees) and flags.
struct TransformMatrices {
    QTransform baseMatrix;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double rotation = 0.0;
    bool flipAxes = false;
    bool rotateFirst = false;
    QTransform combinedMatrix;

    // Stores the modification and recomputes combinedMatrix from baseMatrix: with T the
    // translation by minus the offsets, S the scales, R the rotation by `rotation` degrees and
    // D the exchange of x and y, combined = base * R * S * T when rotating first, otherwise
    // base * T * S * R, then * D when flipping (in a product the left factor maps first).
    void setParameters(double newScaleX, double newScaleY, double newOffsetX, double newOffsetY,
                       double newRotation, bool flip, bool newRotateFirst);

    friend bool operator==(const TransformMatrices&, const TransformMatrices&) = default;
};

} // namespace dolvane::tasks::calibration
