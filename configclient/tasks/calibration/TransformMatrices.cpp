/*
 * Recomputes the combined image-to-robot matrix from the base matrix, so repeated changes do not
 * accumulate.
 */
#include "configclient/tasks/calibration/TransformMatrices.h"

namespace dolvane::tasks::calibration {

void TransformMatrices::setParameters(double newScaleX, double newScaleY, double newOffsetX,
                                      double newOffsetY, double newRotation, bool flip,
                                      bool newRotateFirst)
{
    scaleX = newScaleX;
    scaleY = newScaleY;
    offsetX = newOffsetX;
    offsetY = newOffsetY;
    rotation = newRotation;
    flipAxes = flip;
    rotateFirst = newRotateFirst;

    const QTransform translation(1.0, 0.0, 0.0, 1.0, -offsetX, -offsetY);
    const QTransform scale(scaleX, 0.0, 0.0, scaleY, 0.0, 0.0);
    QTransform turn;
    turn.rotate(rotation);
    // The order matters: with an identity base, no rotation, scale 2 and offset 10, x = 15 gives
    // 15 * 2 - 10 = 20 when rotating first, otherwise (15 - 10) * 2 = 10.
    combinedMatrix = rotateFirst ? baseMatrix * turn * scale * translation
                                 : baseMatrix * translation * scale * turn;
    if (flipAxes) {
        combinedMatrix = combinedMatrix * QTransform(0.0, 1.0, 1.0, 0.0, 0.0, 0.0);
    }
}

} // namespace dolvane::tasks::calibration
