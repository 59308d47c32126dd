#pragma once

// Scenes for the calibration: the calibration pattern (a bright plate whose dark round holes are
// the marks) and the lens pattern (bright round marks on the diagonals), drawn at a known place,
// scale and rotation into a 640 x 480 grey image, optionally through a barrel distortion, as the
// body of the test-tool message SetCameraSource.

#include <QList>
#include <QPointF>
#include <string>

namespace dolvane::test {

// Where the calibration pattern lies on the (undistorted) image, in pixels.
struct PatternPlacement {
    QPointF origin;            // mark O
    double length = 240.0;     // |OX|
    double angleDegrees = 0.0; // direction of OX from the image x axis, towards image +y
};

// A mark of the calibration pattern: u along OX, w along the pattern's Y axis (a quarter turn
// counter-clockwise from OX on the screen), both in units of |OX|. The Y-axis mark is (0, 0.75).
struct PatternMark {
    double u;
    double w;
};

class CalibrationScene {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;

    // kappa: the drawn image shows the ideal point p (image units: 1.0 is half the width, 0 the
    // centre) at q with p = q * (1 + kappa |q|^2), which a lens correction coefficient of kappa
    // undoes; 0 draws undistorted.
    explicit CalibrationScene(double kappa = 0.0) : m_kappa(kappa) {}

    // The ten marks: O, the quarter, half, three-quarter and X marks on OX, the quarter, half
    // and Y-axis marks on the Y axis, and two more inside.
    static QList<PatternMark> patternMarks();
    // The ideal pixel of a pattern point.
    static QPointF patternPixel(const PatternPlacement& placement, double u, double w);

    void addPattern(const PatternPlacement& placement);
    // A bright disc or square part centred on an ideal pixel.
    void addDisc(const QPointF& centre, double radius);
    void addSquare(const QPointF& centre, double halfSide);
    // The lens pattern: a centre disc at the image centre and n discs per diagonal at distances
    // j * spacing (j = 1..n, image units) from it.
    void addLensPattern(int n, double spacing, double radius = 9.0);
    // As addLensPattern, with the given distances of each arm's marks.
    void addLensPattern(const QList<double>& distances, double radius = 9.0);

    // Where an ideal pixel appears in the drawn (distorted) image.
    QPointF drawnPixel(const QPointF& ideal) const;

    std::string body() const;

private:
    struct Disc {
        QPointF centre;
        double radius;
        bool bright;
    };
    struct Plate {
        QPointF corners[4];
    };
    bool brightAt(const QPointF& ideal) const;

    double m_kappa;
    QList<Plate> m_plates;
    QList<Disc> m_discs;
    QList<Disc> m_squares;
};

} // namespace dolvane::test
