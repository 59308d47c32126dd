/*
 * Moves a paint to a pool thread while the caller blocks on a semaphore, which keeps the captured
 * references alive. The failure is stored before the release, so the caller can read it after
 * acquire.
 */
#include "configclient/tasks/painting/OneThreadPainting.h"

#include <QSemaphore>
#include <QThreadPool>
#include <exception>

namespace dolvane::tasks::painting {

void paintOnOneThread(const std::function<void()>& paint)
{
    QSemaphore done;
    std::exception_ptr failure;
    const bool started = QThreadPool::globalInstance()->tryStart([&paint, &done, &failure] {
        try {
            paint();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    if (!started) {
        paint();
        return;
    }
    done.acquire();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace dolvane::tasks::painting
