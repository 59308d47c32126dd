#pragma once

// Bodies of the test-tool message SetCameraSource with the calibration task's two patterns on
// a 640 x 480 grey image (background 30, bright parts 200), so the pattern the server's
// analyser finds is known. Positions are pixels; the image centre is (320, 240) and one image
// unit is 320 pixels.

#include <QPointF>
#include <string>

namespace dolvane::test {

// The marks of a coordinate-system pattern: dark holes in one bright plate.
struct CoordinatePattern {
    QPointF origin;
    QPointF xAxisPoint;
    QPointF yAxisPoint; // three quarters of |OX| from O, a quarter turn counter-clockwise
};

// The pattern with O at `origin` and X at origin + (length, 0): O a larger hole, holes at the
// mid-point of OX, at a quarter and at three quarters of |OX| above O, and six further holes
// that belong to no test, so that the plate has eleven. The plate's outline is 5.5 * length
// long: up to about 100 pixels it stays within the analyser's default largest polygon.
std::string coordinatePatternScene(const QPointF& origin, double length,
                                   CoordinatePattern* marks = nullptr);

// A lens pattern of 4 * marksPerArm + 1 bright discs: one at the image centre and one arm per
// quadrant along the diagonals, `spacing` pixels apart on each axis.
std::string lensPatternScene(int marksPerArm, int spacing);

// Pixel to image units.
QPointF toImageUnits(const QPointF& pixel);

} // namespace dolvane::test
