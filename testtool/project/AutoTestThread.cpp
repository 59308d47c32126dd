/*
 * Runs a callable as the whole body of a thread: QThread::run() is overridden without exec(), so
 * the thread has no event loop and ends when the callable returns.
 */
#include "testtool/project/AutoTestThread.h"

#include <utility>

namespace tirsel::project {

AutoTestThread::AutoTestThread(std::function<void()> body, QObject* parent)
    : QThread(parent), m_body(std::move(body))
{
}

void AutoTestThread::run()
{
    // Calling an empty std::function would throw std::bad_function_call on this thread; with the
    // test the thread just ends.
    if (m_body) {
        m_body();
    }
}

} // namespace tirsel::project
