#pragma once

#include "gui/YBitmap.h"
#include "gui/raster/YBlendOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvale::test
{

constexpr uint32_t RasterPixel(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha) noexcept
{
    return blue | (green << 8) | (red << 16) | (alpha << 24);
}

// A target whose pixels differ in every channel, with a fully transparent pixel every seventh one
// (Overlay and Average treat those apart) and opaque and translucent ones between.
inline void FillRasterPattern(YBitmap& bitmap, uint32_t seed = 0)
{
    uint32_t* pixels = bitmap.GetPixels();
    const int32_t count = bitmap.GetWidth() * bitmap.GetHeight();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t k = uint32_t(i) * 37u + seed * 101u;
        const uint32_t alpha = (i % 7 == 3) ? 0 : ((i % 3 == 0) ? 255 : (k * 13u) & 0xFFu);
        pixels[i] = RasterPixel((k * 7u) & 0xFFu, (k * 11u + 40u) & 0xFFu, (k * 5u + 90u) & 0xFFu, alpha);
    }
}

// One pixel a worker is expected to change: its source (colour or image pixel) and its effective
// weight m.
struct RasterVisit
{
    int32_t x = 0;
    int32_t y = 0;
    uint32_t source = 0;
    uint32_t m = 0;
};

// Applies the visits in order to the expected bitmap with the core's pixel operation of the mode.
inline void ApplyRasterVisits(YBitmap& expected, const std::vector<RasterVisit>& visits, int32_t mode)
{
    blend::WithMode(mode,
                    [&]<typename Mode>()
                    {
                        for (const RasterVisit& visit : visits)
                            Mode::Blend(expected.GetPixels()[visit.x + visit.y * expected.GetWidth()],
                                        visit.source, visit.m);
                    });
}

inline void ExpectSameRaster(const YBitmap& actual, const YBitmap& expected, const char* what, int32_t mode)
{
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
    const int32_t count = actual.GetWidth() * actual.GetHeight();
    for (int32_t i = 0; i < count; ++i)
        if (actual.GetPixels()[i] != expected.GetPixels()[i])
        {
            ADD_FAILURE() << what << " mode " << kBlendModeNames[mode] << ": pixel (" << i % actual.GetWidth()
                          << ", " << i / actual.GetWidth() << ") is " << std::hex << actual.GetPixels()[i]
                          << ", expected " << expected.GetPixels()[i];
            return;
        }
}

// Every pixel outside the clip rectangle as it was before.
inline void ExpectUnchangedOutsideClip(const YBitmap& actual, const YBitmap& before, const YRect& clip)
{
    const int32_t width = actual.GetWidth();
    for (int32_t y = 0; y < actual.GetHeight(); ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
            {
                ASSERT_EQ(actual.GetPixels()[x + y * width], before.GetPixels()[x + y * width]) << x << ", " << y;
            }
}

} // namespace corvale::test
