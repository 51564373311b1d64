#pragma once

#include "gui/YBilinearSample.h"
#include "gui/raster/YBlendOps.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Row bodies of the AlphaBlend mode, the one most painted: four pixels at a time with SSE2 (part
// of every x86-64 processor), the rest pixel by pixel through the mode's functor. The vector body
// computes exactly the functor's bytes: the mix (t x (255 - m) + s x m) >> 8 fits 16 bits, and the
// shortcuts at m = 0 and m = 255 are selected per pixel; the target's alpha byte is kept.
namespace corvale::blend
{

#if defined(__SSE2__)
namespace rows
{

// Mixes four source pixels into four target pixels with the four weights of m (one per 32-bit
// lane, 0 to 255): the sampler's four-pixel blend with the target's alpha bytes kept.
inline __m128i AlphaBlendFour(__m128i target, __m128i source, __m128i m) noexcept
{
    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alphaMask, BlendSamplePixelsFour(target, source, m)),
                        _mm_and_si128(alphaMask, target));
}

// ((alpha of each source pixel + 1) x weight) >> 8 in each lane.
inline __m128i ImageWeightsFour(__m128i source, __m128i weight) noexcept
{
    const __m128i alphaPlusOne = _mm_add_epi32(_mm_srli_epi32(source, 24), _mm_set1_epi32(1));
    return _mm_srli_epi32(_mm_mullo_epi16(alphaPlusOne, weight), 8);
}

inline __m128i Load(const uint32_t* p) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint32_t* p, __m128i value) noexcept
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

} // namespace rows
#endif

// count target pixels mixed toward one colour with one weight m.
inline void AlphaBlendRowSolid(uint32_t* target, int32_t count, uint32_t color, uint32_t m) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i source = _mm_set1_epi32(int32_t(color));
    const __m128i weight = _mm_set1_epi32(int32_t(m));
    for (; i + 4 <= count; i += 4)
        rows::Store(target + i, rows::AlphaBlendFour(rows::Load(target + i), source, weight));
#endif
    for (; i < count; ++i)
        AlphaBlend::Blend(target[i], color, m);
}

// count source pixels blended into the target with the global alpha (image form), left to right,
// each source pixel read just before its target pixel is written. A source one to three pixels
// behind the target in the same memory (a bitmap blitted onto itself a little to the right) would
// have a group of four read pixels of its own group before they are written, so that row goes
// pixel by pixel.
inline void AlphaBlendRowImage(uint32_t* target, const uint32_t* source, int32_t count,
                               uint32_t globalAlpha) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    const uintptr_t behind = reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(source);
    const __m128i weight = _mm_set1_epi32(int32_t(globalAlpha));
    if (behind == 0 || behind >= 4 * sizeof(uint32_t))
        for (; i + 4 <= count; i += 4)
        {
            const __m128i s = rows::Load(source + i);
            rows::Store(target + i,
                        rows::AlphaBlendFour(rows::Load(target + i), s, rows::ImageWeightsFour(s, weight)));
        }
#endif
    for (; i < count; ++i)
    {
        const uint32_t p = source[i];
        AlphaBlend::Blend(target[i], p, Weight(p >> 24, globalAlpha));
    }
}

// count target pixels mixed toward one colour through coverage bytes (colour form).
inline void AlphaBlendRowMask(uint32_t* target, const uint8_t* coverage, int32_t count,
                              uint32_t color) noexcept
{
    const uint32_t alpha = color >> 24;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i source = _mm_set1_epi32(int32_t(color));
    const __m128i alphaPlusOne = _mm_set1_epi32(int32_t(alpha + 1));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
    {
        int32_t bytes;
        __builtin_memcpy(&bytes, coverage + i, 4);
        const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        const __m128i m = _mm_srli_epi32(_mm_mullo_epi16(alphaPlusOne, c), 8);
        rows::Store(target + i, rows::AlphaBlendFour(rows::Load(target + i), source, m));
    }
#endif
    for (; i < count; ++i)
        AlphaBlend::Blend(target[i], color, Weight(alpha, coverage[i]));
}

// A run of count target pixels blended with one colour at one weight m, in the mode of the
// instance: the inner loop of the filled shapes, whose geometry is compiled once and reaches its
// runs through the mode's row function chosen once per call.
using BlendRowFunction = void (*)(uint32_t* target, int32_t count, uint32_t color, uint32_t m) noexcept;

template <typename Mode> void BlendRowSolid(uint32_t* target, int32_t count, uint32_t color, uint32_t m) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        Mode::Blend(target[i], color, m);
}

template <> inline void BlendRowSolid<AlphaBlend>(uint32_t* target, int32_t count, uint32_t color,
                                                  uint32_t m) noexcept
{
    AlphaBlendRowSolid(target, count, color, m);
}

// count target pixels each blended with its own colour at its own weight, in the mode of the
// instance: the inner loop of the fills that colour across, one colour and weight per column.
using BlendColorsRowFunction = void (*)(uint32_t* target, const uint32_t* colors, const uint32_t* weights,
                                        int32_t count) noexcept;

template <typename Mode>
void BlendColorsRow(uint32_t* target, const uint32_t* colors, const uint32_t* weights, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        Mode::Blend(target[i], colors[i], weights[i]);
}

template <> inline void BlendColorsRow<AlphaBlend>(uint32_t* target, const uint32_t* colors, const uint32_t* weights,
                                                   int32_t count) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        rows::Store(target + i, rows::AlphaBlendFour(rows::Load(target + i), rows::Load(colors + i),
                                                     rows::Load(weights + i)));
#endif
    for (; i < count; ++i)
        AlphaBlend::Blend(target[i], colors[i], weights[i]);
}

// count source pixels (samples) blended into count target pixels in the image form of the mode,
// each with its own weight ((sample alpha + 1) x globalAlpha) >> 8: the inner loop of the scaled,
// rotated and arc blits, whose geometry is compiled once.
using BlendImageRowFunction = void (*)(uint32_t* target, const uint32_t* source, int32_t count,
                                       uint32_t globalAlpha) noexcept;

template <typename Mode>
void BlendImageRow(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        Mode::Blend(target[i], p, Weight(p >> 24, globalAlpha));
    }
}

template <> inline void BlendImageRow<AlphaBlend>(uint32_t* target, const uint32_t* source, int32_t count,
                                                  uint32_t globalAlpha) noexcept
{
    AlphaBlendRowImage(target, source, count, globalAlpha);
}

} // namespace corvale::blend
