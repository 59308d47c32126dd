#pragma once

#include "vision/image/Image.h"
#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// The server's push after every processed frame: four flag bytes, then the selected parts in
// the order original image, binarized image, frame, matchings. Read on the receive thread; the
// whole body is read and checked before the client's dataLock is taken, and under it the mask
// and the parts are committed and kind 2 is notified. While a recorded frame is shown the parts
// are read and dropped.
class Stream : public quorva::io::com::Message {
public:
    explicit Stream(Client& client);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    Client& m_client;
    // Received images, used only by the receive thread; their buffers serve body after body.
    quorva::image::Image m_original;
    quorva::image::Image m_binarized;
};

} // namespace quorva::com::client::messages
