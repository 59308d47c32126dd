// Saving and loading record files of 100 and 1000 drawn records: 640 x 480 camera images with
// noise and their binarized form, frames of a few objects, matchings. Each case reports its
// time, the peak resident memory of the step (reset before it) and, for comparison, the records'
// own size and the XML the file's entries hold, so that a peak that follows the XML instead of
// the records shows. One save and one load per case (the figures are seconds, not micros).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "configclient/recorder/FrameRecord.h"
#include "configclient/recorder/RecordFile.h"
#include "vision/util/FixedPoint.h"

namespace {

using dolvane::recorder::FrameRecord;
using dolvane::recorder::FrameRecordData;
using dolvane::recorder::FrameRecordPtr;
using dolvane::recorder::RecordFile;

// Peak resident memory since the last reset, in MB.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Starts the peak over at what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

FrameRecordData drawnRecord(std::mt19937& random)
{
    FrameRecordData data;
    data.originalImage = quorva::image::Image(640, 480);
    data.binarizedImage = quorva::image::Image(640, 480);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::uniform_int_distribution<int> place(40, 600);
    const int cx = place(random);
    const int cy = place(random) * 440 / 600;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool part = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 60 * 60;
            const int grey = (part ? 190 : 40 + x / 16) + noise(random);
            data.originalImage.data()[y * 640 + x] = static_cast<std::uint8_t>(grey);
            data.binarizedImage.data()[y * 640 + x] = part ? 255 : 0;
        }
    }
    data.frame.ObjectCount = 3;
    for (int i = 0; i < 3; ++i) {
        auto& object = data.frame.Objects[static_cast<std::size_t>(i)];
        object.ID = i + 1;
        object.Polygon.allocate(64);
        for (int k = 0; k < 64; ++k) {
            object.Polygon.points[k] =
                quorva::util::packPoint(static_cast<std::int16_t>(-8000 + i * 5000 + k * 37),
                                        static_cast<std::int16_t>(-4000 + (k * k) % 3000));
        }
        object.Polygon.update();
    }
    data.matchings.count = 3;
    for (int i = 0; i < 3; ++i) {
        data.matchings.Matching[static_cast<std::size_t>(i)].TemplateID =
            static_cast<std::int16_t>(i);
        data.matchings.Matching[static_cast<std::size_t>(i)].PositionX = i * 12345;
    }
    return data;
}

std::vector<FrameRecordPtr> drawnRecords(int count)
{
    std::mt19937 random(1234u);
    std::vector<FrameRecordPtr> records;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        records.push_back(std::make_shared<const FrameRecord>(
            drawnRecord(random), now, FrameRecord::idOf(now) + "-" + QString::number(i)));
    }
    return records;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_RecordFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("records.dlz"));
    double saveSeconds = 0;
    double loadSeconds = 0;
    double savePeak = 0;
    double loadPeak = 0;
    double recordsResident = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        std::vector<FrameRecordPtr> records = drawnRecords(count);
        recordsResident = residentMegabytes() - before;

        resetPeak();
        const double atSave = residentMegabytes();
        auto start = std::chrono::steady_clock::now();
        RecordFile::save(file, records);
        saveSeconds = seconds(std::chrono::steady_clock::now() - start);
        savePeak = peakMegabytes() - atSave;
        records.clear();
        ::malloc_trim(0); // what the records took goes back, so that the load starts from here

        resetPeak();
        const double atLoad = residentMegabytes();
        start = std::chrono::steady_clock::now();
        auto loaded = RecordFile::load(file);
        loadSeconds = seconds(std::chrono::steady_clock::now() - start);
        loadPeak = peakMegabytes() - atLoad;
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["save_s"] = saveSeconds;
    state.counters["load_s"] = loadSeconds;
    state.counters["records_MB"] = recordsResident;
    state.counters["save_peak_MB"] = savePeak;
    state.counters["load_peak_MB"] = loadPeak;
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::printf("record file, %d records: save %.2f s (peak +%.0f MB), load %.2f s (peak +%.0f "
                "MB), records %.0f MB\n",
                count, saveSeconds, savePeak, loadSeconds, loadPeak, recordsResident);
}
BENCHMARK(BM_RecordFile)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
