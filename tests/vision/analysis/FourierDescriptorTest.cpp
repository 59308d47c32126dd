/*
 * Checks the Fourier coefficients of an outline and the normalised descriptor built from them.
 * Drawn scenes are binarised and traced into Q14 points, a Polygon borrows those points, and its
 * update() supplies the relative vertices, Position and Length that the computation takes, so that
 * call has to come first. The coefficients are compared with a double precision evaluation over
 * the same vertices, and descriptors of one turned and moved shape with the first one computed.
 * Hand-made outlines cover order zero, an edge too short to count and an outline without length.
 */
#include "vision/analysis/FourierDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tests/support/Scene.h"
#include "tests/vision/analysis/AnalysisTestUtil.h"
#include "vision/analysis/FourierCoefficients.h"
#include "vision/analysis/Polygon.h"
#include "vision/analysis/extraction/chaincode/SoftwarePolygonExtractor.h"

namespace quorva::analysis {
namespace {

using util::complexImag;
using util::complexReal;
using util::packPoint;
using util::pointX;
using util::pointY;

// The returned vector is the storage that a Polygon borrows afterwards, so callers keep it alive
// and do not resize it while the Polygon is in use.
std::vector<PackedPoint> trace(const test::Scene& scene)
{
    image::Image image = scene.binarized();
    extraction::chaincode::SoftwarePolygonExtractor extractor;
    extractor.begin(image, {}, 16384);
    std::vector<PackedPoint> points(1024);
    std::int32_t count = 0;
    // The expectation does not end the test: if the read fails and leaves count at 0, the caller
    // gets an empty vector.
    EXPECT_TRUE(extractor.readPolygon(points.data(), count, 1024));
    points.resize(static_cast<std::size_t>(count));
    return points;
}

// An asymmetric outline (no rotational symmetry, not mirror symmetric).
test::Shape asymmetricShape()
{
    // With a k-fold rotational symmetry every order except 1, 1 ± k, 1 ± 2k and so on would
    // vanish, and several rotations would fit equally well. This shape avoids both.
    return test::Shape({{-70, -30}, {40, -40}, {75, 5}, {20, 15}, {10, 45}, {-30, 35}});
}

// c[m] = L / (4 pi^2 m^2) * sum_k (exp(-2 pi i m T[k+1] / L) - exp(-2 pi i m T[k] / L)) v[k] / l[k]
// in double precision, in units of half the image width, over the polygon's relative points.
std::complex<double> referenceCoefficient(const Polygon& polygon, int m)
{
    std::vector<std::complex<double>> p;
    for (std::int32_t i = 0; i < polygon.count; ++i) {
        p.emplace_back(pointX(polygon.points[i]) / 16384.0, pointY(polygon.points[i]) / 16384.0);
    }
    // The length is summed again from the vertices instead of taken from polygon.Length, so the
    // fixed-point rounding of that field does not enter the reference.
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        length += std::abs(p[k + 1] - p[k]);
    }
    const std::complex<double> i(0.0, 1.0);
    std::complex<double> sum = 0.0;
    double arc = 0.0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        const std::complex<double> v = p[k + 1] - p[k];
        const double l = std::abs(v);
        // A repeated vertex has no direction: v / l would be 0 / 0 and turn the whole sum into
        // NaN.
        if (l == 0.0) {
            continue;
        }
        const double next = arc + l;
        // The arc length at both ends of the edge gives two phases; their difference multiplies
        // the unit vector of the edge.
        sum += (std::exp(-2.0 * std::numbers::pi * i * (m * next / length)) -
                std::exp(-2.0 * std::numbers::pi * i * (m * arc / length))) *
               v / l;
        arc = next;
    }
    // Not usable for m = 0, where this divides by zero. The caller checks order zero against
    // Position instead.
    return length / (4.0 * std::numbers::pi * std::numbers::pi * m * m) * sum;
}

TEST(FourierCoefficients, MatchADoublePrecisionEvaluationOfTheIntegral)
{
    struct Case {
        const char* name;
        test::Shape shape;
        double angle;
        test::Vec2 at;
    };
    const Case cases[] = {
        {"rectangle", test::Shape::rectangle(140, 60), 0.4, {300, 200}},
        {"disc", test::Shape::disc(50), 0.0, {250, 260}},
        {"asymmetric", asymmetricShape(), 1.1, {380, 220}},
        {"small asymmetric", asymmetricShape().placed(0, {0, 0}), 2.5, {120, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Scene scene;
        scene.add(c.shape.placed(c.angle, c.at));
        std::vector<PackedPoint> points = trace(scene);
        Polygon polygon;
        polygon.borrow(points.data(), static_cast<std::int32_t>(points.size()));
        // Turns the absolute points into relative ones in place and fills Position and Length,
        // which both the tested function and the reference depend on.
        polygon.update();

        PackedComplex coefficients[CoefficientCount];
        computeFourierCoefficients(polygon.points, polygon.count, polygon.Position, polygon.Length,
                                   coefficients);
        // The size of order 1 in Q15 sets the scale for the tolerance of all orders. At the
        // smallest accepted scale of 500 the tolerance is 0.006 * 500 + 6 = 9 units.
        const double scale = std::abs(referenceCoefficient(polygon, 1)) * 32768.0;
        ASSERT_GT(scale, 500.0);
        for (int m = -MaxOrder; m <= MaxOrder; ++m) {
            SCOPED_TRACE(m);
            const PackedComplex got = coefficients[m + MaxOrder];
            if (m == 0) {
                // Position is Q14 and the coefficients are Q15, hence the factor of two.
                EXPECT_EQ(complexReal(got), 2 * pointX(polygon.Position));
                EXPECT_EQ(complexImag(got), 2 * pointY(polygon.Position));
                continue;
            }
            const std::complex<double> want = referenceCoefficient(polygon, m) * 32768.0;
            // The fixed-point sine is good to about 0.1 %, each term is truncated.
            const double tolerance = 0.006 * scale + 6.0;
            EXPECT_NEAR(complexReal(got), want.real(), tolerance);
            EXPECT_NEAR(complexImag(got), want.imag(), tolerance);
        }
    }
}

TEST(FourierCoefficients, OrderZeroIsThePositionInQ15)
{
    // Four sides of 200 make 800 in Q14, which is the 1600 in Q15 passed as the length.
    const PackedPoint square[] = {packPoint(-100, -100), packPoint(100, -100), packPoint(100, 100),
                                  packPoint(-100, 100), packPoint(-100, -100)};
    PackedComplex c[CoefficientCount];
    computeFourierCoefficients(square, 5, 0, 1600, c);
    EXPECT_EQ(c[MaxOrder], 0);
    computeFourierCoefficients(square, 5, packPoint(8192, 0), 1600, c);
    EXPECT_EQ(complexReal(c[MaxOrder]), 16384);
    EXPECT_EQ(complexImag(c[MaxOrder]), 0);
}

TEST(FourierCoefficients, SubPixelEdgesAreSkippedWithoutChangingTheResult)
{
    // A square with one extra vertex one unit from a corner: that edge's denominator is 0.
    const PackedPoint plain[] = {packPoint(-2000, -2000), packPoint(2000, -2000),
                                 packPoint(2000, 2000), packPoint(-2000, 2000),
                                 packPoint(-2000, -2000)};
    // The extra edge is 1 long in Q14, so 2 in Q15, and the divisor uses that length shifted right
    // by two, which is 0. The total length grows from 32000 to 32002 accordingly.
    const PackedPoint tiny[] = {packPoint(-2000, -2000), packPoint(2000, -2000),
                                packPoint(2001, -2000),  packPoint(2000, 2000),
                                packPoint(-2000, 2000),  packPoint(-2000, -2000)};
    PackedComplex a[CoefficientCount];
    PackedComplex b[CoefficientCount];
    computeFourierCoefficients(plain, 5, 0, 32000, a);
    computeFourierCoefficients(tiny, 6, 0, 32002, b);
    for (int i = 0; i < CoefficientCount; ++i) {
        SCOPED_TRACE(i);
        // Not exact equality: the skipped edge still advances the arc length, and the edge after
        // it starts one unit further right.
        EXPECT_NEAR(complexReal(a[i]), complexReal(b[i]), 40);
        EXPECT_NEAR(complexImag(a[i]), complexImag(b[i]), 40);
    }
}

TEST(FourierDescriptor, IsInvariantUnderRotationAndPositionAndTracksTheRotation)
{
    const test::Vec2 positions[] = {{320, 240}, {180, 150}, {470, 330}};
    FourierDescriptor reference;
    bool haveReference = false;
    double maxCoefficient = 0.0;
    for (const test::Vec2 at : positions) {
        // 24 steps of 15 degrees cover a full turn at each position.
        for (int step = 0; step < 24; ++step) {
            const double angle = step * 2.0 * std::numbers::pi / 24.0;
            SCOPED_TRACE(testing::Message() << at.x << "," << at.y << " step " << step);
            test::Scene scene;
            scene.add(asymmetricShape().placed(angle, at));
            std::vector<PackedPoint> points = trace(scene);
            Polygon polygon;
            polygon.borrow(points.data(), static_cast<std::int32_t>(points.size()));
            polygon.update();
            FourierDescriptor descriptor;
            FourierDescriptor::compute(polygon, descriptor);
            EXPECT_EQ(descriptor.PolygonLength, polygon.Length);
            // Order +1 lies on the positive real axis after normalisation.
            EXPECT_GT(complexReal(descriptor.coefficients[MaxOrder + 1]), 0);
            EXPECT_NEAR(complexImag(descriptor.coefficients[MaxOrder + 1]), 0,
                        0.01 * complexReal(descriptor.coefficients[MaxOrder + 1]) + 3);
            // The very first outline, at angle 0, becomes the reference and is not compared with
            // itself.
            if (!haveReference) {
                reference = descriptor;
                haveReference = true;
                for (const PackedComplex c : reference.coefficients) {
                    maxCoefficient =
                        std::max(maxCoefficient, std::hypot(complexReal(c), complexImag(c)));
                }
                continue;
            }
            // The rotation follows the drawn angle up to a half turn.
            const double turned = (descriptor.Rotation - reference.Rotation) / 32768.0 - angle;
            // The remainder lies between -pi/2 and pi/2, so differences of 0, pi or -2 pi all come
            // out as 0.
            const double offPi = std::remainder(turned, std::numbers::pi);
            EXPECT_NEAR(offPi, 0.0, 0.06);
            // The rotation is known up to a half turn; the other half turn flips the sign of the
            // even orders (the comparators also try the template turned by pi).
            const auto deviation = [&](int evenSign) {
                double worst = 0.0;
                for (int m = -MaxOrder; m <= MaxOrder; ++m) {
                    // Order zero carries the position, which differs between the scenes.
                    if (m == 0) {
                        continue;
                    }
                    // For negative odd m the remainder is -1, so the test is against 0 and not
                    // against 1.
                    const int sign = m % 2 == 0 ? evenSign : 1;
                    const PackedComplex got = descriptor.coefficients[m + MaxOrder];
                    const PackedComplex want = reference.coefficients[m + MaxOrder];
                    worst =
                        std::max(worst, std::hypot(complexReal(got) - sign * complexReal(want),
                                                   complexImag(got) - sign * complexImag(want)));
                }
                return worst;
            };
            // Digitisation changes the outline a little with every rotation.
            EXPECT_LT(std::min(deviation(1), deviation(-1)), 0.03 * maxCoefficient);
        }
    }
}

// The descriptor is filled with recognisable values first, so anything compute() fails to
// overwrite shows up below.
TEST(FourierDescriptor, OutlineWithoutLengthGetsZeroCoefficientsNotStaleOnes)
{
    FourierDescriptor descriptor;
    for (auto& c : descriptor.coefficients) {
        c = packPoint(1111, 2222);
    }
    descriptor.Rotation = 999;
    descriptor.PolygonLength = 999;
    Polygon single(1);
    single.points[0] = packPoint(4000, -3000);
    // A single vertex has no edges: Length becomes 0 and Position becomes the vertex itself.
    single.update();
    FourierDescriptor::compute(single, descriptor);
    EXPECT_EQ(descriptor.Rotation, 0);
    EXPECT_EQ(descriptor.PolygonLength, 0);
    for (int i = 0; i < CoefficientCount; ++i) {
        SCOPED_TRACE(i);
        // Order zero still holds the position, doubled from Q14 to Q15: (4000, -3000) gives (8000,
        // -6000).
        if (i == MaxOrder) {
            EXPECT_EQ(descriptor.coefficients[static_cast<std::size_t>(i)], packPoint(8000, -6000));
        } else {
            EXPECT_EQ(descriptor.coefficients[static_cast<std::size_t>(i)], 0);
        }
    }
}

} // namespace
} // namespace quorva::analysis
