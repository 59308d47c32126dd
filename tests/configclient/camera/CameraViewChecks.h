#pragma once

// What the camera view tests look at: the known scene's part, the client's streamed state, and
// the colours the view draws.

#include <QColor>
#include <QRect>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "configclient/tasks/camera/View.h"
#include "tests/configclient/ClientReaders.h"

namespace dolvane::test {

// The part of the scene: pixels [250, 350) x [180, 260) of grey 200 on grey 30.
inline const QRect Part(250, 180, 100, 80);

// Equal but for rounding.
inline bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

// A grey pixel under the view's translucent binarized-image tint.
inline QColor tinted(int grey)
{
    const double a = 96.0 / 255.0;
    return QColor(static_cast<int>(std::lround(240 * a + grey * (1 - a))),
                  static_cast<int>(std::lround(grey * (1 - a))),
                  static_cast<int>(std::lround(145 * a + grey * (1 - a))));
}

// Widens the view beside its tool bars so that a 640 x 480 image is drawn one view pixel an
// image pixel.
inline void showImageUnscaled(dolvane::tasks::camera::View& view)
{
    const int reserved = view.width() - static_cast<int>(view.pictureArea().width());
    view.resize(640 + reserved, 480);
}

} // namespace dolvane::test
