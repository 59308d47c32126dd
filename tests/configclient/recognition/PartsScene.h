#pragma once

// Body of the test-tool message SetCameraSource: a 640 x 480 grey scene of value 30 with bright
// (200) rectangular parts, so the recognition result is known.

#include <QRect>
#include <QVector>
#include <string>

namespace dolvane::test {

std::string partsScene(const QVector<QRect>& parts);

} // namespace dolvane::test
