// Image bodies (SetCameraSource) as a peer could send them, read into an image that already
// holds pixels.
#include "vision/Exception.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/MemorySource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace quorva::io::serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource source(std::span<const std::uint8_t>(data, size));
    BinaryReader reader(source);
    quorva::image::Image image(4, 4, 1);
    try {
        readImage(reader, image);
        if (image.sizeInBytes() != static_cast<std::int32_t>(quorva::image::Image::byteCount(
                                       image.width(), image.height(), image.channels()))) {
            std::abort();
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
