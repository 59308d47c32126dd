#include "server/messages/Stream.h"

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::com::server::messages {

namespace {
// An image the camera did not deliver (its original-image switch can be off for the other peer's
// selection) has no pixels; a 0 x 0 image is no readable body, so such a part is left out.
bool streamable(const quorva::image::Image* image)
{
    return image != nullptr && image->hasData() && image->width() > 0 && image->height() > 0;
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
    if (!streamable(m_original)) {
        m_flags &= ~OriginalImage;
    }
    if (!streamable(m_binarized)) {
        m_flags &= ~BinarizedImage;
    }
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
        writeImage(writer, *m_original);
    }
    if (m_flags & BinarizedImage) {
        writeImage(writer, *m_binarized);
    }
    if (m_flags & FrameData) {
        writeFrame(writer, *m_frame);
    }
    if (m_flags & MatchingsData) {
        writeMatchings(writer, *m_matchings);
    }
}

} // namespace quorva::com::server::messages
