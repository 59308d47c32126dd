#pragma once

#include <cstdint>
#include <memory>

// Minimum, maximum and copy of 8-bit single-channel image planes, and a scratch plane to copy
// into. Every operation walks a region of interest of `size` pixels whose rows lie `step` bytes
// apart; a negative or zero size, a row step shorter than the width or a null pointer is refused
// with a status and touches nothing.
namespace ipp {

struct Size {
    int width = 0;
    int height = 0;
};

enum class Status {
    NoError = 0,
    NullPointer,
    BadSize,
    BadStep,
};

// The smallest and largest byte of the region. O(width x height).
Status minMax8u(const std::uint8_t* source, int sourceStep, Size size, std::uint8_t& minimum,
                std::uint8_t& maximum);

// Copies the region row by row into target. O(width x height).
Status copy8u(const std::uint8_t* source, int sourceStep, std::uint8_t* target, int targetStep,
              Size size);

// A scratch plane of its own: width x height bytes with rows `step()` bytes apart, freed with the
// object. An empty or negative size gives a plane without pixels.
class Plane8u {
public:
    Plane8u(int width, int height);

    std::uint8_t* data() { return m_pixels.get(); }
    const std::uint8_t* data() const { return m_pixels.get(); }
    int step() const { return m_step; }
    Size size() const { return m_size; }

private:
    Size m_size;
    int m_step = 0;
    std::unique_ptr<std::uint8_t[]> m_pixels;
};

} // namespace ipp
