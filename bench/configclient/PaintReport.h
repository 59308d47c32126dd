#pragma once

// A paint benchmark's loop and what it reports: the CPU of the loop, on the painting thread and
// in the whole process (Qt's raster engine may hand parts of a fill to helper threads, whose
// time only the process clock shows), and, on request, the picture it painted.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <ctime>

namespace dolvane::bench {

class PaintCost {
public:
    PaintCost() : m_thread(now(CLOCK_THREAD_CPUTIME_ID)), m_process(now(CLOCK_PROCESS_CPUTIME_ID))
    {
    }

    // Milliseconds of CPU per iteration: "thread_ms" on the painting thread, "process_ms" in
    // the process.
    void report(benchmark::State& state) const
    {
        const double thread = now(CLOCK_THREAD_CPUTIME_ID) - m_thread;
        const double process = now(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        state.counters["thread_ms"] =
            benchmark::Counter(thread * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["process_ms"] =
            benchmark::Counter(process * 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    static double now(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    double m_thread;
    double m_process;
};

// With DOLVANE_BENCH_PICTURES set to a folder, saves the picture there as <name>.png, so that
// runs of two builds can be compared pixel by pixel.
inline void savePicture(const QString& name, const QImage& picture)
{
    const QString folder = qEnvironmentVariable("DOLVANE_BENCH_PICTURES");
    if (!folder.isEmpty()) {
        picture.save(QDir(folder).filePath(name + ".png"));
    }
}

// The benchmark's loop: the view rendered into a 640 x 480 image, then the CPU reported and the
// picture saved under that name.
inline void paintLoop(benchmark::State& state, QWidget& view, const QString& name)
{
    QImage target(640, 480, QImage::Format_ARGB32_Premultiplied);
    const PaintCost cost;
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    cost.report(state);
    savePicture(name, target);
}

} // namespace dolvane::bench
