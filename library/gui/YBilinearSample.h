#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// BlendSamplePixels on four pixel pairs at once, one weight per 32-bit lane, exactly its bytes:
// the mix fits 16 bits, and weights 0 and 255 select the first and the second pixel.
inline __m128i BlendSamplePixelsFour(__m128i first, __m128i second, __m128i weight) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight16 = _mm_packs_epi32(weight, weight);      // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i pairs = _mm_unpacklo_epi16(weight16, weight16); // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i weightLow = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i weightHigh = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i full = _mm_set1_epi16(255);
    auto mix = [&](__m128i a, __m128i b, __m128i w)
    { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(full, w)), _mm_mullo_epi16(b, w)), 8); };
    const __m128i low = mix(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero), weightLow);
    const __m128i high = mix(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero), weightHigh);
    const __m128i mixed = _mm_packus_epi16(low, high);
    const __m128i none = _mm_cmpeq_epi32(weight, zero);
    const __m128i whole = _mm_cmpeq_epi32(weight, _mm_set1_epi32(255));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(none, first), _mm_and_si128(whole, second)),
                        _mm_andnot_si128(_mm_or_si128(none, whole), mixed));
}
#endif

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
