#pragma once

#include <functional>

namespace dolvane::tasks::painting {

// Runs paint on a thread of Qt's global thread pool and returns when it has finished. Qt's raster
// engine hands every fill of more than 96 spans to that pool's threads and waits for them,
// unless the painting thread is one of them: there it fills each shape itself, so a picture of
// many small shapes costs one hand-over instead of waking the pool for every shape. When no
// pool thread is free, paint runs on the calling thread. An exception leaves paint's thread and
// is raised again here.
void paintOnOneThread(const std::function<void()>& paint);

} // namespace dolvane::tasks::painting
