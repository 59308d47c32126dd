#pragma once

// Body of the test-tool message SetCameraSource: a 640 x 480 grey scene of value 30 with bright
// (200) polygonal parts, each an outline turned by its rotation about its placement point.

#include <QPointF>
#include <QPolygonF>
#include <QVector>
#include <string>

namespace dolvane::test {

struct Shape {
    QPolygonF outline; // pixels, around (0, 0)
    QPolygonF hole;    // left at the background's value; none when empty
    QPointF at;        // scene pixel of the outline's (0, 0)
    double degrees = 0.0;
};

// An L of a 120 x 40 bar with a 40 x 80 leg below its left end (it does not look like itself when
// turned), and a 100 x 100 plate with a 30 x 30 hole off its centre. The inner contour tells them
// apart: outlines alone are close enough for the default comparator to take one for the other.
QPolygonF lShape();
QPolygonF plate();
QPolygonF plateHole();

std::string shapesScene(const QVector<Shape>& shapes);

} // namespace dolvane::test
