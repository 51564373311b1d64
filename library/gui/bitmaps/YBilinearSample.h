#pragma once

#include <cmath>
#include <cstdint>

// The bilinear sampler's arithmetic, inline for the loops that sample pixel by pixel (the rotated
// blit) as well as for YBitmap::SampleBilinear itself.
namespace corvale
{

// Two pixels blended on all four bytes by an 8-bit weight: the second at 255, the first at 0,
// otherwise (second x w + first x (255 - w)) >> 8 per byte, two bytes per 32-bit lane pair (each
// lane's sum stays below 65536, so the lanes never carry into each other).
inline uint32_t BlendSamplePixels(uint32_t first, uint32_t second, uint32_t weight) noexcept
{
    if (weight == 255)
        return second;
    if (weight == 0)
        return first;
    const uint32_t inverse = 255 - weight;
    const uint32_t blueRed = (((first & 0x00FF00FFu) * inverse + (second & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha =
        ((((first >> 8) & 0x00FF00FFu) * inverse + ((second >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    return blueRed | (greenAlpha << 8);
}

// A fraction 0 to 1 as the 8-bit weight of the second pixel, rounded to nearest (halves to even).
// Adding and taking off 2^23 leaves the float rounded to a whole number in the default rounding
// mode, as nearbyint does, without a library call (valid for 0 <= 255 x fraction < 2^22).
inline uint8_t SampleRoundWeight(float fraction) noexcept
{
    constexpr float kRounder = 8388608.0f;
    const float scaled = 255.0f * fraction;
    if (!(scaled >= 0.0f && scaled < 4194304.0f))
        return uint8_t(int32_t(std::nearbyint(scaled)));
    const float shifted = scaled + kRounder;
    return uint8_t(int32_t(shifted - kRounder));
}

// The bilinear sample of a 32-bit image at (x, y), 0 <= x <= width - 1 and 0 <= y <= height - 1:
// the cell is pulled in from the last column and row, so those positions return them exactly.
inline uint32_t BilinearSampleAt(const uint32_t* pixels, int32_t width, int32_t height, float x, float y) noexcept
{
    int32_t ix = int32_t(x);
    int32_t iy = int32_t(y);
    ix = ix < 0 ? 0 : ix;
    iy = iy < 0 ? 0 : iy;
    if (width >= 2 && ix > width - 2)
        ix = width - 2;
    if (height >= 2 && iy > height - 2)
        iy = height - 2;
    const uint32_t wx = SampleRoundWeight(x - float(ix));
    const uint32_t wy = SampleRoundWeight(y - float(iy));
    const uint32_t* row = pixels + int64_t(iy) * width + ix;
    const uint32_t a = row[0];
    const uint32_t upper = width >= 2 ? BlendSamplePixels(a, row[1], wx) : a;
    uint32_t lower = a;
    if (height >= 2)
    {
        const uint32_t* next = row + width;
        lower = width >= 2 ? BlendSamplePixels(next[0], next[1], wx) : next[0];
    }
    return BlendSamplePixels(upper, lower, wy);
}

} // namespace corvale
