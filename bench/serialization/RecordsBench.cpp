// Writing and reading the shared records in both their forms: the four configuration records,
// a full template database (32 templates with inner contours), and a frame with the most objects
// and cuts a frame holds together with its matchings. Binary bodies go through a memory sink and
// source, as a message body does; XML through an in-memory document, as a project entry does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Matchings.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/FrameXml.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/util/FixedPoint.h"

namespace {

namespace ser = quorva::io::serialization;
using quorva::analysis::Polygon;

// A closed ring of `count` vertices (the last equals the first) around (cx, cy), Q14.
Polygon ring(std::int16_t cx, std::int16_t cy, std::int16_t radius, std::int32_t count)
{
    // count must be at least 2, because the angle below takes a remainder and a quotient by count
    // - 1.
    Polygon polygon(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // The remainder brings the last index back to angle 0, so the ring closes on exactly the
        // same packed point. With count = 120 there are 119 steps, and i = 119 gives 119 % 119 =
        // 0, the same as i = 0.
        const double angle = 2.0 * 3.14159265358979 * (i % (count - 1)) / (count - 1);
        // The casts cut toward zero and the sum has to fit in 16 bits. The widest ring built here
        // reaches 12000 + 900 = 12900.
        polygon.points[i] =
            quorva::util::packPoint(static_cast<std::int16_t>(cx + radius * std::cos(angle)),
                                    static_cast<std::int16_t>(cy + radius * std::sin(angle)));
    }
    // Comes after the loop because the vertices are written straight into the points array, and
    // only now are all of them in place.
    polygon.update();
    return polygon;
}

// 25 objects of 120 vertices with three inner contours of 30, 25 cuts, 25 matchings.
struct FullFrame {
    quorva::analysis::Frame frame;
    quorva::database::Matchings matchings;

    // The counts set here have to agree with what the loop fills: ObjectCount, Cuts.Count and
    // matchings.count are all 25, the number of passes. Change them together with the loop bound.
    FullFrame()
    {
        frame.ElapsedTime1stRun = 12345;
        frame.ElapsedTime2ndRun = 678;
        frame.BrokenUp = true;
        frame.ObjectCount = 25;
        frame.LastObjectCount = 25;
        for (std::int32_t i = 0; i < 25; ++i) {
            auto& object = frame.Objects[static_cast<std::size_t>(i)];
            object.ID = i;
            // Centres run from -12000 to 12000 in steps of 1000. With a radius of 900 neighbouring
            // rings overlap, which does not matter for the amount of data to serialize.
            object.Polygon = ring(static_cast<std::int16_t>(-12000 + 1000 * i), 300, 900, 120);
            // Needs the outer polygon from the line above, so the order of the two has to stay.
            quorva::analysis::FourierDescriptor::compute(object.Polygon, object.FourierDescriptor);
            object.InnerContourCount = 3;
            for (std::size_t k = 0; k < 3; ++k) {
                // These centres depend on k alone (x = 0, 100, 200), so each object carries the
                // same three inner rings wherever its outer ring lies.
                object.InnerContours[k] = ring(static_cast<std::int16_t>(100 * k), -50, 150, 30);
            }
            auto& cut = frame.Cuts.Cut[static_cast<std::size_t>(i)];
            // Values go in by position, so a change in the member order of the cut type would
            // shift them. For i = 24 they are (100, 24), 24, (-100, 7), 84 and 24.
            cut = {quorva::util::packPoint(100, static_cast<std::int16_t>(i)), i,
                   quorva::util::packPoint(-100, 7), i + 60, i};
            // Braces refuse an implicit narrowing, hence the cast of i. The largest product,
            // 2097152 * 24 = 50331648, stays well inside 32 bits.
            matchings.Matching[static_cast<std::size_t>(i)] = {
                static_cast<std::int16_t>(i), 2097152 * i, -1048576, 51472, 32000, 12, -1};
        }
        frame.Cuts.Count = 25;
        frame.Cuts.ElapsedTime = 99;
        matchings.ElapsedTime = 4242;
        matchings.count = 25;
    }
};

// Built on the first call and then shared, read-only, by the four frame benchmarks. The library
// may call a benchmark function several times while it settles the iteration count; the frame is
// not rebuilt for that.
const FullFrame& fullFrame()
{
    static const FullFrame full;
    return full;
}

// 32 templates of 100 vertices with four inner contours of 30.
ser::DatabaseContents fullDatabase()
{
    ser::DatabaseContents contents;
    contents.comparator = std::make_unique<quorva::database::comparators::AdvancedComparator>();
    for (std::int32_t t = 0; t < 32; ++t) {
        // A fresh template for each pass, so nothing carries over from the one before. The 32
        // templates differ only in their ID.
        quorva::database::Template templ;
        templ.ID = t;
        templ.Polygon = ring(0, 0, 2000, 100);
        quorva::analysis::FourierDescriptor::compute(templ.Polygon, templ.FourierDescriptor);
        // A plain copy with no rotation applied: the field is there to be written and read, not to
        // be matched against.
        templ.FourierDescriptorRotated = templ.FourierDescriptor;
        templ.InnerContourCount = 4;
        for (std::size_t k = 0; k < 4; ++k) {
            // Centres at 0, 200, 400 and 600 with radius 100 put the rings side by side, and the
            // rightmost point, 700, stays inside the outer radius of 2000.
            templ.InnerContours[k] = ring(static_cast<std::int16_t>(200 * k), 0, 100, 30);
            templ.IsActive[k] = true;
            templ.Length[k] = 1000 + static_cast<std::int32_t>(k);
            templ.Distance[k] = 1 << 26;
            templ.Angle[k] = 51472;
        }
        contents.templates.push_back(templ);
    }
    return contents;
}

// The benchmarks use it default-constructed, so they measure the records with their default
// values.
struct Configuration {
    quorva::camera::CameraConfig camera;
    quorva::analysis::AnalyzerConfig analyzer;
    quorva::breakup::BreakupConfig breakup;
    quorva::database::DatabaseConfig database;
};

// Each call starts with an empty sink, so in the write benchmarks the cost of building up the
// buffer is part of the measured time.
template <typename Write> std::vector<std::uint8_t> body(Write write)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    write(writer);
    return sink.take();
}

// The outer element gives the document the single root that XML requires, since a callback may
// write several records side by side. The read benchmarks have to open the same name, "Record",
// and the text is taken only after the element is closed.
template <typename Write> std::string document(Write write)
{
    ser::XmlWriter writer;
    writer.beginElement("Record");
    write(writer);
    writer.endElement();
    return writer.toString();
}

// The four bodies follow one another in one buffer, so BM_ReadConfigurationBodies has to read them
// in this same order.
void writeConfiguration(ser::BinaryWriter& writer, const Configuration& c)
{
    ser::writeCameraConfig(writer, c.camera);
    ser::writeAnalyzerConfig(writer, c.analyzer);
    ser::writeBreakupConfig(writer, c.breakup);
    ser::writeDatabaseConfig(writer, c.database);
}

// Chosen by the type of the writer. Of the database configuration only the transform is written
// here, whereas the binary overload writes the whole DatabaseConfig, so the two forms do not carry
// quite the same content.
void writeConfiguration(ser::XmlWriter& writer, const Configuration& c)
{
    ser::writeCameraConfig(writer, c.camera);
    ser::writeAnalyzerConfig(writer, c.analyzer);
    ser::writeBreakupConfig(writer, c.breakup);
    ser::writeTransform(writer, c.database.transform);
}

void BM_WriteConfigurationBodies(benchmark::State& state)
{
    const Configuration configuration;
    for (auto _ : state) {
        const auto bytes =
            body([&](ser::BinaryWriter& w) { writeConfiguration(w, configuration); });
        // Keeps the compiler from discarding the result as unused. The buffer is also freed within
        // each pass, so its release is timed too.
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_WriteConfigurationBodies);

void BM_ReadConfigurationBodies(benchmark::State& state)
{
    const auto bytes = body([](ser::BinaryWriter& w) { writeConfiguration(w, Configuration()); });
    for (auto _ : state) {
        // Reading uses up the source, so each pass needs a new source and reader to start again at
        // the first byte.
        ser::MemorySource source(bytes);
        ser::BinaryReader reader(source);
        benchmark::DoNotOptimize(ser::readCameraConfig(reader));
        benchmark::DoNotOptimize(ser::readAnalyzerConfig(reader));
        benchmark::DoNotOptimize(ser::readBreakupConfig(reader));
        benchmark::DoNotOptimize(ser::readDatabaseConfig(reader));
    }
}
BENCHMARK(BM_ReadConfigurationBodies);

void BM_WriteConfigurationXml(benchmark::State& state)
{
    const Configuration configuration;
    for (auto _ : state) {
        const std::string text =
            document([&](ser::XmlWriter& w) { writeConfiguration(w, configuration); });
        benchmark::DoNotOptimize(text.data());
    }
}
// The unit changes only how the times are reported, not how long or how often the benchmark runs.
BENCHMARK(BM_WriteConfigurationXml)->Unit(benchmark::kMicrosecond);

void BM_ReadConfigurationXml(benchmark::State& state)
{
    const std::string text =
        document([](ser::XmlWriter& w) { writeConfiguration(w, Configuration()); });
    for (auto _ : state) {
        ser::XmlReader reader;
        // Parsing is inside the loop, so the result covers building the document as well as
        // extracting the records from it.
        reader.parse(text);
        reader.beginElement("Record");
        benchmark::DoNotOptimize(ser::readCameraConfig(reader));
        benchmark::DoNotOptimize(ser::readAnalyzerConfig(reader));
        benchmark::DoNotOptimize(ser::readBreakupConfig(reader));
        benchmark::DoNotOptimize(ser::readTransform(reader));
        reader.endElement();
    }
}
BENCHMARK(BM_ReadConfigurationXml)->Unit(benchmark::kMicrosecond);

void BM_WriteTemplateDatabaseBody(benchmark::State& state)
{
    const ser::DatabaseContents contents = fullDatabase();
    for (auto _ : state) {
        const auto bytes =
            body([&](ser::BinaryWriter& w) { ser::writeTemplateDatabase(w, contents); });
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_WriteTemplateDatabaseBody)->Unit(benchmark::kMicrosecond);

void BM_ReadTemplateDatabaseBody(benchmark::State& state)
{
    // fullDatabase() runs inside the callback, but only once and before the loop, so building the
    // templates is not timed.
    const auto bytes =
        body([](ser::BinaryWriter& w) { ser::writeTemplateDatabase(w, fullDatabase()); });
    for (auto _ : state) {
        ser::MemorySource source(bytes);
        ser::BinaryReader reader(source);
        const ser::DatabaseContents contents = ser::readTemplateDatabase(reader);
        benchmark::DoNotOptimize(contents.templates.data());
    }
}
BENCHMARK(BM_ReadTemplateDatabaseBody)->Unit(benchmark::kMicrosecond);

void BM_WriteDatabaseXml(benchmark::State& state)
{
    const ser::DatabaseContents contents = fullDatabase();
    for (auto _ : state) {
        const std::string text =
            document([&](ser::XmlWriter& w) { ser::writeDatabaseSection(w, contents); });
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteDatabaseXml)->Unit(benchmark::kMillisecond);

void BM_ReadDatabaseXml(benchmark::State& state)
{
    const std::string text =
        document([](ser::XmlWriter& w) { ser::writeDatabaseSection(w, fullDatabase()); });
    for (auto _ : state) {
        ser::XmlReader reader;
        reader.parse(text);
        reader.beginElement("Record");
        // The contents are local to the pass, so creating and destroying 32 templates and their
        // comparator counts toward the time.
        const ser::DatabaseContents contents = ser::readDatabaseSection(reader);
        reader.endElement();
        benchmark::DoNotOptimize(contents.templates.data());
    }
}
BENCHMARK(BM_ReadDatabaseXml)->Unit(benchmark::kMillisecond);

void BM_WriteFrameBody(benchmark::State& state)
{
    const FullFrame& full = fullFrame();
    // Lives outside the loop because the buffer is gone at the end of each pass. Every pass writes
    // the same data, so the last size stands for all of them.
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = body([&](ser::BinaryWriter& w) {
            ser::writeFrame(w, full.frame);
            ser::writeMatchings(w, full.matchings);
        });
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["body_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteFrameBody)->Unit(benchmark::kMicrosecond);

void BM_ReadFrameBody(benchmark::State& state)
{
    const FullFrame& full = fullFrame();
    const auto bytes = body([&](ser::BinaryWriter& w) {
        ser::writeFrame(w, full.frame);
        ser::writeMatchings(w, full.matchings);
    });
    for (auto _ : state) {
        ser::MemorySource source(bytes);
        ser::BinaryReader reader(source);
        // The frame was written before the matchings and has to be read first.
        const auto frame = ser::readFrame(reader);
        const auto matchings = ser::readMatchings(reader);
        benchmark::DoNotOptimize(frame->ObjectCount);
        benchmark::DoNotOptimize(matchings.count);
    }
}
BENCHMARK(BM_ReadFrameBody)->Unit(benchmark::kMicrosecond);

void BM_WriteFrameXml(benchmark::State& state)
{
    const FullFrame& full = fullFrame();
    for (auto _ : state) {
        const std::string text = document([&](ser::XmlWriter& w) {
            ser::writeFrame(w, full.frame);
            ser::writeMatchings(w, full.matchings);
        });
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteFrameXml)->Unit(benchmark::kMillisecond);

void BM_ReadFrameXml(benchmark::State& state)
{
    const FullFrame& full = fullFrame();
    const std::string text = document([&](ser::XmlWriter& w) {
        ser::writeFrame(w, full.frame);
        ser::writeMatchings(w, full.matchings);
    });
    // Both targets are created once and overwritten in each pass, so their allocation is not
    // timed. BM_ReadFrameBody instead receives a frame from the reader in every pass; keep that in
    // mind when comparing the two.
    auto frame = std::make_unique<quorva::analysis::Frame>();
    quorva::database::Matchings matchings;
    for (auto _ : state) {
        ser::XmlReader reader;
        reader.parse(text);
        reader.beginElement("Record");
        ser::readFrame(reader, *frame);
        ser::readMatchings(reader, matchings);
        reader.endElement();
        benchmark::DoNotOptimize(frame->ObjectCount);
    }
}
BENCHMARK(BM_ReadFrameXml)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stay outside the unnamed namespace; the benchmarks inside have
// already registered themselves during static initialization.
BENCHMARK_MAIN();
