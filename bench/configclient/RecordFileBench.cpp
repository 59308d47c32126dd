// Saving and loading record files of 6, 100 and 1000 drawn records: 640 x 480 camera images with
// noise and their binarized form, frames of a few objects, matchings. Each case reports its
// time, the peak resident memory of the step (reset before it) and, for comparison, the records'
// own size, so that a peak that follows the XML instead of the records shows. One save and one
// load per case (the figures are seconds, not micros). Then damaged copies of a record file,
// each against the good one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "configclient/recorder/FrameRecord.h"
#include "configclient/recorder/FrameRecorderException.h"
#include "configclient/recorder/RecordFile.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "vision/util/FixedPoint.h"

namespace {

using dolvane::recorder::FrameRecord;
using dolvane::recorder::FrameRecordData;
using dolvane::recorder::FrameRecordPtr;
using dolvane::recorder::RecordFile;

// A memory figure of this process from /proc/self/status ("VmHWM:", "VmRSS:"), in MB.
double statusMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(std::string(key).size())) / 1024.0;
        }
    }
    return 0;
}

// Peak resident memory since the last reset, and resident memory now, in MB.
double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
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
BENCHMARK(BM_RecordFile)->Arg(6)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// A record file of drawn records and copies of it with one fault each, in the last record or in
// the list: what refusing each costs against loading the good file (all stored, so that the
// copies are made quickly and compare with the good one alike).
void BM_DamagedRecordFile(benchmark::State& state)
{
    constexpr int Count = 40;
    QTemporaryDir dir;
    const QString drawn = dir.filePath(QStringLiteral("drawn.dlz"));
    RecordFile::save(drawn, drawnRecords(Count));
    const kelm::zip::Unzip source(QFile::encodeName(drawn).toStdString());
    const std::vector<std::string> names = source.entryNames();
    const std::string lastFrame = names[names.size() - 5];

    // The entry's bytes, changed by `change` for the one it is given.
    using Change = std::function<void(const std::string& name, std::string& bytes)>;
    const auto copy = [&](const QString& file, const Change& change) {
        kelm::zip::Zip archive(QFile::encodeName(file).toStdString());
        for (const std::string& name : names) {
            archive.addProduced(
                name,
                [&, name](const kelm::zip::Zip::Write& write) {
                    const auto bytes = source.extract(name, 1u << 28);
                    std::string text(bytes.constData(), bytes.size());
                    change(name, text);
                    write(text.data(), text.size());
                },
                kelm::zip::Zip::Compression::Store);
        }
        archive.close();
    };
    struct Variant {
        const char* name;
        Change change;
        bool flipBit = false;
    };
    const std::vector<Variant> variants = {
        {"good", [](const std::string&, std::string&) {}},
        {"emptied names list",
         [](const std::string& name, std::string& bytes) {
             if (name == "names") {
                 bytes.assign(1, '\0');
             }
         }},
        {"flipped bit in the last frame entry", [](const std::string&, std::string&) {}, true},
        {"last frame document twice",
         [&](const std::string& name, std::string& bytes) {
             if (name == lastFrame) {
                 bytes += bytes;
             }
         }},
        {"number 1e39 in the last frame",
         [&](const std::string& name, std::string& bytes) {
             if (name == lastFrame) {
                 const std::size_t x = bytes.find("<x>");
                 bytes.replace(x + 3, bytes.find("</x>", x) - x - 3, "1e39");
             }
         }},
    };
    double good = 0;
    for (auto _ : state) {
        for (const Variant& variant : variants) {
            const QString file = dir.filePath(QStringLiteral("variant.dlz"));
            copy(file, variant.change);
            if (variant.flipBit) {
                QFile damaged(file);
                damaged.open(QIODevice::ReadWrite);
                QByteArray bytes = damaged.readAll();
                const qsizetype at = bytes.lastIndexOf("<ObjectCount>");
                bytes[at + 14] = static_cast<char>(bytes[at + 14] ^ 0x04);
                damaged.seek(0);
                damaged.write(bytes);
            }
            resetPeak();
            const double at = residentMegabytes();
            const auto start = std::chrono::steady_clock::now();
            std::string outcome = "loaded";
            try {
                const auto loaded = RecordFile::load(file);
                outcome = "loaded " + std::to_string(loaded ? loaded->size() : 0) + " records";
            } catch (const dolvane::recorder::FrameRecorderException& e) {
                outcome = "refused: " + e.message().left(60).toStdString();
            }
            const double took = seconds(std::chrono::steady_clock::now() - start);
            if (good == 0) {
                good = took;
            }
            std::printf("%-36s %.2f s (%.2fx the good file), peak +%.0f MB, %s\n", variant.name,
                        took, took / good, peakMegabytes() - at, outcome.c_str());
        }
    }
}
BENCHMARK(BM_DamagedRecordFile)->Iterations(1)->Unit(benchmark::kSecond);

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
