#pragma once

// Whether two rectangles agree side by side within a tolerance, with a text of both for the
// failure message.

#include <QRectF>
#include <QString>
#include <cmath>

namespace quorva::test {

inline bool nearRects(const QRectF& drawn, const QRectF& expected, double tolerance, QString& text)
{
    text = QStringLiteral("%1,%2 %3x%4 against %5,%6 %7x%8")
               .arg(drawn.x())
               .arg(drawn.y())
               .arg(drawn.width())
               .arg(drawn.height())
               .arg(expected.x())
               .arg(expected.y())
               .arg(expected.width())
               .arg(expected.height());
    return std::abs(drawn.left() - expected.left()) <= tolerance &&
           std::abs(drawn.top() - expected.top()) <= tolerance &&
           std::abs(drawn.right() - expected.right()) <= tolerance &&
           std::abs(drawn.bottom() - expected.bottom()) <= tolerance;
}

} // namespace quorva::test
