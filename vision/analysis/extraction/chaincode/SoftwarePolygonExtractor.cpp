/*
 * Follows the contours of a binarized image on a bit-packed copy and delivers each as a simplified
 * polygon or as a centre and length. begin() clears the region's border, packs the pixels and lets
 * findNextStart() put m_scan on the first start pixel. readPolygon(), nextContourPosition() and
 * skip() then run the same trace() with different sinks and call findNextStart() again, so each
 * call uses up one contour. Start coordinates and the search direction come from m_scan and
 * m_inner, and must be read before that last step. After begin() the image itself is no longer
 * read.
 */
#include "vision/analysis/extraction/chaincode/SoftwarePolygonExtractor.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Compiles the AVX2 packer without requiring AVX2 of the whole build; packImage() asks the CPU at
// run time before calling it.
#define QUORVA_PACK_AVX2 1
#endif

#include "vision/Exception.h"
#include "vision/image/Image.h"
#include "vision/util/CpuFeatures.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis::extraction::chaincode {

namespace {

// sqrt(2) in Q28, trunc(sqrt(2) * 2^28 + 0.5).
constexpr std::int64_t Sqrt2Q28 = 379625062;

// Product modulo 2^64: identical to the plain product whenever that fits, and free of undefined
// behaviour for the absurd image shapes (a few pixels wide, thousands high) where it would not.
inline std::int64_t mulWrap(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Whether vertex i lies further than the threshold from the chord of its neighbours; the squared
// cross product of the chord and the vertex offset (Q28 squared distance times the chord's
// squared length) against threshold times the squared chord length.
inline bool isSignificant(const PackedPoint* p, std::int32_t i, std::int64_t threshold)
{
    using util::pointX;
    using util::pointY;
    using util::truncInt16;
    const std::int64_t vx = truncInt16(pointX(p[i + 1]) - pointX(p[i - 1]));
    const std::int64_t vy = truncInt16(pointY(p[i + 1]) - pointY(p[i - 1]));
    const std::int64_t ux = truncInt16(pointX(p[i]) - pointX(p[i - 1]));
    const std::int64_t uy = truncInt16(pointY(p[i]) - pointY(p[i - 1]));
    const std::int64_t chord = vx * vx + vy * vy;
    if (chord == 0) {
        return false;
    }
    // Takes the distance without a root or a division. For (0, 0), (10, 5), (20, 0) chord is 400
    // and dot 200, so the left side is 125 * 400 - 40000 = 10000, which is 25 * 400: a squared
    // distance of 25. The int16 differences keep both squared lengths within 2^31, so the products
    // stay within 2^62.
    const std::int64_t dot = ux * vx + uy * vy;
    return (ux * ux + uy * uy) * chord - dot * dot > threshold * chord;
}

#if defined(QUORVA_PACK_AVX2)
// Packs whole 32-pixel groups of a row into words (bit set for a non-zero byte) with AVX2;
// returns how many pixels it packed.
__attribute__((target("avx2"))) std::int32_t packWordsAvx2(const std::uint8_t* p,
                                                           std::int32_t width, std::uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    std::int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        // The comparison marks background bytes, hence the inversion; byte k of the group ends up
        // in bit k.
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
        *out++ = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
    }
    return x;
}
#endif

} // namespace

// Sinks of the trace: one per way of consuming a contour.
struct SoftwarePolygonExtractor::Skip {
    // Nothing to do here, because trace() itself marks the pixels visited.
    void step(std::uint8_t) {}
};

struct SoftwarePolygonExtractor::Measure {
    TraceContext& context;
    void step(std::uint8_t direction)
    {
        const std::int64_t nx = context.x + context.dx[direction];
        const std::int64_t ny = context.y + context.dy[direction];
        // Odd directions are the diagonals. Steps are Q28, so >> 13 gives a Q15 length, and the
        // Q56 product of doubled midpoint and step becomes Q15 with >> 41. For an image 512 wide a
        // straight step is 1048576 and adds 128 to the length; a diagonal one is 1482910 and adds
        // 181.
        const std::int64_t l = (direction & 1U) != 0 ? context.diagonalStep : context.step;
        context.sumX += mulWrap(context.x + nx, l) >> 41;
        context.sumY += mulWrap(context.y + ny, l) >> 41;
        context.length += l >> 13;
        context.x = nx;
        context.y = ny;
    }
};

struct SoftwarePolygonExtractor::Read {
    const SoftwarePolygonExtractor& extractor;
    TraceContext& context;
    std::uint8_t direction = 255;
    std::int32_t run = 0;
    void step(std::uint8_t d)
    {
        // The initial 255 matches none of the directions 0 to 7, so the first step opens a run,
        // and run = 0 then keeps an empty one from being emitted.
        if (d == direction) {
            ++run;
            return;
        }
        if (run > 0) {
            extractor.emitRun(context, direction, run);
        }
        direction = d;
        run = 1;
    }
    // A run is emitted only when the direction changes, so the last one is still held here once
    // trace() returns; without this call the outline would lack its end.
    void finish()
    {
        if (run > 0) {
            extractor.emitRun(context, direction, run);
        }
    }
};

void SoftwarePolygonExtractor::begin(image::Image& binarized, const RegionOfInterest& roi,
                                     std::int16_t maxError)
{
    if (binarized.channels() != 1) {
        throw Exception("Cannot compress color images.");
    }
    const std::int32_t imageWidth = binarized.width();
    const std::int32_t imageHeight = binarized.height();
    // The coordinate unit is half the image width and contours need an inner pixel.
    if (!binarized.hasData() || imageWidth < 3 || imageHeight < 3) {
        throw Exception("Cannot extract polygons from an image smaller than 3 x 3 pixels.");
    }

    m_maxError = maxError;
    m_inner = false;
    m_truncated = false;
    m_active = true;
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;

    std::int32_t x = roi.X;
    std::int32_t y = roi.Y;
    std::int32_t width = roi.Width;
    std::int32_t height = roi.Height;
    // The origin must leave at least two columns and two rows of the image; otherwise the whole
    // region is replaced, not just the bad value. A region that merely reaches too far is clipped
    // below: X = 600 and Width = 100 in an image 640 wide give a width of 40.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > imageWidth - 2 || y > imageHeight - 2) {
        x = 0;
        y = 0;
        width = imageWidth;
        height = imageHeight;
    }
    if (x + width > imageWidth) {
        width = imageWidth - x;
    }
    if (y + height > imageHeight) {
        height = imageHeight - y;
    }
    m_roiX = static_cast<std::int16_t>(x);
    m_roiY = static_cast<std::int16_t>(y);
    m_roiWidth = static_cast<std::int16_t>(width);
    m_roiHeight = static_cast<std::int16_t>(height);

    // Clear the region's outermost ring so that no contour touches the bit image's border and
    // the trace needs no bounds checks.
    std::uint8_t* data = binarized.data();
    std::memset(data + static_cast<std::size_t>(y) * imageWidth + x, 0,
                static_cast<std::size_t>(width));
    std::memset(data + static_cast<std::size_t>(y + height - 1) * imageWidth + x, 0,
                static_cast<std::size_t>(width));
    // A region one or two pixels wide or high is cleared completely and so yields no contour. The
    // addressing takes rows to be imageWidth bytes apart, without padding.
    for (std::int32_t row = y; row < y + height; ++row) {
        data[static_cast<std::size_t>(row) * imageWidth + x] = 0;
        data[static_cast<std::size_t>(row) * imageWidth + x + width - 1] = 0;
    }

    // Each row starts on a new word, and one empty row is added above and below, so that looking
    // at the neighbouring rows stays inside the buffer. A region of 100 x 50 takes 4 words per row
    // and 4 * 52 + 1 = 209 in all.
    const std::int32_t rowWords = (width + 31) / 32;
    const std::size_t words = static_cast<std::size_t>(rowWords) * (height + 2) + 1;
    // Buffers are kept while the region's size is unchanged. packImage() rewrites every word of
    // the region's rows but not the empty rows, which keep the zeros assigned here.
    if (m_bitsWidth != width || m_bitsHeight != height || m_bits.size() != words) {
        m_bitsWidth = static_cast<std::int16_t>(width);
        m_bitsHeight = static_cast<std::int16_t>(height);
        m_rowWords = rowWords;
        m_bits.assign(words, 0);
        m_visited.assign(words, 0);
    }
    packImage(data, imageWidth);
    std::memset(m_visited.data(), 0, words * sizeof(std::uint32_t));

    const std::int32_t stride = rowWords * 32;
    // Bit distances to the eight neighbours, clockwise from the right with y pointing down; dx and
    // dy in prepareContext() must keep this order. A region 100 wide has a stride of 128 and the
    // offsets 1, 129, 128, 127, -1, -129, -128, -127.
    m_offsets = {1, stride + 1, stride, stride - 1, -1, -stride - 1, -stride, -stride + 1};
    // Scanning starts behind the empty top row and ends before the empty bottom row.
    // findNextStart() comes last because it needs the packed bits, the cleared marks and these
    // limits.
    m_scan = stride;
    m_scanEnd = stride * (height + 1);
    findNextStart();
}

void SoftwarePolygonExtractor::end()
{
    // The bit buffers stay allocated, so the next begin() on a region of the same size can reuse
    // them.
    m_active = false;
}

bool SoftwarePolygonExtractor::hasMore() const
{
    return m_active && m_scan < m_scanEnd;
}

RegionOfInterest SoftwarePolygonExtractor::region() const
{
    // The region as begin() settled it, after the fallback to the whole image and the clipping.
    return RegionOfInterest{m_roiX, m_roiY, m_roiWidth, m_roiHeight};
}

void SoftwarePolygonExtractor::packImage(const std::uint8_t* data, std::int32_t stride)
{
    // Adding 0x7f to the low seven bits sets bit 7 unless they are all 0, and cannot carry into
    // the next byte since the sum is at most 0xfe. A byte of 0x80 has no low bits and is caught by
    // the later OR with v.
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7fULL;
    constexpr std::uint64_t High = 0x8080808080808080ULL;
    constexpr std::uint64_t Gather = 0x0102040810204080ULL;
#if defined(QUORVA_PACK_AVX2)
    const bool avx2 = util::cpuHasAvx2();
#endif
    for (std::int32_t row = 0; row < m_roiHeight; ++row) {
        const std::uint8_t* p = data + static_cast<std::size_t>(m_roiY + row) * stride + m_roiX;
        std::uint32_t* out = m_bits.data() + static_cast<std::size_t>(row + 1) * m_rowWords;
        std::int32_t x = 0;
#if defined(QUORVA_PACK_AVX2)
        // Leaves fewer than 32 pixels, so the SSE2 loop below then finds nothing to do. Both stop
        // at a multiple of 32, which lets the remainder start on a fresh word.
        if (avx2) {
            x = packWordsAvx2(p, m_roiWidth, out);
            out += x / 32;
        }
#endif
#if defined(__SSE2__)
        // 32 pixels per step: one output word.
        const __m128i zero = _mm_setzero_si128();
        for (; x + 32 <= m_roiWidth; x += 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + 16));
            const auto zeroA =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)));
            const auto zeroB =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)));
            *out++ = ~(zeroA | (zeroB << 16));
        }
#endif
        // The rest of the row fills the next words; the unused high bits of the last stay 0.
        std::uint64_t acc = 0;
        std::int32_t filled = 0;
        for (; x + 8 <= m_roiWidth; x += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + x, sizeof v);
            // Bit 7 of each byte set when the byte is non-zero, then the eight flags gathered
            // into one byte, pixel x in bit 0 (little-endian load).
            const std::uint64_t nonZero = (((v & Low7) + Low7) | v) & High;
            // The flag of byte k sits at bit 8k after the shift, and the multiplier's term 2^(56 -
            // 7k) moves it to bit 56 + k. Byte 3, for example, goes from bit 24 to bit 59 and ends
            // as bit 3. No two terms meet in one bit, so no carry disturbs the result.
            const std::uint64_t eight = ((nonZero >> 7) * Gather) >> 56;
            acc |= eight << filled;
            filled += 8;
            if (filled == 32) {
                *out++ = static_cast<std::uint32_t>(acc);
                acc = 0;
                filled = 0;
            }
        }
        // The last one to seven pixels are read singly, since an eight-byte load would run past
        // the region's row.
        for (; x < m_roiWidth; ++x) {
            acc |= static_cast<std::uint64_t>(p[x] != 0) << filled;
            if (++filled == 32) {
                *out++ = static_cast<std::uint32_t>(acc);
                acc = 0;
                filled = 0;
            }
        }
        // With a width divisible by 32 nothing is left and out already points behind the row, so
        // it must not be written.
        if (filled > 0) {
            *out = static_cast<std::uint32_t>(acc);
        }
    }
}

void SoftwarePolygonExtractor::findNextStart()
{
    if (!m_active || m_scan >= m_scanEnd) {
        return;
    }
    const std::uint32_t* bits = m_bits.data();
    const std::uint32_t* visited = m_visited.data();
    const std::int32_t rowWords = m_rowWords;
    const std::int32_t endWord = m_scanEnd >> 5;
    // Hides the pixels before m_scan in the first word only; later words are searched whole.
    std::uint32_t mask = ~0U << (m_scan & 31);
    for (std::int32_t word = m_scan >> 5; word < endWord; ++word, mask = ~0U) {
        const std::uint32_t open = bits[word] & ~visited[word] & mask;
        if (open == 0) {
            continue;
        }
        const std::uint32_t above = bits[word - rowWords];
        const std::uint32_t below = bits[word + rowWords];
        // A start has background above (outer contour) or, failing that, below (inner).
        const std::uint32_t starts = open & ~(above & below);
        if (starts != 0) {
            // The lowest set bit is the leftmost pixel, which keeps the starts in scan order
            // within a word. If the pixel above is set, the one below must be background, or the
            // pixel would not be in starts.
            const int bit = std::countr_zero(starts);
            m_scan = word * 32 + bit;
            m_inner = ((above >> bit) & 1U) != 0;
            return;
        }
    }
    m_scan = m_scanEnd;
}

template <typename Sink> void SoftwarePolygonExtractor::trace(Sink& sink)
{
    const std::int32_t start = m_scan;
    const std::uint32_t* bits = m_bits.data();
    std::uint32_t* visited = m_visited.data();
    const std::array<std::int32_t, 8> offsets = m_offsets;
    // The search begins just clockwise of the neighbour known to be background: that is above (6)
    // for an outer contour, so 7, and below (2) for an inner one, so 3.
    std::uint32_t search = m_inner ? 3U : 7U;
    std::int32_t pixel = start;
    std::int32_t firstMove = -1;
    // Every pixel is entered at most four times by one trace; the cap only guards the loop.
    const std::int64_t maxSteps = 4 * static_cast<std::int64_t>(m_bitsWidth) * m_bitsHeight + 8;
    for (std::int64_t steps = 0; steps < maxSteps; ++steps) {
        visited[static_cast<std::uint32_t>(pixel) >> 5] |= 1U << (pixel & 31);
        std::int32_t move = -1;
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::uint32_t d = (search + i) & 7U;
            const std::int32_t next = pixel + offsets[d];
            if (((bits[static_cast<std::uint32_t>(next) >> 5] >> (next & 31)) & 1U) != 0) {
                move = static_cast<std::int32_t>(d);
                break;
            }
        }
        // The sink has received no step in this case, so the measured length stays 0 and a read
        // polygon keeps its single start vertex.
        if (move < 0) {
            return; // isolated pixel
        }
        if (pixel == start) {
            // Back at the start with the first move repeated: the outline is closed. Entering
            // the start with another move continues around a part joined at the start pixel.
            if (firstMove < 0) {
                firstMove = move;
            } else if (move == firstMove) {
                return;
            }
        }
        // Comes after the closing test, so that the repeated first move is not passed on a second
        // time.
        sink.step(static_cast<std::uint8_t>(move));
        // Resumes two directions counterclockwise of the move, so that the trace keeps following
        // the same border: after a move to the right (0) the search starts upwards (6), after one
        // down-right (1) it starts up-right (7).
        search = static_cast<std::uint32_t>(move + 6) & 7U;
        pixel += offsets[static_cast<std::size_t>(move)];
    }
}

void SoftwarePolygonExtractor::prepareContext(TraceContext& context) const
{
    const std::int64_t halfWidth = m_imageWidth / 2;
    // One pixel in Q28, with half the image width as 1.0 on both axes, so pixels stay square. A
    // width of 512 gives 2^28 / 256 = 1048576.
    const std::int64_t a = (std::int64_t{1} << 28) / halfWidth;
    context.step = a;
    context.diagonalStep = (a * Sqrt2Q28) >> 28;
    context.dx = {a, a, 0, -a, -a, -a, 0, a};
    context.dy = {0, a, a, a, 0, -a, -a, -a};
}

std::int64_t SoftwarePolygonExtractor::startX() const
{
    const std::int64_t halfWidth = m_imageWidth / 2;
    // m_scan is a bit index into the packed region, so its remainder by the row length is the
    // column there. In an image 512 wide, image column 384 gives (384 - 256) * 16384 / 256 = 8192.
    const std::int64_t column = m_roiX + m_scan % (m_rowWords * 32);
    return (column - m_imageWidth / 2) * 16384 / halfWidth;
}

std::int64_t SoftwarePolygonExtractor::startY() const
{
    const std::int64_t halfWidth = m_imageWidth / 2;
    // The 1 taken off is the empty row above the region. The result is scaled by half the width,
    // not the height, to match startX().
    const std::int64_t row = m_roiY + m_scan / (m_rowWords * 32) - 1;
    return (row - m_imageHeight / 2) * 16384 / halfWidth;
}

inline void SoftwarePolygonExtractor::appendVertex(TraceContext& context)
{
    // Does not check the capacity; emitRun() leaves room for it.
    context.points[*context.count] =
        util::packPoint(util::truncInt16(context.x >> 14), util::truncInt16(context.y >> 14));
    ++*context.count;
}

inline void SoftwarePolygonExtractor::emitRun(TraceContext& context, std::uint8_t direction,
                                              std::int32_t length) const
{
    // Keeps one slot free for the closing vertex that readPolygon() appends after the trace. Once
    // this limit is hit count no longer grows, so all later runs of the contour are dropped too.
    if (*context.count >= context.capacity - 1) {
        context.truncated = true;
        return;
    }
    const auto n = static_cast<std::uint16_t>(length);
    // A first run only moves the position to its end and waits; whether a vertex belongs there
    // depends on the run that follows.
    if (!context.pending) {
        context.lastDirection = direction;
        context.lastRunLength = n;
        context.x += length * context.dx[direction];
        context.y += length * context.dy[direction];
        context.pending = true;
        return;
    }
    const std::uint16_t m = context.lastRunLength;
    int turn = direction > context.lastDirection ? direction - context.lastDirection
                                                 : context.lastDirection - direction;
    // Directions wrap around, so 7 and 0 differ by 1 and not by 7.
    if (turn > 4) {
        turn = 8 - turn;
    }
    // Turns above 45 degrees make a corner whatever the lengths. At 45 degrees runs of 2 and 3 are
    // merged while 2 and 4, or 3 and 3, make a corner; a run of one pixel is merged however long
    // the other is, which smooths the steps of a slanted line.
    const bool corner = turn > 1 || (m > 2 && n > 2) || (m > 1 && n > 3) || (m > 3 && n > 1);
    if (corner) {
        // The position still lies at the end of the waiting run, so the vertex is placed there
        // before the new run moves it on and becomes the waiting one.
        appendVertex(context);
        context.lastDirection = direction;
        context.lastRunLength = n;
        context.x += length * context.dx[direction];
        context.y += length * context.dy[direction];
    } else {
        // A turn of at most 45 degrees between two short runs: one vertex after both.
        context.x += length * context.dx[direction];
        context.y += length * context.dy[direction];
        appendVertex(context);
        context.pending = false;
    }
}

bool SoftwarePolygonExtractor::readPolygon(PackedPoint* points, std::int32_t& count,
                                           std::int32_t capacity)
{
    if (!hasMore() || capacity <= 0) {
        return false;
    }
    TraceContext context;
    prepareContext(context);
    context.points = points;
    context.count = &count;
    context.capacity = capacity;

    const std::int16_t x = util::truncInt16(startX());
    const std::int16_t y = util::truncInt16(startY());
    points[0] = util::packPoint(x, y);
    count = 1;
    // Starts from the rounded first vertex, not the exact pixel position, so that the moves of a
    // completed trace, which cancel out, lead back to exactly points[0].
    context.x = std::int64_t{x} * 16384;
    context.y = std::int64_t{y} * 16384;

    Read sink{*this, context};
    trace(sink);
    sink.finish();
    // Adds the end of the last run, which closes a completed outline. A count of 1 means an
    // isolated pixel or too little capacity, and the start vertex stands alone.
    if (count > 1) {
        appendVertex(context);
    }
    count = simplify(points, 0, count, m_maxError);
    m_truncated = context.truncated;
    findNextStart();
    return true;
}

bool SoftwarePolygonExtractor::nextContourPosition(PackedPoint* position, std::int32_t* length)
{
    if (!hasMore()) {
        return false;
    }
    TraceContext context;
    prepareContext(context);
    context.x = startX() * 16384;
    context.y = startY() * 16384;
    Measure sink{context};
    trace(sink);

    std::int64_t cx;
    std::int64_t cy;
    // An isolated pixel has no length to divide by, so its own position is used. Shifting the Q28
    // position by 13 gives Q15, like the other branch, for the common >> 1 below.
    if (context.length != 0) {
        cx = mulWrap(context.sumX, 32768) / (2 * context.length);
        cy = mulWrap(context.sumY, 32768) / (2 * context.length);
    } else {
        cx = context.x >> 13;
        cy = context.y >> 13;
    }
    if (position != nullptr) {
        *position = util::packPoint(util::truncInt16(cx >> 1), util::truncInt16(cy >> 1));
    }
    if (length != nullptr) {
        *length = util::truncInt32(context.length);
    }
    findNextStart();
    return true;
}

bool SoftwarePolygonExtractor::skip()
{
    if (!hasMore()) {
        return false;
    }
    Skip sink;
    // The trace is needed even without output: unmarked, the contour's start pixel would be found
    // again by findNextStart().
    trace(sink);
    findNextStart();
    return true;
}

std::int32_t SoftwarePolygonExtractor::simplify(PackedPoint* points, std::int32_t start,
                                                std::int32_t count, std::int16_t maxError)
{
    // Half of maxError, compared with a squared distance in Q14 units: 50 gives 25, which drops a
    // vertex exactly 5 units from its chord and keeps one further away.
    const std::int64_t threshold = std::int64_t{maxError} * 8192 / 16384;
    // The last segment is thinned again until nothing changes; that repetition is a loop here.
    for (;;) {
        // Returns the index behind the last kept vertex. The first and last vertices are kept, so
        // a closed outline stays closed.
        if (count <= 2) {
            return start + count;
        }
        std::int32_t read = start + 1;
        std::int32_t write = start + 1;
        std::int32_t segment = start;
        while (read < start + count - 1) {
            // write never passes read, so the test still sees the original neighbours. A
            // significant vertex ends a segment, which is thinned by itself at once; the next
            // segment starts at that same vertex.
            if (isSignificant(points, read, threshold)) {
                points[write] = points[read];
                const std::int32_t end = simplify(points, segment, write + 1 - segment, maxError);
                ++read;
                segment = end - 1;
                write = end;
            } else {
                // Drops the vertex and keeps its successor untested, so one pass never removes two
                // neighbours in a row; the successor gets its turn when the segment is thinned
                // again.
                points[write] = points[read + 1];
                read += 2;
                ++write;
            }
        }
        // The last vertex is missing only if the pass did not already copy it as the successor of
        // a dropped one.
        if (read < start + count) {
            points[write] = points[start + count - 1];
            ++write;
        }
        // Each pass drops a vertex or moves segment forward, so count shrinks and the loop ends.
        // Five vertices on a line go from 5 to 3 to 2.
        count = write - segment;
        start = segment;
    }
}

} // namespace quorva::analysis::extraction::chaincode
