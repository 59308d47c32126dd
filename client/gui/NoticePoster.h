#pragma once

#include <QEvent>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "vision/util/Listener.h"
#include "vision/util/Observable.h"

class QObject;

namespace quorva::com::client {
class Client;
}

namespace quorva::gui {

// How every window of both programs follows a source that notifies on other threads (the
// protocol client, a logging registry, the client's mirror of the server's loggers): the
// listener touches no widget, it marks a notice and posts an event to its target, and the
// target's customEvent re-reads the source on the GUI thread.
//
// A source's filter gives each notice a bit (0 to 31), or -1 for a notice the target does not
// want. Coalesced bits merge: while the event that carries them waits, further notices only add
// their bits to it, so a fast stream of frames or log entries costs one event however much
// arrives before it is handled. Every other bit posts one event per notice. All posters share
// one registered event type and each knows its own events, so no class numbers event types.
//
// Lock order: a filter runs on the notifying thread, often inside the source's own lock (the
// client's dataLock, a logger's lock), and may then take the target's own mutex (a view's image
// mutex, a log window's pending mutex); so the target never takes the source's lock while it
// holds its own mutex. A filter never touches a widget, and posting takes no lock of ours.
//
// Lifetime: listen() joins a source; detach() and the destructor leave every source with
// removeListenerAndWait, so no filter runs afterwards. Detach in the target's destructor (or
// make the poster its last member, destroyed first), so that nothing a filter touches is half
// gone while a notice may still arrive; detach on the GUI thread while holding no lock that the
// sources' notifiers hold (the client's dataLock).
class NoticePoster {
public:
    static constexpr std::uint32_t CoalesceAll = ~std::uint32_t{0};
    static constexpr std::uint32_t CoalesceNone = 0;

    // The bit of a notice, or -1 for none. Runs on the notifying thread.
    template <typename E> using Filter = std::function<int(const E&)>;

    // Posts to target, which lives on the GUI thread; bits in `coalesced` merge as above.
    explicit NoticePoster(QObject* target, std::uint32_t coalesced = CoalesceAll);
    ~NoticePoster();
    NoticePoster(const NoticePoster&) = delete;
    NoticePoster& operator=(const NoticePoster&) = delete;

    // GUI thread: starts passing the source's notices through filter. The source outlives the
    // poster or its detach().
    template <typename E>
    void listen(quorva::util::Observable<E>& source, std::type_identity_t<Filter<E>> filter)
    {
        auto listener = std::make_unique<SourceListener<E>>(*this, source, std::move(filter));
        source.addListener(listener.get());
        m_sources.push_back(std::move(listener));
    }
    // The same for the listed update kinds of a protocol client; the bit of a kind is the kind
    // itself, so `has(bits, UpdateEvent::NewData)` tells what came.
    void listen(quorva::com::client::Client& client, std::initializer_list<std::int32_t> kinds);

    // GUI thread: leaves every source, waiting for a filter running on another thread.
    void detach();

    // Any thread: the notice of that bit, as if a filter had chosen it.
    void post(int bit = 0);

    // In the target's customEvent: true when the event is one of this poster's; `bits` then
    // holds the notices it brings. Taking a coalesced event lets the next notice post again.
    bool take(const QEvent* event, std::uint32_t& bits);
    bool take(const QEvent* event)
    {
        std::uint32_t bits = 0;
        return take(event, bits);
    }

    static constexpr bool has(std::uint32_t bits, int bit)
    {
        return bit >= 0 && bit < 32 && (bits & (std::uint32_t{1} << bit)) != 0;
    }
    // The set of the listed bits (those out of range left out), for `coalesced`.
    static constexpr std::uint32_t maskOf(std::initializer_list<int> bits)
    {
        std::uint32_t mask = 0;
        for (const int bit : bits) {
            if (bit >= 0 && bit < 32) {
                mask |= std::uint32_t{1} << bit;
            }
        }
        return mask;
    }

private:
    class Source {
    public:
        virtual ~Source() = default;
        virtual void leave() = 0;
    };

    template <typename E> class SourceListener final : public Source, public util::Listener<E> {
    public:
        SourceListener(NoticePoster& poster, util::Observable<E>& source, Filter<E> filter)
            : m_poster(poster), m_source(source), m_filter(std::move(filter))
        {
        }
        void leave() override { m_source.removeListenerAndWait(this); }
        void onEvent(const E& event) override { m_poster.post(m_filter(event)); }

    private:
        NoticePoster& m_poster;
        util::Observable<E>& m_source;
        Filter<E> m_filter;
    };

    QObject* m_target;
    std::uint32_t m_coalesced;
    // Coalesced bits whose event waits.
    std::atomic<std::uint32_t> m_pending{0};
    std::vector<std::unique_ptr<Source>> m_sources;
};

} // namespace quorva::gui
