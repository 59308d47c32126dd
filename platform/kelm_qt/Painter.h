#pragma once

#include <QPainter>

namespace kelm::qt {

// A QPainter opened on a paint device for the lifetime of the object.
class Painter : public QPainter {
public:
    explicit Painter(QPaintDevice* device);
};

} // namespace kelm::qt
