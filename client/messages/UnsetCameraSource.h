#pragma once

#include "vision/io/com/Message.h"

namespace quorva::com::client::messages {

// Gives the server's camera its own image source back (test-tool channel); no body, no answer.
class UnsetCameraSource : public quorva::io::com::Message {
public:
    UnsetCameraSource();
};

} // namespace quorva::com::client::messages
