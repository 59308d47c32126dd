/*
 * Converts between the band widths stored in a clipping frame and the coordinates of their inner
 * edges, and tells what lies under a point. innerEdge and drag are inverse to each other, and
 * hover builds on innerEdge. The editor keeps just the image's proportions; the frame stays with
 * the caller and is passed into each operation.
 */
#include "configclient/tasks/recognition/ClippingFrameEditor.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace dolvane::tasks::recognition {

using quorva::analysis::ClippingFrameConfig;
using quorva::analysis::ClippingFrameSide;

ClippingFrameEditor::ClippingFrameEditor(int width, int height)
{
    // Without a width the ratio of a 4:3 image is used, which also avoids dividing by zero.
    const double ratio = width > 0 ? static_cast<double>(height) / width : 0.75;
    m_halfHeight = static_cast<std::int32_t>(ratio * 16384.0 + 0.5);
    // One hundredth of the image height ratio: 0.0075 * 16384 = 122.88, rounded to 123.
    m_tolerance = static_cast<std::int32_t>(ratio / 100.0 * 16384.0 + 0.5);
}

std::int16_t ClippingFrameEditor::saturate16(std::int32_t value)
{
    // With a half height of 12288, a top edge dragged to y = -50000 gives -37712, which is stored
    // as -32768.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

ClippingFrameSide& ClippingFrameEditor::side(ClippingFrameConfig& frame, int side)
{
    switch (side) {
    case Top:
        return frame.Top;
    case Right:
        return frame.Right;
    case Bottom:
        return frame.Bottom;
    default:
        return frame.Left;
    }
}

const ClippingFrameSide& ClippingFrameEditor::side(const ClippingFrameConfig& frame, int side)
{
    // The cast is harmless because the other overload just picks a member and writes nothing.
    return ClippingFrameEditor::side(const_cast<ClippingFrameConfig&>(frame), side);
}

std::int32_t ClippingFrameEditor::innerEdge(const ClippingFrameConfig& frame, int side) const
{
    switch (side) {
    case Top:
        // The origin is the image centre and y grows downwards. A top band of 1000 ends at 1000 -
        // 12288 = -11288.
        return std::int32_t{frame.Top.Size} - m_halfHeight;
    case Right:
        return 16384 - std::int32_t{frame.Right.Size};
    case Bottom:
        return m_halfHeight - std::int32_t{frame.Bottom.Size};
    default:
        return std::int32_t{frame.Left.Size} - 16384;
    }
}

ClippingFrameEditor::Hover ClippingFrameEditor::hover(const ClippingFrameConfig& frame,
                                                      std::int32_t x, std::int32_t y) const
{
    const std::int32_t top = innerEdge(frame, Top);
    const std::int32_t right = innerEdge(frame, Right);
    const std::int32_t bottom = innerEdge(frame, Bottom);
    const std::int32_t left = innerEdge(frame, Left);
    Hover result;
    // In a corner two bands overlap and both bits are set.
    result.bands = (y < top ? Top : 0) | (x > right ? Right : 0) | (y > bottom ? Bottom : 0) |
                   (x < left ? Left : 0);
    // One edge at most is reported. Near a corner the order decides, so top wins over right.
    if (std::abs(y - top) <= m_tolerance) {
        result.edge = Top;
    } else if (std::abs(x - right) <= m_tolerance) {
        result.edge = Right;
    } else if (std::abs(y - bottom) <= m_tolerance) {
        result.edge = Bottom;
    } else if (std::abs(x - left) <= m_tolerance) {
        result.edge = Left;
    }
    // Just inside an edge the point is outside the band, yet the band still counts as hovered.
    result.bands |= result.edge;
    return result;
}

void ClippingFrameEditor::drag(ClippingFrameConfig& frame, int which, std::int32_t x,
                               std::int32_t y) const
{
    switch (which) {
    case Top:
        // Solves innerEdge for the size: y = -11288 gives 1000 again.
        frame.Top.Size = saturate16(m_halfHeight + y);
        break;
    case Right:
        frame.Right.Size = saturate16(16384 - x);
        break;
    case Bottom:
        frame.Bottom.Size = saturate16(m_halfHeight - y);
        break;
    case Left:
        frame.Left.Size = saturate16(16384 + x);
        break;
    default:
        break;
    }
}

bool ClippingFrameEditor::toggle(ClippingFrameConfig& frame, int bands)
{
    for (const int which : {Top, Right, Bottom, Left}) {
        if ((bands & which) != 0) {
            ClippingFrameSide& s = side(frame, which);
            s.Active = !s.Active;
            // One side per call: for Top and Left together, top alone is switched.
            return true;
        }
    }
    return false;
}

} // namespace dolvane::tasks::recognition
