#include "client/messages/Stream.h"

#include <cstring>
#include <memory>

#include "client/Client.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::com::client::messages {

namespace serialization = quorva::io::serialization;

namespace {

// Copies the received pixels into the client's image, keeping its buffer when the shape is
// unchanged.
void copyImage(quorva::image::Image& target, const quorva::image::Image& received)
{
    if (!target.ownsData()) {
        target = received; // never writes into memory the image only borrows
        return;
    }
    target.resize(received.width(), received.height(), received.channels(), received.format(),
                  received.colourSpace());
    if (received.sizeInBytes() > 0) {
        std::memcpy(target.data(), received.data(),
                    static_cast<std::size_t>(received.sizeInBytes()));
    }
}

} // namespace

Stream::Stream(Client& client) : Message("Stream", Notification), m_client(client) {}

void Stream::readAndAct(serialization::BinaryReader& reader)
{
    // Every part is read before dataLock is taken: a server that stalls inside the body must
    // not hold up the threads that need the lock.
    const std::int32_t mask = serialization::readStreamingFlags(reader);
    const bool hasOriginal = (mask & serialization::StreamOriginalImage) != 0;
    const bool hasBinarized = (mask & serialization::StreamBinarizedImage) != 0;
    const bool hasFrame = (mask & serialization::StreamFrame) != 0;
    const bool hasMatchings = (mask & serialization::StreamMatchings) != 0;
    if (hasOriginal) {
        serialization::readImage(reader, m_original);
    }
    if (hasBinarized) {
        serialization::readImage(reader, m_binarized);
    }
    std::unique_ptr<quorva::analysis::Frame> receivedFrame;
    if (hasFrame) {
        receivedFrame = serialization::readFrame(reader);
    }
    quorva::database::Matchings receivedMatchings;
    if (hasMatchings) {
        receivedMatchings = serialization::readMatchings(reader);
    }

    quorva::concurrent::Lock lock(m_client.dataLock);
    m_client.streamingMask = mask;
    // Looked at under the lock: a recorded frame shown while this body was read stays.
    if (m_client.showingRecordedFrame.load() != 0) {
        return;
    }
    if (hasOriginal) {
        copyImage(m_client.originalImage, m_original);
    }
    if (hasBinarized) {
        copyImage(m_client.binarizedImage, m_binarized);
    }
    if (hasFrame) {
        m_client.frame = *receivedFrame;
    }
    if (hasMatchings) {
        m_client.matchings = receivedMatchings;
    }
    if ((mask & 15) != 0) {
        m_client.notifyNewData();
    }
}

} // namespace quorva::com::client::messages
