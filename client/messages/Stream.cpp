#include "client/messages/Stream.h"

#include <memory>

#include "client/Client.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::com::client::messages {

namespace serialization = quorva::io::serialization;

Stream::Stream(Client& client) : Message("Stream", Notification), m_client(client) {}

void Stream::readAndAct(serialization::BinaryReader& reader)
{
    const std::int32_t mask = serialization::readStreamingFlags(reader);
    m_client.streamingMask = mask;

    const bool dropped = m_client.showingRecordedFrame.load() != 0;
    quorva::image::Image droppedImage;
    quorva::image::Image& original = dropped ? droppedImage : m_client.originalImage;
    quorva::image::Image& binarized = dropped ? droppedImage : m_client.binarizedImage;

    if ((mask & serialization::StreamOriginalImage) != 0) {
        serialization::readImage(reader, original);
    }
    if ((mask & serialization::StreamBinarizedImage) != 0) {
        serialization::readImage(reader, binarized);
    }
    if ((mask & serialization::StreamFrame) != 0) {
        const std::unique_ptr<quorva::analysis::Frame> received = serialization::readFrame(reader);
        if (!dropped) {
            m_client.frame = *received;
        }
    }
    if ((mask & serialization::StreamMatchings) != 0) {
        const quorva::database::Matchings received = serialization::readMatchings(reader);
        if (!dropped) {
            m_client.matchings = received;
        }
    }
    if (!dropped && (mask & 15) != 0) {
        m_client.notifyNewData();
    }
}

} // namespace quorva::com::client::messages
