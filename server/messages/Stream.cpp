#include "server/messages/Stream.h"

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::com::server::messages {

namespace {
const quorva::image::Image& orEmpty(const quorva::image::Image* image)
{
    static const quorva::image::Image empty;
    return image != nullptr ? *image : empty;
}
} // namespace

Stream::Stream(std::int32_t flags, const quorva::image::Image* original,
               const quorva::image::Image* binarized, const quorva::analysis::Frame* frame,
               const quorva::database::Matchings* matchings)
    : Message("Stream", Notification), m_flags(flags & 15), m_original(original),
      m_binarized(binarized), m_frame(frame), m_matchings(matchings)
{
    // A part the frame does not carry cannot be streamed; leave its flag off so the body stays
    // readable.
    if (m_frame == nullptr) {
        m_flags &= ~FrameData;
    }
    if (m_matchings == nullptr) {
        m_flags &= ~MatchingsData;
    }
}

void Stream::write(quorva::io::serialization::BinaryWriter& writer)
{
    using namespace quorva::io::serialization;
    writeStreamingFlags(writer, m_flags);
    if (m_flags & OriginalImage) {
        writeImage(writer, orEmpty(m_original));
    }
    if (m_flags & BinarizedImage) {
        writeImage(writer, orEmpty(m_binarized));
    }
    if (m_flags & FrameData) {
        writeFrame(writer, *m_frame);
    }
    if (m_flags & MatchingsData) {
        writeMatchings(writer, *m_matchings);
    }
}

} // namespace quorva::com::server::messages
