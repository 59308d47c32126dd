#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Selects the parts of every Stream: bit 0 original image, 1 binarized image, 2 frame,
// 3 matchings, as four bool bytes.
class ConfigStreaming : public quorva::io::com::Message {
public:
    explicit ConfigStreaming(std::int32_t mask);
    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    std::int32_t m_mask;
};

} // namespace quorva::com::client::messages
