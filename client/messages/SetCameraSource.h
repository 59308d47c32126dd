#pragma once

#include <memory>

#include "vision/image/Image.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Replaces the server camera's image source with one image (test-tool channel, no answer). The
// body is the image record; the message shares the image, so it is written as it stands when
// the message is sent.
class SetCameraSource : public quorva::io::com::Message {
public:
    explicit SetCameraSource(std::shared_ptr<const quorva::image::Image> image);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    std::shared_ptr<const quorva::image::Image> m_image;
};

} // namespace quorva::com::client::messages
