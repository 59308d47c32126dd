/*
 * Carries notices from notifying threads to the target through Qt's event queue. What a filter
 * returns goes to post(), which either sends an event holding that one bit or, for a coalesced
 * bit, adds it to the pending set; take() turns the event back into bits for the handler.
 */
#include "client/gui/NoticePoster.h"

#include <QCoreApplication>

#include "client/Client.h"
#include "client/UpdateEvent.h"

namespace quorva::gui {

namespace {

QEvent::Type noticeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// What a poster posts: its own address tells its events from other posters' (of a base class of
// the target, say); a coalesced event carries no bits, they wait in the poster until taken.
class NoticeEvent : public QEvent {
public:
    NoticeEvent(const NoticePoster* poster, bool coalesced, std::uint32_t bits)
        : QEvent(noticeEventType()), poster(poster), coalesced(coalesced), bits(bits)
    {
    }

    const NoticePoster* const poster;
    const bool coalesced;
    const std::uint32_t bits;
};

} // namespace

NoticePoster::NoticePoster(QObject* target, std::uint32_t coalesced)
    : m_target(target), m_coalesced(coalesced)
{
}

NoticePoster::~NoticePoster()
{
    detach();
}

void NoticePoster::listen(quorva::com::client::Client& client,
                          std::initializer_list<std::int32_t> kinds)
{
    using quorva::com::client::UpdateEvent;
    const std::uint32_t mask = maskOf(kinds);
    listen<UpdateEvent>(client, [mask](const UpdateEvent& event) {
        // A kind that was not listed becomes -1, which post() drops.
        return has(mask, event.kind) ? event.kind : -1;
    });
}

void NoticePoster::detach()
{
    // Each leave() waits for a running filter, so the listeners can be destroyed afterwards; a
    // second detach() finds an empty list and does nothing.
    for (const auto& source : m_sources) {
        source->leave();
    }
    m_sources.clear();
}

void NoticePoster::post(int bit)
{
    if (bit < 0 || bit > 31) {
        return;
    }
    const std::uint32_t mask = std::uint32_t{1} << bit;
    if ((m_coalesced & mask) == 0) {
        QCoreApplication::postEvent(m_target, new NoticeEvent(this, false, mask));
    } else if (m_pending.fetch_or(mask) == 0) {
        // Only the notice that finds the set empty posts: bit 2 posts, bit 5 then just makes the
        // set 0x24, and take() delivers both.
        QCoreApplication::postEvent(m_target, new NoticeEvent(this, true, 0));
    }
}

bool NoticePoster::take(const QEvent* event, std::uint32_t& bits)
{
    if (event->type() != noticeEventType()) {
        return false;
    }
    const auto* notice = static_cast<const NoticeEvent*>(event);
    if (notice->poster != this) {
        return false;
    }
    // Reading and clearing in one step loses no bit: one added at the same moment is either
    // delivered now or finds the set empty and posts a new event.
    bits = notice->coalesced ? m_pending.exchange(0) : notice->bits;
    return true;
}

} // namespace quorva::gui
