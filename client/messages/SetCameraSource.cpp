/*
 * Writes one shared image as the request's body; the message's own share keeps the image alive
 * until then, and a null pointer gives an empty body.
 */
#include "client/messages/SetCameraSource.h"

#include <utility>

#include "vision/io/serialization/ImageBody.h"

namespace quorva::com::client::messages {

SetCameraSource::SetCameraSource(std::shared_ptr<const quorva::image::Image> image)
    : Message("SetCameraSource", Request), m_image(std::move(image))
{
}

void SetCameraSource::write(quorva::io::serialization::BinaryWriter& writer)
{
    if (m_image) {
        quorva::io::serialization::writeImage(writer, *m_image);
    }
}

} // namespace quorva::com::client::messages
