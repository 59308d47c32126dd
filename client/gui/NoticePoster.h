#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "vision/util/Listener.h"
#include "vision/util/Observable.h"

namespace quorva::gui {

// Carries a source's notices from the notifying thread to a QObject on the GUI thread: onEvent
// (any thread, often inside the source's locks) only marks the notice pending and posts one
// event of type() to the target; the target's customEvent calls take() and re-reads the source
// on the GUI thread. Notices that arrive before the event is handled are merged into it, so a
// fast stream never floods the event queue.
//
// Lock order: the source may hold its own lock (the protocol client's dataLock) while a notice
// reaches the filter, which may then take the target's own mutex; the target never takes the
// source's lock while it holds its own mutex.
//
// The poster registers in its constructor and removes itself with removeListenerAndWait when it
// is destroyed (or detached), so after that no notice is in flight. Make it a member of the
// target declared after everything the filter touches; destroy it (or detach) on the GUI thread
// while not holding a lock the source's notifiers hold (the protocol client's dataLock).
template <typename E> class NoticePoster : public quorva::util::Listener<E> {
public:
    // Maps a notice to the bit (0..31) it marks pending, or to -1 for a notice the target does
    // not want. Runs on the notifying thread: it may count in atomics or take the target's own
    // mutex, never touch a widget.
    using Filter = std::function<int(const E&)>;

    NoticePoster(quorva::util::Observable<E>& source, QObject* target, Filter filter,
                 QEvent::Type type = QEvent::User)
        : m_source(&source), m_target(target), m_filter(std::move(filter)), m_type(type)
    {
        m_source->addListener(this);
    }
    ~NoticePoster() override { detach(); }
    NoticePoster(const NoticePoster&) = delete;
    NoticePoster& operator=(const NoticePoster&) = delete;

    // Stops listening and waits for a notice being handled on another thread.
    void detach()
    {
        if (m_source != nullptr) {
            m_source->removeListenerAndWait(this);
            m_source = nullptr;
        }
    }

    QEvent::Type type() const { return m_type; }

    // In the target's customEvent: true when the event is this poster's; `bits` then holds the
    // notices pending since the last take (bit n for filter result n).
    bool take(const QEvent* event, std::uint32_t& bits)
    {
        if (event->type() != m_type) {
            return false;
        }
        bits = m_pending.exchange(0);
        return true;
    }

    void onEvent(const E& event) override
    {
        const int bit = m_filter(event);
        if (bit < 0 || bit > 31) {
            return;
        }
        const std::uint32_t before = m_pending.fetch_or(std::uint32_t{1} << bit);
        if (before == 0) {
            QCoreApplication::postEvent(m_target, new QEvent(m_type));
        }
    }

private:
    quorva::util::Observable<E>* m_source;
    QObject* m_target;
    Filter m_filter;
    QEvent::Type m_type;
    std::atomic<std::uint32_t> m_pending{0};
};

} // namespace quorva::gui
