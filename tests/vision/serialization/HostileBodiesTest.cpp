// Bodies a hostile or broken peer may send. Every one must end in a SerializationException,
// without a crash, without reading or writing out of bounds (run under ASan/UBSan), and without
// an allocation sized by what the peer claims.
#include "BodyTestSupport.h"

#include "vision/analysis/FrameObject.h"
#include "vision/image/Image.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/ImageBody.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/TemplateBody.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

using namespace bodytest;
using namespace quorva::io::serialization;

// The largest single allocation of the test process since the last reset.
namespace {
// Constant-initialized, so allocations made by static initializers can already use it.
std::atomic<std::size_t> g_largestAllocation{0};

// Records the request before calling malloc, so a huge request counts even when it fails.
void* allocate(std::size_t size)
{
    std::size_t seen = g_largestAllocation.load();
    // Raises the maximum without a lock. A failed exchange reloads `seen` with the current value,
    // so the loop ends once this size is stored or another thread has stored one at least as
    // large.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
    // operator new must return a non-null pointer even for size 0, while malloc(0) may return
    // null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
} // namespace

// Replaces the global operator for the whole test program, so containers and strings inside the
// readers are measured too. The delete forms below have to be replaced along with it, as this
// memory comes from malloc.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The compiler may call the sized form instead of the plain one; free does not need the size.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Nothing a reader allocates for a refused body comes near a claimed size.
constexpr std::size_t AllocationLimit = 1024 * 1024;

const std::string StillImage = "Still Image Camera (640x480)";

// Everything after the name in a camera body, 18 bytes. Appending it to a bad name leaves the name
// as the reason for refusal.
Layout cameraTail()
{
    Layout l;
    l.i32(0).i32(20000);
    for (int i = 0; i < 10; ++i) {
        l.u8(1);
    }
    return l;
}

// Everything ahead of the template count: the comparator name, then 74 bytes of fixed fields.
// Callers append the count and the templates.
Layout databaseHead(const std::string& comparator = "Outer contours")
{
    Layout l;
    l.str(comparator);
    for (int i = 0; i < 11; ++i) {
        l.i32(0);
    }
    l.u8(0).u8(0);
    for (int i = 0; i < 6; ++i) {
        l.i32(0);
    }
    l.i32(10737418); // MaxError of "Outer contours"
    return l;
}

// The 20 bytes ahead of the points. `count` is only a claim; callers append as many 4-byte points
// as the case calls for, often fewer.
Layout polygonHead(std::int32_t count)
{
    Layout l;
    l.point(0, 0).i32(0).i16(0).i16(0).i16(0).i16(0).i32(count);
    return l;
}

// Lays 15 coefficients whatever `count` claims, then the two trailing values. A wrong count
// therefore comes with the data of a normal descriptor, 72 bytes in all.
void layDescriptor(Layout& l, std::int32_t count)
{
    l.i32(count);
    for (int i = 0; i < 15; ++i) {
        l.i32(0);
    }
    l.i32(0).i32(0);
}

// The 24 bytes ahead of the outline: ID, grip point and four values.
Layout templateHead()
{
    Layout l;
    l.i32(1).point(0, 0).i32(0).i32(0).i32(0).i32(0);
    return l;
}

// Width and height go out as 16 bits, so 65535 becomes FF FF, which a signed reading would take
// for -1. The caller appends the byte count and the pixels.
Layout imageHead(std::uint8_t channels, std::uint8_t format, std::uint8_t colourSpace,
                 std::uint16_t width, std::uint16_t height)
{
    Layout l;
    l.u8(channels).u8(format).u8(colourSpace).i16(width).i16(height);
    return l;
}

// Ends with the 16-bit cut count. The cuts come next, then the object count and the last object
// count, and only then the objects.
Layout frameHead(std::int32_t cuts)
{
    Layout l;
    l.i64(0).i64(0).u8(0).u8(0).i64(0).i16(cuts);
    return l;
}

// 29 bytes: seven 32-bit fields and one flag byte.
Layout timeStamp()
{
    Layout l;
    for (int i = 0; i < 7; ++i) {
        l.i32(1);
    }
    l.u8(0);
    return l;
}

using Reader = std::function<void(BinaryReader&)>;

// These wrappers drop the readers' differing results, so that one table can hold them all under a
// single type.
const Reader readCamera = [](BinaryReader& r) { readCameraConfig(r); };
const Reader readAnalyzer = [](BinaryReader& r) { readAnalyzerConfig(r); };
const Reader readDatabase = [](BinaryReader& r) { readTemplateDatabase(r); };
const Reader readOneTemplate = [](BinaryReader& r) { readTemplate(r); };
const Reader readAnImage = [](BinaryReader& r) {
    quorva::image::Image image;
    readImage(r, image);
};
const Reader readAFrame = [](BinaryReader& r) { readFrame(r); };
const Reader readTheMatchings = [](BinaryReader& r) { readMatchings(r); };
const Reader readState = [](BinaryReader& r) { readLoggingState(r); };
const Reader readUpdate = [](BinaryReader& r) { readLogUpdate(r); };

struct Row {
    const char* name;
    Bytes bytes;
    Reader read;
};

// Each row aims at one broken claim and keeps the bytes before it well formed, so the reader gets
// as far as the claim. New rows need no further wiring; the test below runs whatever is returned.
std::vector<Row> hostileRows()
{
    std::vector<Row> rows;
    const auto add = [&](const char* name, const Layout& l, const Reader& read) {
        rows.push_back({name, l.bytes(), read});
    };

    // Configurations.
    add("empty camera body", Layout(), readCamera);
    add("unknown camera", Layout().str("Unreal Camera").raw(cameraTail().bytes()), readCamera);
    add("empty camera name", Layout().str("").raw(cameraTail().bytes()), readCamera);
    add("negative name length", Layout().i32(-1).raw(cameraTail().bytes()), readCamera);
    // INT32_MIN has no positive counterpart in 32 bits, so a check that negates the length first
    // would not catch it.
    add("name length INT32_MIN", Layout().i32(INT32_MIN), readCamera);
    add("name length above the cap", Layout().i32(0x7fffffff), readCamera);
    add("name claimed longer than the body", Layout().i32(1000000).raw({'a', 'b'}), readCamera);
    // Stops after 5 of the 18 bytes that follow the name, inside the second 32-bit field.
    add("camera body cut short", Layout().str(StillImage).i32(0).u8(1), readCamera);
    add("unknown extractor", Layout().str("HardwarePolygonExtractor").raw(Bytes(48, 0)),
        readAnalyzer);

    // Template database.
    {
        Layout l = databaseHead("No such comparator");
        add("unknown comparator", l.i32(0), readDatabase);
    }
    {
        Layout l = databaseHead();
        add("negative template count", l.i32(-1), readDatabase);
    }
    {
        Layout l = databaseHead();
        add("template count INT32_MAX", l.i32(0x7fffffff), readDatabase);
    }
    {
        Layout l = databaseHead();
        add("templates missing", l.i32(2), readDatabase);
    }
    {
        Layout l = templateHead();
        l.raw(polygonHead(-1).bytes());
        add("negative point count", l, readOneTemplate);
    }
    {
        Layout l = templateHead();
        l.raw(polygonHead(0x7fffffff).bytes());
        add("point count INT32_MAX", l, readOneTemplate);
    }
    {
        Layout l = templateHead();
        // Two of the four claimed points are present.
        l.raw(polygonHead(4).bytes()).point(1, 1).point(2, 2);
        add("points cut short", l, readOneTemplate);
    }
    {
        Layout l = templateHead();
        l.raw(polygonHead(0).bytes()).u8(1).i32(-1);
        add("negative inner contour count", l, readOneTemplate);
    }
    // The neighbours of 15, zero, and -15, which a check on the magnitude alone would let through.
    // The second descriptor is well formed, so the first one is at fault.
    for (const std::int32_t count : {14, 16, 0, -15}) {
        Layout l = templateHead();
        l.raw(polygonHead(0).bytes()).u8(1).i32(0).i32(0);
        layDescriptor(l, count);
        layDescriptor(l, 15);
        rows.push_back({"coefficient count other than 15", l.bytes(), readOneTemplate});
    }

    // Images.
    add("image width 0", imageHead(1, 0, 0, 0, 10).i32(0), readAnImage);
    add("image height 0", imageHead(1, 0, 0, 10, 0).i32(0), readAnImage);
    add("image width 65535", imageHead(1, 0, 0, 65535, 1).i32(65535), readAnImage);
    add("image height 40000", imageHead(1, 0, 0, 1, 40000).i32(40000), readAnImage);
    add("no channels", imageHead(0, 0, 0, 4, 4).i32(0), readAnImage);
    // Byte counts in these rows match the claimed channels: 4 x 4 x 2 is 32, 4 x 4 x 4 is 64 and 4
    // x 4 x 3 is 48.
    add("two channels", imageHead(2, 0, 0, 4, 4).i32(32), readAnImage);
    add("four channels", imageHead(4, 0, 0, 4, 4).i32(64), readAnImage);
    add("unknown format", imageHead(3, 3, 1, 4, 4).i32(48), readAnImage);
    add("unknown colour space", imageHead(3, 1, 3, 4, 4).i32(48), readAnImage);
    // 4 x 4 x 1 needs 16 bytes. All 17 claimed bytes are there, and all 15 in the next row, so the
    // mismatch itself has to be noticed rather than a missing byte.
    add("byte count one too many", imageHead(1, 0, 0, 4, 4).i32(17).raw(Bytes(17, 0)), readAnImage);
    add("byte count one too few", imageHead(1, 0, 0, 4, 4).i32(15).raw(Bytes(15, 0)), readAnImage);
    add("byte count beyond a small buffer", imageHead(1, 0, 0, 2, 2).i32(0x7fffffff), readAnImage);
    add("negative byte count", imageHead(1, 0, 0, 4, 4).i32(-16), readAnImage);
    // 8192 x 8192 x 3 is 201326592, so the byte count is consistent and only its size stands out.
    add("image above the byte cap", imageHead(3, 1, 1, 8192, 8192).i32(201326592), readAnImage);
    // Claims 8192 x 8192 = 67108864 bytes and supplies 10. The allocation check in the test fails
    // if a reader reserves the claimed 64 MiB before the pixels arrive.
    add("largest image, pixels missing",
        imageHead(1, 0, 0, 8192, 8192).i32(67108864).raw(Bytes(10, 0)), readAnImage);

    // Frames and matchings.
    add("negative cut count", frameHead(-1), readAFrame);
    add("negative object count", frameHead(0).i16(-1).i16(0), readAFrame);
    {
        Layout l = frameHead(0).i16(1).i16(0);
        l.i32(0).u8(0).u8(0).raw(polygonHead(2000).bytes());
        add("object outline of 2000 points", l, readAFrame);
    }
    {
        Layout l = frameHead(0).i16(1).i16(0);
        l.i32(0).u8(0).u8(0).raw(polygonHead(0).bytes());
        layDescriptor(l, 7);
        add("object descriptor of 7 coefficients", l, readAFrame);
    }
    add("frame cut short", frameHead(1).point(0, 0), readAFrame);
    add("negative matching count", Layout().i64(0).i16(-1), readTheMatchings);
    // One matching takes 20 bytes, so the first of the two is complete and the second is missing
    // entirely.
    add("matchings cut short", Layout().i64(0).i16(2).raw(Bytes(20, 0)), readTheMatchings);

    // Logging.
    add("negative logger count", Layout().u8(1).i32(-1), readState);
    add("negative entry count", Layout().u8(1).i32(1).str("core").i32(0).i32(-1), readState);
    {
        Layout l;
        // The layout of a log entry: time stamp, a 32-bit value, then the length of the text, here
        // -5.
        l.u8(1).i32(1).str("core").i32(0).i32(1).raw(timeStamp().bytes()).i32(1).i32(-5);
        add("negative text length", l, readState);
    }
    {
        Layout l;
        l.u8(1).i32(1).str("core").i32(0).i32(1).raw(timeStamp().bytes()).i32(1).i32(500000);
        add("entry text cut short", l.raw({'x'}), readState);
    }
    add("log update with a negative name length", Layout().i32(-1), readUpdate);
    add("log update cut short", Layout().str("core").i32(0).raw(timeStamp().bytes()), readUpdate);
    return rows;
}

// A body with `count` entries at one bounded place, every entry present, so that only the bound
// itself can refuse it.
using CountedBody = std::function<Layout(std::int32_t count)>;

// Unlike a Row, holds a function that builds the body, because the test needs it at two counts:
// `limit` and `limit` + 1.
struct BoundRow {
    const char* name;
    // The highest count the reader must still accept.
    std::int32_t limit;
    const char* what; // the count the error names
    CountedBody body;
    Reader read;
};

// Appends the two descriptors that end a template, both with the regular 15 coefficients.
Layout layEmptyDescriptors(Layout l)
{
    layDescriptor(l, 15);
    layDescriptor(l, 15);
    return l;
}

// A template with an outline of `points` points and `inner` inner contours.
Layout wholeTemplate(std::int32_t points, std::int32_t inner)
{
    Layout l = templateHead();
    l.raw(polygonHead(points).bytes());
    for (std::int32_t i = 0; i < points; ++i) {
        // Wraps after 640 columns, so point 641 is (1, 1) and coordinates stay small however many
        // points are asked for.
        l.point(i % 640, i / 640);
    }
    l.u8(1).i32(inner);
    for (std::int32_t i = 0; i < inner; ++i) {
        // An inner contour is an outline, here without points, followed by a flag and three 32-bit
        // values.
        l.raw(polygonHead(0).bytes()).u8(1).i32(i).i32(i).i32(i);
    }
    l.i32(0);
    return layEmptyDescriptors(l);
}

// Complete frame object with an empty outline and `inner` empty inner contours. Unlike those of a
// template, they consist of the outline alone.
Layout wholeObject(std::int32_t id, std::int32_t inner)
{
    Layout l;
    l.i32(id).u8(0).u8(0).raw(polygonHead(0).bytes());
    layDescriptor(l, 15);
    l.i32(inner);
    for (std::int32_t i = 0; i < inner; ++i) {
        l.raw(polygonHead(0).bytes());
    }
    return l;
}

std::vector<BoundRow> boundRows()
{
    using quorva::io::serialization::limits::MaxInnerContours;
    using quorva::io::serialization::limits::MaxLogEntries;
    using quorva::io::serialization::limits::MaxLoggers;
    using quorva::io::serialization::limits::MaxObjects;
    using quorva::io::serialization::limits::MaxPolygonPoints;
    using quorva::io::serialization::limits::MaxTemplates;
    // Each body has to be valid at its limit, so a change to the format means changing these
    // builders as well. Counts laid with i16 also need `limit` + 1 to fit a signed 16-bit field,
    // or the error would name a different number.
    return {
        {"outline points of a template", MaxPolygonPoints, "point count",
         [](std::int32_t n) {
             Layout l = databaseHead();
             // The outline sits in the single template of a complete database, so the point bound
             // is tested through the outer reader.
             return l.i32(1).raw(wholeTemplate(n, 0).bytes());
         },
         readDatabase},
        {"templates of a database", MaxTemplates, "template count",
         [](std::int32_t n) {
             Layout l = databaseHead();
             l.i32(n);
             for (std::int32_t i = 0; i < n; ++i) {
                 l.raw(wholeTemplate(3, 0).bytes());
             }
             return l;
         },
         readDatabase},
        {"inner contours of a template", MaxInnerContours, "inner contour count",
         [](std::int32_t n) { return wholeTemplate(0, n); }, readOneTemplate},
        {"cuts of a frame", MaxObjects, "cut count",
         [](std::int32_t n) {
             Layout l = frameHead(n);
             for (std::int32_t i = 0; i < n; ++i) {
                 // A cut takes 20 bytes: point, value, point and two more values.
                 l.point(i, 0).i32(i).point(0, i).i32(i).i32(0);
             }
             return l.i16(0).i16(0);
         },
         readAFrame},
        {"objects of a frame", MaxObjects, "object count",
         [](std::int32_t n) {
             Layout l = frameHead(0).i16(n).i16(0);
             for (std::int32_t i = 0; i < n; ++i) {
                 l.raw(wholeObject(i, 0).bytes());
             }
             return l;
         },
         readAFrame},
        {"last objects of a frame", MaxObjects, "last object count",
         [](std::int32_t n) { return frameHead(0).i16(0).i16(n); }, readAFrame},
        {"inner contours of a frame object", MaxInnerContours, "inner contour count",
         [](std::int32_t n) { return frameHead(0).i16(1).i16(0).raw(wholeObject(1, n).bytes()); },
         readAFrame},
        {"matchings", MaxObjects, "matching count",
         [](std::int32_t n) {
             Layout l;
             l.i64(0).i16(n);
             for (std::int32_t i = 0; i < n; ++i) {
                 // The 20 bytes of one matching: a 16-bit field, three of 32 bits and three of 16
                 // bits.
                 l.i16(i).i32(i).i32(i).i32(i).i16(100).i16(10).i16(0);
             }
             return l;
         },
         readTheMatchings},
        {"loggers", MaxLoggers, "logger count",
         [](std::int32_t n) {
             Layout l;
             l.u8(1).i32(n);
             for (std::int32_t i = 0; i < n; ++i) {
                 // Every logger has the same name, so the body at the limit also requires that
                 // repeated names are accepted.
                 l.str("core").i32(i).i32(0);
             }
             return l;
         },
         readState},
        {"entries of a logger", MaxLogEntries, "log entry count",
         [](std::int32_t n) {
             Layout l;
             l.u8(1).i32(1).str("core").i32(0).i32(n);
             for (std::int32_t i = 0; i < n; ++i) {
                 l.raw(timeStamp().bytes()).i32(800).str("entry");
             }
             return l;
         },
         readState},
    };
}

} // namespace

TEST(HostileBodies, EveryRowIsASerializationException)
{
    for (const Row& row : hostileRows()) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes);
        BinaryReader reader(source);
        // Reset after the body and the reader are built, so that only allocations made from here
        // on are measured.
        g_largestAllocation = 0;
        EXPECT_THROW(row.read(reader), SerializationException);
        EXPECT_LT(g_largestAllocation.load(), AllocationLimit);
    }
}

TEST(HostileBodies, EveryCutOfAValidBodyIsASerializationException)
{
    // A database with an inner contour, an image and a frame, each cut at every length.
    const Layout database = [] {
        // The polygons carry real points and one inner contour, so cuts also fall inside nested
        // parts.
        Layout l = databaseHead();
        l.i32(1).raw(templateHead().bytes()).raw(polygonHead(2).bytes()).point(1, 2).point(3, 4);
        l.u8(1).i32(1).raw(polygonHead(1).bytes()).point(5, 6).u8(1).i32(1).i32(2).i32(3);
        l.i32(0);
        layDescriptor(l, 15);
        layDescriptor(l, 15);
        return l;
    }();
    // 3 x 2 pixels with 3 channels make 18 bytes.
    const Layout image = imageHead(3, 2, 2, 3, 2).i32(18).raw(Bytes(18, 7));
    const Layout frame = [] {
        Layout l = frameHead(1).point(0, 0).i32(0).point(0, 0).i32(0).i32(0).i16(1).i16(0);
        l.i32(0).u8(0).u8(0).raw(polygonHead(1).bytes()).point(1, 1);
        layDescriptor(l, 15);
        l.i32(1).raw(polygonHead(1).bytes()).point(2, 2);
        return l;
    }();
    const std::vector<std::pair<const Layout*, Reader>> bodies = {
        {&database, readDatabase}, {&image, readAnImage}, {&frame, readAFrame}};
    for (const auto& [body, read] : bodies) {
        {
            // Reads the uncut body first. Without this, a body that was malformed anyway would
            // throw at every cut and prove nothing about the cuts.
            MemorySource whole(body->bytes());
            BinaryReader reader(whole);
            ASSERT_NO_THROW(read(reader));
            EXPECT_TRUE(whole.atEnd());
        }
        // Runs from the empty body to one byte short of the whole. This holds only for formats
        // whose last byte is required, so a body added here must not end in something optional.
        for (std::size_t length = 0; length < body->size(); ++length) {
            SCOPED_TRACE(length);
            // Copies the prefix, so the bytes after the cut are not in the source at all.
            const Bytes cut(body->bytes().begin(),
                            body->bytes().begin() + static_cast<std::ptrdiff_t>(length));
            MemorySource source(cut);
            BinaryReader reader(source);
            EXPECT_THROW(read(reader), SerializationException);
        }
    }
}

TEST(HostileBodies, RefusedImageLeavesTheTargetAsItWas)
{
    quorva::image::Image target(2, 2, 1);
    target.fill(42);
    // Remembers the address as well as the content, so that replacing the buffer is noticed even
    // if the new one held the same pixels.
    const std::uint8_t* buffer = target.data();
    struct Body {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Body bodies[] = {
        {"cut in the pixels", imageHead(1, 0, 0, 3, 3).i32(9).raw(Bytes(5, 1)).bytes(),
         "Unexpected end of data."},
        {"one byte too many", imageHead(1, 0, 0, 3, 3).i32(10).raw(Bytes(10, 1)).bytes(),
         "Invalid image byte count: 10 for 9."},
        {"one byte too few", imageHead(1, 0, 0, 3, 3).i32(8).raw(Bytes(8, 1)).bytes(),
         "Invalid image byte count: 8 for 9."},
        {"same size, cut", imageHead(3, 1, 1, 2, 2).i32(12).raw(Bytes(11, 1)).bytes(),
         "Unexpected end of data."},
    };
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.name);
        MemorySource source(body.bytes);
        BinaryReader reader(source);
        // Uses try and catch instead of EXPECT_THROW because the message is compared too, which
        // tells a cut body from a wrong byte count.
        try {
            readImage(reader, target);
            ADD_FAILURE() << "refused image was read";
        } catch (const SerializationException& e) {
            EXPECT_STREQ(e.what(), body.error);
        }
        EXPECT_EQ(target.width(), 2);
        EXPECT_EQ(target.height(), 2);
        EXPECT_EQ(target.channels(), 1);
        EXPECT_EQ(target.data(), buffer);
        EXPECT_EQ(Bytes(target.data(), target.data() + 4), Bytes(4, 42));
    }
}

TEST(HostileBodies, RefusedFrameObjectLeavesTheTargetAsItWas)
{
    quorva::analysis::FrameObject target;
    target.ID = 77;
    target.Polygon = makePolygon(1, 3);
    Layout l;
    l.i32(5).u8(1).u8(1).raw(polygonHead(1).bytes()).point(9, 9);
    layDescriptor(l, 15);
    // Claims two inner contours and supplies one, so the failure comes only after ID, flags,
    // outline and descriptor were read. A reader filling the target as it goes would leave ID 5
    // and one point behind.
    l.i32(2).raw(polygonHead(0).bytes());
    MemorySource source(l.bytes());
    BinaryReader reader(source);
    EXPECT_THROW(readFrameObject(reader, target), SerializationException);
    EXPECT_EQ(target.ID, 77);
    EXPECT_EQ(target.Polygon.count, 3);
    EXPECT_FALSE(target.Cropped);
}

TEST(HostileBodies, CountAtItsLimitIsReadAndOneMoreIsRefusedByName)
{
    for (const BoundRow& row : boundRows()) {
        SCOPED_TRACE(row.name);
        {
            // Reading to the end at the limit shows that the builder is right, so the refusal
            // below can be put down to the one extra entry.
            const Bytes atLimit = row.body(row.limit).bytes();
            MemorySource source(atLimit);
            BinaryReader reader(source);
            EXPECT_NO_THROW(row.read(reader));
            EXPECT_TRUE(source.atEnd()) << source.remaining() << " bytes left";
        }
        const Bytes aboveLimit = row.body(row.limit + 1).bytes();
        MemorySource source(aboveLimit);
        BinaryReader reader(source);
        // Reset after the body is built, since a body with that many entries may itself be a large
        // allocation.
        g_largestAllocation = 0;
        try {
            row.read(reader);
            ADD_FAILURE() << "one entry above the limit was read";
        } catch (const SerializationException& e) {
            // The exact text shows that the intended bound refused the body, and not an end of
            // data or another count. For matchings it reads "Invalid matching count: " followed by
            // `limit` + 1 and a full stop.
            EXPECT_EQ(std::string(e.what()), std::string("Invalid ") + row.what + ": " +
                                                 std::to_string(row.limit + 1) + ".");
        }
        EXPECT_LT(g_largestAllocation.load(), AllocationLimit);
    }
}
