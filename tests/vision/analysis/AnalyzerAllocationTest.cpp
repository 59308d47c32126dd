// The analyzer runs on every frame and must not allocate while it analyses: every outline lives
// in the frame's point pool and the extractor keeps its bit images between frames of one size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "tests/support/Scene.h"
#include "vision/analysis/Analyzer.h"
#include "vision/image/Image.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace quorva::analysis {
namespace {

TEST(AnalyzerAllocation, AnalysingAFrameAllocatesNothing)
{
    test::Scene scene;
    for (int i = 0; i < 12; ++i) {
        test::Shape part = test::Shape::rectangle(70, 50);
        part.addHole(test::Shape::disc(10).placed(0, {-15, 0}));
        part.addHole(test::Shape::rectangle(12, 12).placed(0.5, {18, 0}));
        scene.add(part.placed(0.3 * i, {80.0 + (i % 4) * 160, 90.0 + (i / 4) * 150}));
    }
    image::Image binarized = scene.binarized();
    std::uint8_t counter = 255;
    camera::ImageEvent event;
    event.binarizedImage = &binarized;
    event.overrideCounter = &counter;

    auto analyzer = std::make_unique<Analyzer>();
    analyzer->onImageEvent(event); // the first frame of a size sets up the bit images
    ASSERT_EQ(analyzer->frame().ObjectCount, 12);
    ASSERT_EQ(analyzer->frame().Objects[0].InnerContourCount, 2);

    const long before = g_allocations.load();
    for (int i = 0; i < 5; ++i) {
        analyzer->onImageEvent(event);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(analyzer->frame().ObjectCount, 12);
}

} // namespace
} // namespace quorva::analysis
