#pragma once

#include <QEvent>

#include <atomic>

class QObject;

namespace quorva::gui {

// Posts an event of one type to a target, one at a time: post() (any thread, no widget touched)
// posts unless an earlier event still waits, and the target's customEvent takes the event with
// take(). Whatever happened before the event is handled is seen by that one handler, so a burst
// of notices costs one event.
class CoalescingPoster {
public:
    CoalescingPoster(QObject* target, QEvent::Type type) : m_target(target), m_type(type) {}
    CoalescingPoster(const CoalescingPoster&) = delete;
    CoalescingPoster& operator=(const CoalescingPoster&) = delete;

    // Any thread.
    void post();
    // GUI thread, in the target's customEvent: true when the event is this poster's; the next
    // post() then posts again.
    bool take(const QEvent* event);

private:
    QObject* m_target;
    QEvent::Type m_type;
    std::atomic<bool> m_posted{false};
};

} // namespace quorva::gui
