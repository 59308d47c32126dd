#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace dolvane::test {

// Measures how long the GUI thread's event loop goes without turning: a timer that should fire
// every IntervalMs records the longest time between two of its shots. A blocked GUI thread (a
// window that does not repaint or answer the window manager) shows as a long gap.
class EventLoopProbe {
public:
    static constexpr int IntervalMs = 10;

    EventLoopProbe()
    {
        m_timer.setInterval(IntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }

    // The longest gap so far, counting the time since the last shot.
    qint64 longestGapMs() const { return std::max(m_longestMs, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestMs = 0;
};

} // namespace dolvane::test
