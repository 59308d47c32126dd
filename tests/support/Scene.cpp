/*
 * Turns the added shapes into pixel coverage by testing a fine grid of sample points, then into a
 * grey or binarized image. Both image methods run the whole drawing again through coverage(),
 * which restarts the noise from the stored seed, so they see the same noisy edges. The conversion
 * methods translate between pixel positions and fixed-point units based on half the image width.
 */
#include "tests/support/Scene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace quorva::test {

Scene::Scene(std::int16_t width, std::int16_t height) : m_width(width), m_height(height) {}

Scene& Scene::add(const Shape& shape)
{
    m_shapes.push_back(shape);
    return *this;
}

Scene& Scene::setSupersampling(int factor)
{
    // A factor below 1 becomes 1, since coverage() divides by it.
    m_samples = std::max(1, factor);
    return *this;
}

Scene& Scene::setEdgeNoise(double amplitude, std::uint32_t seed)
{
    m_noise = amplitude;
    m_seed = seed;
    return *this;
}

std::vector<double> Scene::coverage() const
{
    const int s = m_samples;
    const int w = m_width;
    const int h = m_height;
    std::vector<int> counts(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * s);
    std::vector<double> crossings;

    struct Bounds {
        double minX, minY, maxX, maxY;
    };
    std::vector<Bounds> bounds;
    for (const Shape& shape : m_shapes) {
        Bounds b{};
        shape.bounds(b.minX, b.minY, b.maxX, b.maxY);
        bounds.push_back(b);
    }

    for (int sy = 0; sy < h * s; ++sy) {
        const double y = (sy + 0.5) / s;
        bool any = false;
        // The row holds only 0 or 1 per sample, so overlapping shapes count once.
        std::fill(row.begin(), row.end(), 0);
        for (std::size_t k = 0; k < m_shapes.size(); ++k) {
            if (y < bounds[k].minY || y > bounds[k].maxY) {
                continue;
            }
            crossings.clear();
            for (const Ring& ring : m_shapes[k].rings()) {
                for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    const Vec2& a = ring[i];
                    const Vec2& b = ring[j];
                    // Counting an end exactly on the line as not below it makes a vertex there
                    // count consistently and the crossings of a closed ring even in number. It
                    // also rules out horizontal edges, so the division below is never by zero.
                    if ((a.y > y) != (b.y > y)) {
                        crossings.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
                    }
                }
            }
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings of all rings of a shape are taken in pairs, inside from the first
            // to the second, which leaves holes empty.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Samples at (sx + 0.5) / s inside [x0, x1).
                const double x0 = crossings[i] * s - 0.5;
                const double x1 = crossings[i + 1] * s - 0.5;
                // With s = 4, crossings at 1.0 and 2.0 give x0 = 3.5 and x1 = 7.5, so samples 4 to
                // 7 are set, exactly those of pixel 1.
                int first = static_cast<int>(std::ceil(x0));
                int last = static_cast<int>(std::ceil(x1)) - 1;
                first = std::max(first, 0);
                last = std::min(last, w * s - 1);
                for (int sx = first; sx <= last; ++sx) {
                    row[static_cast<std::size_t>(sx)] = 1;
                    any = true;
                }
            }
        }
        if (!any) {
            continue;
        }
        int* line = counts.data() + static_cast<std::size_t>(sy / s) * w;
        for (int sx = 0; sx < w * s; ++sx) {
            line[sx / s] += row[static_cast<std::size_t>(sx)];
        }
    }

    const double full = static_cast<double>(s) * s;
    std::vector<double> out(counts.size());
    std::mt19937 random(m_seed);
    std::uniform_real_distribution<double> noise(-m_noise, m_noise);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        double c = counts[i] / full;
        // Empty and full pixels take no noise and draw no random number. With 4 samples per axis,
        // noise of 0.45 can lift a coverage of 1/16 to 0.51, over the binarization threshold.
        if (m_noise > 0.0 && counts[i] > 0 && counts[i] < s * s) {
            c += noise(random);
        }
        out[i] = std::clamp(c, 0.0, 1.0);
    }
    return out;
}

image::Image Scene::grey() const
{
    image::Image image(m_width, m_height, 1, image::Image::FormatGrey,
                       image::Image::ColourSpaceGrey, image::Image::Init::Cleared);
    const std::vector<double> c = coverage();
    for (std::size_t i = 0; i < c.size(); ++i) {
        image.data()[i] = static_cast<std::uint8_t>(std::lround(c[i] * 255.0));
    }
    return image;
}

image::Image Scene::binarized() const
{
    image::Image image(m_width, m_height, 1, image::Image::FormatGrey,
                       image::Image::ColourSpaceGrey, image::Image::Init::Cleared);
    const std::vector<double> c = coverage();
    for (std::size_t i = 0; i < c.size(); ++i) {
        image.data()[i] = c[i] >= 0.5 ? 255 : 0;
    }
    return image;
}

double Scene::toQ14X(double x) const
{
    const double half = m_width / 2;
    // At width 640, x = 480.5 gives 160 / 320 * 16384 = 8192. The halves are integer divisions, so
    // an odd width rounds down.
    return (x - 0.5 - m_width / 2) / half * 16384.0;
}

double Scene::toQ14Y(double y) const
{
    // Half the width, not the height, scales y too, so a unit is equally long on both axes.
    const double half = m_width / 2;
    return (y - 0.5 - m_height / 2) / half * 16384.0;
}

double Scene::lengthToQ15(double pixels) const
{
    return pixels / (m_width / 2) * 32768.0;
}

Vec2 Scene::fromQ14(double x, double y) const
{
    const double half = m_width / 2;
    // Undoes toQ14X and toQ14Y: at width 640, 8192 leads back to x = 480.5.
    return Vec2{x / 16384.0 * half + m_width / 2 + 0.5, y / 16384.0 * half + m_height / 2 + 0.5};
}

void writePgm(const image::Image& image, const std::string& path)
{
    if (image.channels() != 1) {
        throw std::runtime_error("writePgm takes one-channel images");
    }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width() << ' ' << image.height() << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.data()), image.sizeInBytes());
    // A file that could not be opened is caught here as well, because the stream stays in its
    // failed state.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace quorva::test
