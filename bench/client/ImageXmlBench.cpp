// Writing and reading a full-size grey camera image in the one-element-per-byte XML form of
// the frame record entries and test projects.
#include <benchmark/benchmark.h>

#include <string>

#include "client/io/serialization/RecordXml.h"

namespace {

namespace ser = quorva::io::serialization;

quorva::image::Image cameraImage()
{
    quorva::image::Image image(quorva::image::Image::DefaultWidth,
                               quorva::image::Image::DefaultHeight);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        image.data()[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    }
    return image;
}

std::string imageDocument(const quorva::image::Image& image)
{
    ser::XmlWriter writer;
    writer.beginElement("OriginalImage");
    ser::writeImage(writer, image);
    writer.endElement();
    return writer.toString();
}

void BM_WriteImageXml(benchmark::State& state)
{
    const quorva::image::Image image = cameraImage();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = imageDocument(image);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["document_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}
BENCHMARK(BM_WriteImageXml)->Unit(benchmark::kMillisecond);

void BM_ReadImageXml(benchmark::State& state)
{
    const std::string text = imageDocument(cameraImage());
    quorva::image::Image image;
    for (auto _ : state) {
        ser::XmlReader reader;
        ser::fromString(reader, text.c_str());
        reader.beginElement("OriginalImage");
        ser::readImage(reader, image);
        reader.endElement();
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * image.sizeInBytes());
}
BENCHMARK(BM_ReadImageXml)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
