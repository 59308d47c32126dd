#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <optional>

#include "configclient/tasks/painting/ViewPainter.h"
#include "vision/database/Matching.h"
#include "vision/database/Transform.h"

namespace dolvane::tasks::painting {

// The image-to-world matrix of a database transform's CombinedMatrix (Q15 values): world
// x = (p0*u + p1*v + p4) / 32768, y = (p2*u + p3*v + p5) / 32768 for image units (u, v).
QTransform imageToWorld(const quorva::database::Transform::Matrix& matrix);

// What the world overlays need of one paint: widget-to-world, its inverse and the world
// rectangle the image area covers.
struct WorldView {
    QTransform widgetToWorld;
    QTransform worldToWidget;
    QRectF visible;
};

// Nothing when the image-to-world matrix (or the view's mapping) is singular: then no world
// position can be drawn and the overlays draw nothing.
std::optional<WorldView> worldView(const ViewPainter& viewPainter,
                                   const quorva::database::Transform::Matrix& matrix);

// The world axes through the origin, clipped to the image area, pen width 2, with bold "X" and
// "Y" labels 10 pixels beside the positive halves where they leave the image area. The painter
// state is restored afterwards.
void drawCoordinateAxes(ViewPainter& viewPainter, const quorva::database::Transform::Matrix& matrix,
                        const QColor& colour);

// Dotted world grid lines at whole multiples of the spacing (world units; 10 when not positive),
// clipped to the image area. While the grid would have more lines than the image area's larger
// side / 5 the spacing is doubled, so lines stay about 5 pixels apart. State restored.
void drawGridLines(ViewPainter& viewPainter, const quorva::database::Transform::Matrix& matrix,
                   const QColor& colour, double spacing);

// A green grip mark at the matching's world position and a box with its X, Y (mm), rotation
// (degrees), and template and error ("NOT FOUND " in dark red for an unmatched object), 5 pixels
// right of and below the mark, kept 3 pixels inside the viewport's right and bottom edges.
void drawObjectLabel(ViewPainter& viewPainter, const quorva::database::Matching& matching,
                     const quorva::database::Transform::Matrix& matrix);

// The same in parts, for a view that places many labels: what a label shows, with its grip mark
// in the widget (nothing when the matrix is singular) ...
struct ObjectLabel {
    QPointF mark;
    QString x;
    QString y;
    QString rotation;
    QString result; // "Template <id> (<error>)", or "NOT FOUND "
    bool unmatched = false;
};
std::optional<ObjectLabel> objectLabel(const ViewPainter& viewPainter,
                                       const quorva::database::Matching& matching,
                                       const quorva::database::Transform::Matrix& matrix);
// ... the font of labels shrunk by the scale (the font itself at 1) ...
QFont labelFont(const QFont& font, double scale);
// ... the size of its box with the metrics of that font (at 1, at least 150 x 52 pixels) ...
QSizeF objectLabelSize(const ObjectLabel& label, const QFontMetricsF& metrics, double scale);
// ... the box's corner drawObjectLabel above uses ...
QPointF defaultLabelCorner(const ObjectLabel& label, const QSizeF& size, const QRect& viewport);
// ... and the mark and the label in the box (of that size), in the painter's font, which the
// caller made labelFont(..., scale); with leader a line from the mark to the box.
void drawObjectLabel(ViewPainter& viewPainter, const ObjectLabel& label, const QRectF& box,
                     double scale, bool leader);

// Grid spacing after the density limit: doubled while the larger side of the visible world
// rectangle holds more than (larger side of the image area in pixels) / 5 spacings.
double gridSpacing(const QRectF& visibleWorld, const QRectF& imageArea, double spacing);

} // namespace dolvane::tasks::painting
