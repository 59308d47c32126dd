#pragma once

#include <cstdint>
#include <initializer_list>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/NoticePoster.h"

namespace quorva::gui {

// A NoticePoster that listens to a protocol client for the listed update kinds from its
// construction on (the bit of a kind is the kind itself).
class UpdateNoticePoster : public NoticePoster {
public:
    UpdateNoticePoster(quorva::com::client::Client& client, QObject* target,
                       std::initializer_list<std::int32_t> kinds,
                       std::uint32_t coalesced = CoalesceAll)
        : NoticePoster(target, coalesced)
    {
        listen(client, kinds);
    }
};

} // namespace quorva::gui
