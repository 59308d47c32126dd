/*
 * Collects plates, discs and squares in ideal, undistorted pixel coordinates and rasterises them
 * only when the message body is requested. The add methods just append shapes, so one scene can
 * mix patterns and parts. While drawing, each output pixel is carried through the distortion
 * formula to its ideal point, and the shape lists decide whether that point is bright. A separate
 * iterative solver goes the opposite way, telling callers where an ideal point ends up in the
 * picture.
 */
#include "tests/configclient/calibration/CalibrationScene.h"

#include <cmath>

#include "tests/configclient/camera/SceneBody.h"

namespace dolvane::test {

namespace {

// Both axes are divided by half the width, so circles stay round and y runs from -0.75 to 0.75.
constexpr double Half = CalibrationScene::Width / 2.0;
constexpr double Pi = 3.141592653589793;

QPointF toUnits(const QPointF& pixel)
{
    return {(pixel.x() - Half) / Half, (pixel.y() - CalibrationScene::Height / 2.0) / Half};
}

QPointF toPixel(const QPointF& units)
{
    return {units.x() * Half + Half, units.y() * Half + CalibrationScene::Height / 2.0};
}

// Left of each edge of a convex polygon given in screen order.
bool inside(const QPointF (&c)[4], const QPointF& p)
{
    // Only a change of sign rejects, so either winding works, and a point on an edge (cross 0)
    // counts as inside.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = c[i];
        const QPointF b = c[(i + 1) % 4];
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s != 0) {
            if (sign != 0 && s != sign) {
                return false;
            }
            sign = s;
        }
    }
    return true;
}

} // namespace

QList<PatternMark> CalibrationScene::patternMarks()
{
    return {{0, 0},    {0.25, 0}, {0.5, 0},  {0.75, 0},   {1, 0},
            {0, 0.25}, {0, 0.5},  {0, 0.75}, {0.5, 0.25}, {0.75, 0.5}};
}

QPointF CalibrationScene::patternPixel(const PatternPlacement& placement, double u, double w)
{
    const double a = placement.angleDegrees * Pi / 180.0;
    const QPointF ex(std::cos(a), std::sin(a));
    // A quarter turn counter-clockwise on the screen, where y grows downwards.
    const QPointF ey(ex.y(), -ex.x());
    // With origin (200, 330), length 240 and angle 0, the mark (0, 0.75) lands at (200, 150).
    return placement.origin + placement.length * (u * ex + w * ey);
}

void CalibrationScene::addPattern(const PatternPlacement& placement)
{
    Plate plate;
    // Corners must go round the outline in order for the inside test. The 0.2 margin exceeds the
    // largest hole radius, 0.075, so every hole stays enclosed.
    plate.corners[0] = patternPixel(placement, -0.2, -0.2);
    plate.corners[1] = patternPixel(placement, 1.2, -0.2);
    plate.corners[2] = patternPixel(placement, 1.2, 0.95);
    plate.corners[3] = patternPixel(placement, -0.2, 0.95);
    m_plates.append(plate);
    for (const PatternMark& mark : patternMarks()) {
        // The origin mark is the largest hole, so it is the longest inner contour.
        const double radius = (mark.u == 0 && mark.w == 0 ? 0.075 : 0.05) * placement.length;
        m_discs.append({patternPixel(placement, mark.u, mark.w), radius, false});
    }
}

void CalibrationScene::addDisc(const QPointF& centre, double radius)
{
    m_discs.append({centre, radius, true});
}

void CalibrationScene::addSquare(const QPointF& centre, double halfSide)
{
    m_squares.append({centre, halfSide, true});
}

void CalibrationScene::addLensPattern(int n, double spacing, double radius)
{
    QList<double> distances;
    for (int j = 1; j <= n; ++j) {
        distances.append(j * spacing);
    }
    addLensPattern(distances, radius);
}

void CalibrationScene::addLensPattern(const QList<double>& distances, double radius)
{
    addDisc(toPixel({0, 0}), radius);
    const double diagonal = 1.0 / std::sqrt(2.0);
    // Each direction has length sqrt(2), which the diagonal factor normalises: distance 0.5 moves
    // about 113 pixels along each axis.
    for (const QPointF dir : {QPointF(1, -1), QPointF(-1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
        for (const double d : distances) {
            addDisc(toPixel(dir * d * diagonal), radius);
        }
    }
}

QPointF CalibrationScene::drawnPixel(const QPointF& ideal) const
{
    const QPointF p = toUnits(ideal);
    QPointF q = p;
    // Fixed-point iteration for q * (1 + kappa |q|^2) = p, starting at p. With kappa 0.15, p =
    // (0.5, 0) settles near 0.483, so pixel x 480 is drawn at about 474.6.
    for (int i = 0; i < 50; ++i) {
        q = p / (1.0 + m_kappa * (q.x() * q.x() + q.y() * q.y()));
    }
    return toPixel(q);
}

bool CalibrationScene::brightAt(const QPointF& ideal) const
{
    bool bright = false;
    for (const Plate& plate : m_plates) {
        bright = bright || inside(plate.corners, ideal);
    }
    // Discs follow the plates so that dark ones cut holes; where discs overlap, the last added
    // wins.
    for (const Disc& disc : m_discs) {
        const QPointF d = ideal - disc.centre;
        if (d.x() * d.x() + d.y() * d.y() <= disc.radius * disc.radius) {
            bright = disc.bright;
        }
    }
    for (const Disc& square : m_squares) {
        const QPointF d = ideal - square.centre;
        // Here radius is half the side, compared per axis.
        if (std::abs(d.x()) <= square.radius && std::abs(d.y()) <= square.radius) {
            bright = true;
        }
    }
    return bright;
}

std::string CalibrationScene::body() const
{
    std::string pixels(static_cast<std::size_t>(Width * Height), static_cast<char>(30));
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const QPointF q = toUnits(QPointF(x, y));
            const double gain = 1.0 + m_kappa * (q.x() * q.x() + q.y() * q.y());
            // Sampling backwards leaves no gaps and needs no iteration. The ideal point may fall
            // outside the image: with kappa 0.15, pixel (0, 0) samples (-75, -56.25).
            if (brightAt(toPixel(q * gain))) {
                pixels[static_cast<std::size_t>(y * Width + x)] = static_cast<char>(200);
            }
        }
    }
    return quorva::test::greyImageBody(Width, Height, pixels);
}

} // namespace dolvane::test
