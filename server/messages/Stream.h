#pragma once

#include <cstdint>

#include "vision/io/com/Message.h"

namespace quorva::analysis {
class Frame;
}
namespace quorva::database {
struct Matchings;
}
namespace quorva::image {
class Image;
}

namespace quorva::com::server::messages {

// Push of one processed frame: the four streaming flags, then the selected parts in the order
// original image, binarized image, frame, matchings. The pointers are used only while the
// message is sent.
class Stream : public quorva::io::com::Message {
public:
    static constexpr std::int32_t OriginalImage = 1;
    static constexpr std::int32_t BinarizedImage = 2;
    static constexpr std::int32_t FrameData = 4;
    static constexpr std::int32_t MatchingsData = 8;

    Stream(std::int32_t flags, const quorva::image::Image* original,
           const quorva::image::Image* binarized, const quorva::analysis::Frame* frame,
           const quorva::database::Matchings* matchings);

    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    std::int32_t m_flags;
    const quorva::image::Image* m_original;
    const quorva::image::Image* m_binarized;
    const quorva::analysis::Frame* m_frame;
    const quorva::database::Matchings* m_matchings;
};

} // namespace quorva::com::server::messages
