#pragma once

#include <QString>

class QImage;

namespace quorva::gui {

// A picture saved as a PNG file the way the programs save every file: made in memory first, then
// written through quorva::io::serialization::AtomicFile (a temporary file beside the target,
// renamed over it), so that a failed save leaves an existing file as it was.
class PngFile {
public:
    // Throws quorva::gui::Exception with the reason: the PNG writer's, or the system's for the
    // file.
    static void save(const QImage& picture, const QString& fileName);
};

} // namespace quorva::gui
