// Writing and reading a full-size grey camera image in the one-element-per-byte XML form of
// the frame record entries and test projects: the fast paths (writeSignedBytes, the reader's
// compact runs) next to the generic ones they replace (one writeInt32 and one parsed element per
// byte), on the same document. The last line gives the two speed-ups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "client/io/serialization/RecordXml.h"

namespace {

namespace ser = quorva::io::serialization;

using Clock = std::chrono::steady_clock;

// Seconds per iteration of each benchmark's last run, for the closing line.
std::map<std::string, double>& timings()
{
    static std::map<std::string, double> perIteration;
    return perIteration;
}

// The library may call a benchmark several times with growing iteration counts. Each call
// overwrites the entry under its name, so the final run's average is what remains.
void noteTime(benchmark::State& state, const char* name, Clock::duration spent)
{
    if (state.iterations() > 0) {
        timings()[name] =
            std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    }
}

quorva::image::Image cameraImage()
{
    quorva::image::Image image(quorva::image::Image::DefaultWidth,
                               quorva::image::Image::DefaultHeight);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        // The values step by 31 modulo 256, and the shift moves the pattern on by one every 512
        // bytes: byte 0 is 0, byte 512 is 1. The numbers written thus vary in sign and digit
        // count.
        image.data()[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    }
    return image;
}

// Wraps the image in an OriginalImage element, which readImageXml has to open by the same name
// before it reads the image.
std::string imageDocument(const quorva::image::Image& image, bool fast)
{
    ser::XmlWriter writer;
    writer.beginElement("OriginalImage");
    if (fast) {
        ser::writeImage(writer, image);
    } else {
        // writeImage as it was: one generic value element per pixel byte.
        writer.writeUInt32("Channels", image.channels());
        writer.writeUInt32("Format", static_cast<std::uint32_t>(image.format()));
        writer.writeUInt32("ColorSpace", static_cast<std::uint32_t>(image.colourSpace()));
        writer.writeInt16("Width", image.width());
        writer.writeInt16("Height", image.height());
        writer.beginElement("data");
        writer.writeInt32("Size", image.sizeInBytes());
        for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
            // Bytes are written as signed numbers, so a pixel of 200 becomes -56.
            writer.writeInt32("e", static_cast<std::int8_t>(image.data()[i]));
        }
        writer.endElement();
    }
    writer.endElement();
    return writer.takeString();
}

// Keeps its own clock beside the library's, because main needs the times after the benchmarks have
// finished. The writer's construction and destruction fall inside the measured span, the release
// of the finished text does not.
void writeImageXml(benchmark::State& state, bool fast, const char* name)
{
    const quorva::image::Image image = cameraImage();
    std::size_t bytes = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string text = imageDocument(image, fast);
        spent += Clock::now() - start;
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["document_bytes"] = static_cast<double>(bytes);
    // Counts pixel bytes, not XML characters, so the throughput of both paths refers to the same
    // amount of image data. The text length is reported separately as document_bytes.
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
    noteTime(state, name, spent);
}

void readImageXml(benchmark::State& state, bool compact, const char* name)
{
    // Built once outside the loop, and by the fast writer for both modes, so the two readings
    // differ only in the compact-run setting.
    const std::string text = imageDocument(cameraImage(), true);
    quorva::image::Image image;
    Clock::duration spent{};
    for (auto _ : state) {
        const auto start = Clock::now();
        // A fresh reader for each iteration puts its construction and the loading of the text into
        // the measured time, along with the reading of the elements.
        ser::XmlReader reader;
        reader.setCompactRuns(compact);
        ser::fromString(reader, text.c_str());
        reader.beginElement("OriginalImage");
        ser::readImage(reader, image);
        reader.endElement();
        spent += Clock::now() - start;
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
    noteTime(state, name, spent);
}

void BM_WriteImageXml(benchmark::State& state)
{
    // The last argument is the key under which main looks up the time; the two strings must match.
    writeImageXml(state, true, "write");
}
// At least a second of measuring steadies the average that goes into the closing ratio.
BENCHMARK(BM_WriteImageXml)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_WriteImageXmlPerElement(benchmark::State& state)
{
    writeImageXml(state, false, "write per element");
}
BENCHMARK(BM_WriteImageXmlPerElement)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReadImageXml(benchmark::State& state)
{
    readImageXml(state, true, "read");
}
BENCHMARK(BM_ReadImageXml)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReadImageXmlEveryElementParsed(benchmark::State& state)
{
    readImageXml(state, false, "read every element parsed");
}
BENCHMARK(BM_ReadImageXmlEveryElementParsed)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& t = timings();
    // Looking up a missing name inserts zero, so if a filter left out either fast path, the line
    // is skipped instead of dividing by zero. With 40 ms per element and 5 ms fast, it prints
    // 8.0x.
    if (t["write"] > 0 && t["read"] > 0) {
        std::printf("image XML speed-up: write %.1fx, read %.1fx\n",
                    t["write per element"] / t["write"],
                    t["read every element parsed"] / t["read"]);
    }
    return 0;
}
