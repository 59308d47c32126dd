#pragma once

#include <cstdint>
#include <initializer_list>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/NoticePoster.h"

namespace quorva::gui {

// A NoticePoster on a protocol client for the listed update kinds (UpdateEvent::kind); the bit
// of a kind is the kind itself, so `has(bits, UpdateEvent::ConnectionChanged)` tells what came.
class UpdateNoticePoster : public NoticePoster<quorva::com::client::UpdateEvent> {
public:
    UpdateNoticePoster(quorva::com::client::Client& client, QObject* target,
                       std::initializer_list<std::int32_t> kinds, QEvent::Type type = QEvent::User)
        : NoticePoster(client, target, filterFor(kinds), type)
    {
    }

    static bool has(std::uint32_t bits, std::int32_t kind)
    {
        return kind >= 0 && kind < 32 && (bits & (std::uint32_t{1} << kind)) != 0;
    }

private:
    static Filter filterFor(std::initializer_list<std::int32_t> kinds)
    {
        std::uint32_t mask = 0;
        for (const std::int32_t kind : kinds) {
            if (kind >= 0 && kind < 32) {
                mask |= std::uint32_t{1} << kind;
            }
        }
        return [mask](const quorva::com::client::UpdateEvent& event) {
            return has(mask, event.kind) ? event.kind : -1;
        };
    }
};

} // namespace quorva::gui
