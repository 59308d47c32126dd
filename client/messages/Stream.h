#pragma once

#include "vision/io/com/Message.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::com::client::messages {

// The server's push after every processed frame: four flag bytes, then the selected parts in
// the order original image, binarized image, frame, matchings. Read on the receive thread under
// the client's dataLock. Each part is read and checked completely before the client's record
// takes it; while a recorded frame is shown the parts are read and dropped.
class Stream : public quorva::io::com::Message {
public:
    explicit Stream(Client& client);
    void readAndAct(quorva::io::serialization::BinaryReader& reader) override;

private:
    Client& m_client;
};

} // namespace quorva::com::client::messages
