/*
 * Checks blend modes 1 to 26 byte for byte, along with the row functions for AlphaBlend and the
 * lookup of mode names. BlendOpsThroughEveryRoad blends one target pixel with one source colour by
 * five different calls, and the table tests compare the five results with fixed values and with
 * each other. The row tests take the functor, applied pixel by pixel from the left, as the
 * reference for the row functions. Throughout, m is the blend weight from 0 to 255, and the
 * functors take it as an argument of its own instead of reading it from the source's alpha.
 */
#include "gui/YRasterTestSupport.h"
#include "gui/raster/YBlendPixel.h"
#include "gui/raster/YBlendRows.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace corvale
{
namespace
{

using test::RasterPixel;

// One mode's results for the shared target and source. In row 1 the half value fits (target * 127
// + source * 128) >> 8, for blue (40 * 127 + 200 * 128) >> 8 = 119, while weight 255 gives the
// source's 200 exactly and not the 199 that the same shift would leave.
struct BlendOpsWorkedRow
{
    // Also the index into kBlendModeNames, so it has to stay within that table.
    int32_t mode;
    uint32_t full;
    uint32_t half;
};

// Target (40, 120, 200, 255) under the source (200, 100, 30) at m = 255 and m = 128.
const BlendOpsWorkedRow kBlendOpsWorked[] = {
    {1, RasterPixel(200, 100, 30, 255), RasterPixel(119, 109, 114, 255)},
    {2, RasterPixel(64, 94, 157, 255), RasterPixel(51, 106, 177, 255)},
    {3, RasterPixel(32, 47, 23, 255), RasterPixel(35, 83, 110, 255)},
    {4, RasterPixel(209, 173, 206, 255), RasterPixel(124, 146, 202, 255)},
    {5, RasterPixel(59, 105, 165, 255), RasterPixel(49, 112, 181, 255)},
    {6, RasterPixel(180, 113, 62, 255), RasterPixel(109, 116, 130, 255)},
    {7, RasterPixel(200, 105, 40, 255), RasterPixel(119, 112, 119, 255)},
    {8, RasterPixel(200, 100, 30, 255), RasterPixel(119, 109, 114, 255)},
    {9, RasterPixel(200, 120, 65, 255), RasterPixel(119, 119, 131, 255)},
    {10, RasterPixel(30, 114, 200, 255), RasterPixel(34, 116, 199, 255)},
    {11, RasterPixel(40, 119, 200, 255), RasterPixel(39, 119, 199, 255)},
    {12, RasterPixel(200, 100, 30, 255), RasterPixel(200, 100, 30, 128)},
    {13, RasterPixel(200, 100, 30, 255), RasterPixel(119, 109, 114, 255)},
    {14, RasterPixel(215, 135, 55, 255), RasterPixel(127, 127, 126, 255)},
    {15, RasterPixel(240, 220, 230, 255), RasterPixel(140, 170, 215, 255)},
    {16, RasterPixel(0, 20, 170, 255), RasterPixel(0, 70, 185, 255)},
    {17, RasterPixel(120, 110, 115, 255), RasterPixel(79, 114, 156, 255)},
    {18, RasterPixel(40, 100, 30, 255), RasterPixel(39, 109, 114, 255)},
    {19, RasterPixel(200, 120, 200, 255), RasterPixel(119, 119, 199, 255)},
    {20, RasterPixel(51, 153, 255, 255), RasterPixel(51, 153, 255, 255)},
    {21, RasterPixel(29, 87, 145, 255), RasterPixel(34, 103, 172, 255)},
    {22, RasterPixel(160, 0, 0, 255), RasterPixel(99, 59, 99, 255)},
    {23, RasterPixel(0, 52, 255, 255), RasterPixel(19, 85, 226, 255)},
    {24, RasterPixel(59, 125, 135, 255), RasterPixel(49, 122, 166, 255)},
    {25, RasterPixel(185, 197, 226, 255), RasterPixel(65, 149, 212, 255)},
    {26, RasterPixel(0, 0, 0, 255), RasterPixel(13, 60, 156, 255)},
};

constexpr uint32_t kBlendOpsTarget = RasterPixel(40, 120, 200, 255);
// Alpha is 0 because the weight is passed separately; the calls that do read an alpha get one put
// in by BlendOpsThroughEveryRoad.
constexpr uint32_t kBlendOpsSource = RasterPixel(200, 100, 30, 0);

// The pixel the mode makes of one target pixel by each road: the core functor, the colour-form
// and image-form pixel operations, and the drawer's FillRectangle (weight = colour alpha) and BitBlt
// (weight = global alpha).
struct BlendOpsRoads
{
    // Results in the target's pixel format. For an opaque source and the same m they agree, apart
    // from Copy through BitBlt and an opaque AlphaBlend fill.
    uint32_t core, colour, image, fill, blit;
};

// Runs each call on a fresh copy of target and ignores the alpha byte of source. m must not exceed
// 255, since it is shifted into an alpha byte and cast to uint8_t.
BlendOpsRoads BlendOpsThroughEveryRoad(int32_t mode, uint32_t target, uint32_t source, uint32_t m)
{
    // Zeroed so that a mode without a case in the switch below leaves colour and image at 0 rather
    // than indeterminate.
    BlendOpsRoads out{};
    out.core = target;
    // WithMode turns the run-time number into a functor type and calls the lambda with it; Blend
    // changes its first argument in place.
    blend::WithMode(mode, [&]<typename Mode>() { Mode::Blend(out.core, source, m); });

    YBitmap pixel(1, 1);
    pixel.GetPixels()[0] = target;
    // With the source alpha at 255, the coverage or global alpha alone decides the weight, which
    // makes these calls comparable with the functor given m.
    const uint32_t opaque = (source & 0x00FFFFFFu) | 0xFF000000u;
    // The weight sits in the top byte: m = 128 gives 0x80FFFFFF.
    const uint32_t globalAlpha = (m << 24) | 0x00FFFFFFu;
    // Passed by pointer below, so a separate variable keeps opaque unchanged for the BitBlt image.
    uint32_t copy = opaque;
    switch (mode)
    {
// The pixel operations are separate functions named after their mode, so a run-time mode can reach
// them only through a switch. CORVALE_BLEND_MODES expands this macro once per mode into a case
// that pastes the name onto both prefixes. The target is written back before each call because the
// operations blend in place.
#define BLEND_OPS_ROAD(value, name)                                                                          \
    case value:                                                                                              \
        pixel.GetPixels()[0] = target;                                                                       \
        BlendPixel_##name(opaque, pixel, 0, 0, m);                                                           \
        out.colour = pixel.GetPixels()[0];                                                                   \
        pixel.GetPixels()[0] = target;                                                                       \
        BlendImagePixel_##name(globalAlpha, pixel, 0, 0, &copy);                                             \
        out.image = pixel.GetPixels()[0];                                                                    \
        break;
        CORVALE_BLEND_MODES(BLEND_OPS_ROAD)
#undef BLEND_OPS_ROAD
    default:
        break;
    }

    // The drawer works on the same one-pixel bitmap, so the target has to be restored before the
    // fill and again before the blit.
    YDrawerToYBitmap drawer(&pixel);
    pixel.GetPixels()[0] = target;
    // A fill has no weight parameter; m travels as the alpha of the colour.
    drawer.FillRectangle(YRect{0, 0, 0, 0}, (source & 0x00FFFFFFu) | (m << 24), mode);
    out.fill = pixel.GetPixels()[0];
    YBitmap image(1, 1);
    image.GetPixels()[0] = opaque;
    pixel.GetPixels()[0] = target;
    // The image pixel is opaque, so the global alpha is the whole weight.
    drawer.BitBlt(YRect{0, 0, 0, 0}, image, YPoint{0, 0}, uint8_t(m), mode);
    out.blit = pixel.GetPixels()[0];
    return out;
}

// The core functor is checked against the table first; the other calls are then compared with the
// functor, so a failure shows whether the formula or one of its callers differs.
TEST(YBlendOpsTest, WorkedTableInBothFormsAndThroughTheOperations)
{
    for (const BlendOpsWorkedRow& row : kBlendOpsWorked)
    {
        SCOPED_TRACE(kBlendModeNames[row.mode]);
        const BlendOpsRoads full = BlendOpsThroughEveryRoad(row.mode, kBlendOpsTarget, kBlendOpsSource, 255);
        const BlendOpsRoads half = BlendOpsThroughEveryRoad(row.mode, kBlendOpsTarget, kBlendOpsSource, 128);
        EXPECT_EQ(full.core, row.full);
        EXPECT_EQ(half.core, row.half);
        for (const BlendOpsRoads* roads : {&full, &half})
        {
            EXPECT_EQ(roads->colour, roads->core);
            EXPECT_EQ(roads->image, roads->core);
            // This holds for the opaque AlphaBlend fill too, which writes alpha 255, because the
            // target's alpha is 255 already.
            EXPECT_EQ(roads->fill, roads->core);
        }
        EXPECT_EQ(full.blit, full.core);
        // The Copy blit copies the source pixel whatever the global alpha.
        EXPECT_EQ(half.blit, row.mode == kBlendCopy ? RasterPixel(200, 100, 30, 255) : half.core);
    }
}

// Modes differ in how they treat a target with alpha 0: some drop its colour and start from the
// source, while AlphaBlend mixes with it all the same.
TEST(YBlendOpsTest, TransparentTargetsAndWeightZero)
{
    const uint32_t clear = RasterPixel(40, 120, 200, 0);
    for (int32_t mode : {int32_t(kBlendCopy), int32_t(kBlendOverlay), int32_t(kBlendAverage)})
    {
        // The hidden colour (40, 120, 200) has no influence here; the pixel becomes the source
        // colour with m as its alpha.
        EXPECT_EQ(BlendOpsThroughEveryRoad(mode, clear, kBlendOpsSource, 128).core,
                  RasterPixel(200, 100, 30, 128));
        // Even at weight 0 the colour bytes are replaced, so a clear target does not stay byte for
        // byte the same in these three modes.
        EXPECT_EQ(BlendOpsThroughEveryRoad(mode, clear, kBlendOpsSource, 0).colour,
                  RasterPixel(200, 100, 30, 0));
    }
    // AlphaBlend never looks at the target's alpha: blue still becomes 119, as over an opaque
    // target, and alpha stays 0.
    EXPECT_EQ(BlendOpsThroughEveryRoad(kBlendAlphaBlend, clear, kBlendOpsSource, 128).core,
              RasterPixel(119, 109, 114, 0));
    // m = 0 leaves the pixel in every other mode, Copy excepted.
    for (int32_t mode = 1; mode <= 26; ++mode)
    {
        if (mode != kBlendCopy)
        {
            EXPECT_EQ(BlendOpsThroughEveryRoad(mode, kBlendOpsTarget, kBlendOpsSource, 0).image,
                      kBlendOpsTarget)
                << kBlendModeNames[mode];
        }
    }
    // Copy stores m as the alpha instead of mixing, so weight 0 yields the source colour fully
    // transparent.
    EXPECT_EQ(BlendOpsThroughEveryRoad(kBlendCopy, kBlendOpsTarget, kBlendOpsSource, 0).image,
              RasterPixel(200, 100, 30, 0));
}

// One case with its own target, source and weight, for edges that the shared pair misses. In mode
// 13, for instance, alphas add up with a cap: 200 and m = 100 give 255, 10 and m = 20 give 30.
struct BlendOpsExample
{
    int32_t mode;
    uint32_t target;
    uint32_t source;
    // Where the weight enters depends on the mode. Mode 15 scales the source before the capped
    // sum, so 200 and 100 at m = 128 give 200 + 50 = 250; mixing the capped 255 back toward 200
    // would give only 226.
    uint32_t m;
    uint32_t expected;
};

// The examples of the coverage-blending and pixel-operation descriptions, pixels as (blue, green,
// red, alpha).
const BlendOpsExample kBlendOpsExamples[] = {
    // One channel lowered by the mix toward an equal colour: 200 at m = 128 gives 199.
    {1, RasterPixel(200, 200, 200, 9), RasterPixel(200, 200, 200, 0), 128, RasterPixel(199, 199, 199, 9)},
    {1, RasterPixel(10, 20, 30, 40), RasterPixel(0, 0, 255, 0), 149, RasterPixel(4, 8, 160, 40)},
    {3, RasterPixel(255, 0, 255, 1), RasterPixel(77, 88, 99, 0), 255, RasterPixel(77, 0, 99, 1)},
    {2, RasterPixel(127, 128, 127, 1), RasterPixel(255, 255, 0, 0), 255, RasterPixel(254, 255, 0, 1)},
    {2, RasterPixel(127, 128, 0, 1), RasterPixel(100, 100, 0, 0), 255, RasterPixel(100, 100, 0, 1)},
    {4, RasterPixel(17, 200, 0, 1), RasterPixel(0, 255, 0, 0), 255, RasterPixel(17, 255, 0, 1)},
    {13, RasterPixel(1, 2, 3, 200), RasterPixel(9, 9, 9, 0), 100, RasterPixel(4, 4, 5, 255)},
    {13, RasterPixel(1, 2, 3, 10), RasterPixel(1, 2, 3, 0), 20, RasterPixel(0, 1, 2, 30)},
    {13, RasterPixel(1, 2, 3, 0), RasterPixel(7, 8, 9, 0), 100, RasterPixel(7, 8, 9, 100)},
    {14, RasterPixel(10, 20, 30, 40), RasterPixel(1, 2, 3, 0), 255, RasterPixel(245, 235, 225, 40)},
    {14, RasterPixel(10, 20, 30, 40), RasterPixel(1, 2, 3, 0), 128, RasterPixel(127, 127, 127, 40)},
    {15, RasterPixel(200, 100, 0, 7), RasterPixel(100, 50, 0, 0), 255, RasterPixel(255, 150, 0, 7)},
    {15, RasterPixel(200, 100, 0, 7), RasterPixel(100, 50, 0, 0), 128, RasterPixel(250, 125, 0, 7)},
    {16, RasterPixel(200, 30, 0, 7), RasterPixel(100, 50, 0, 0), 255, RasterPixel(100, 0, 0, 7)},
    {16, RasterPixel(30, 30, 30, 7), RasterPixel(0, 0, 50, 0), 255, RasterPixel(30, 30, 0, 7)},
    {17, RasterPixel(1, 1, 1, 0), RasterPixel(100, 150, 200, 0), 50, RasterPixel(100, 150, 200, 50)},
    {17, RasterPixel(10, 21, 30, 9), RasterPixel(100, 150, 200, 0), 255, RasterPixel(55, 85, 115, 9)},
    {18, RasterPixel(10, 200, 30, 9), RasterPixel(100, 150, 20, 0), 255, RasterPixel(10, 150, 20, 9)},
    {19, RasterPixel(10, 200, 30, 9), RasterPixel(100, 150, 20, 0), 255, RasterPixel(100, 200, 30, 9)},
    {20, RasterPixel(0, 0, 0, 9), RasterPixel(0, 0, 200, 0), 255, RasterPixel(200, 200, 200, 9)},
    {20, RasterPixel(20, 40, 80, 9), RasterPixel(0, 0, 100, 0), 255, RasterPixel(45, 90, 180, 9)},
    {20, RasterPixel(20, 40, 80, 9), RasterPixel(255, 0, 0, 0), 255, RasterPixel(63, 127, 255, 9)},
    {20, RasterPixel(50, 100, 200, 9), RasterPixel(255, 255, 255, 0), 128, RasterPixel(63, 127, 255, 9)},
    {20, RasterPixel(0, 0, 0, 9), RasterPixel(99, 0, 0, 0), 255, RasterPixel(99, 99, 99, 9)},
    {21, RasterPixel(20, 40, 80, 9), RasterPixel(0, 255, 0, 0), 255, RasterPixel(20, 40, 80, 9)},
    {21, RasterPixel(20, 40, 80, 9), RasterPixel(0, 0, 0, 0), 255, RasterPixel(0, 0, 0, 9)},
    {21, RasterPixel(20, 40, 80, 9), RasterPixel(0, 0, 100, 0), 255, RasterPixel(0, 0, 0, 9)},
    {22, RasterPixel(30, 80, 200, 9), RasterPixel(100, 50, 0, 0), 255, RasterPixel(70, 0, 0, 9)},
    {22, RasterPixel(200, 100, 0, 9), RasterPixel(100, 200, 0, 0), 255, RasterPixel(0, 100, 0, 9)},
    {23, RasterPixel(130, 135, 100, 9), RasterPixel(0, 0, 0, 0), 255, RasterPixel(178, 255, 0, 9)},
    {23, RasterPixel(130, 127, 140, 9), RasterPixel(128, 77, 0, 0), 255, RasterPixel(153, 127, 255, 9)},
    {23, RasterPixel(255, 0, 13, 9), RasterPixel(0, 0, 255, 0), 255, RasterPixel(255, 0, 13, 9)},
    {24, RasterPixel(0, 100, 255, 9), RasterPixel(128, 128, 128, 0), 255, RasterPixel(64, 114, 191, 9)},
    {24, RasterPixel(200, 3, 250, 9), RasterPixel(128, 0, 255, 0), 255, RasterPixel(163, 127, 250, 9)},
    {25, RasterPixel(100, 200, 77, 9), RasterPixel(127, 127, 0, 0), 255, RasterPixel(199, 255, 77, 9)},
    {25, RasterPixel(0, 1, 2, 9), RasterPixel(255, 255, 255, 0), 255, RasterPixel(255, 255, 255, 9)},
    {26, RasterPixel(200, 100, 255, 9), RasterPixel(128, 128, 128, 0), 255, RasterPixel(145, 0, 255, 9)},
    {26, RasterPixel(200, 100, 255, 9), RasterPixel(0, 255, 0, 0), 255, RasterPixel(0, 100, 0, 9)},
    {26, RasterPixel(200, 100, 255, 9), RasterPixel(0, 255, 0, 0), 0, RasterPixel(200, 100, 255, 9)},
    // HSV modes: a grey target stays grey under Color; ColorWithSaturation gives the source's hue
    // and saturation at the grey's brightness.
    {7, RasterPixel(90, 90, 90, 9), RasterPixel(200, 100, 30, 0), 255, RasterPixel(90, 90, 90, 9)},
    {8, RasterPixel(90, 90, 90, 9), RasterPixel(0, 0, 255, 0), 255, RasterPixel(0, 0, 90, 9)},
};

// The table has no Copy row, which is why the blit can be compared here without the exception made
// in the worked-table test.
TEST(YBlendOpsTest, ExamplesOfEachModeInBothFormsAndThroughTheOperations)
{
    for (const BlendOpsExample& example : kBlendOpsExamples)
    {
        SCOPED_TRACE(testing::Message() << kBlendModeNames[example.mode] << " m " << example.m);
        const BlendOpsRoads roads =
            BlendOpsThroughEveryRoad(example.mode, example.target, example.source, example.m);
        EXPECT_EQ(roads.core, example.expected);
        EXPECT_EQ(roads.colour, example.expected);
        EXPECT_EQ(roads.image, example.expected);
        EXPECT_EQ(roads.blit, example.expected);
        // An opaque colour in AlphaBlend fills as Copy does (alpha 255 written).
        if (!(example.mode == kBlendAlphaBlend && example.m == 255))
        {
            EXPECT_EQ(roads.fill, example.expected);
        }
    }
}

TEST(YBlendOpsTest, PixelFormsOfCopySAndCopyVCarryTheWeightInTheValue)
{
    // CopyS: the target's hue and value with the source's saturation.
    uint32_t pixel = kBlendOpsTarget;
    // This form has no weight argument; the top byte of the value holds m, here 255.
    uint32_t value = (kBlendOpsSource & 0x00FFFFFFu) | (255u << 24);
    blend::BlendPixel_CopyS(&pixel, &value);
    EXPECT_EQ(pixel, RasterPixel(30, 114, 200, 255));
    EXPECT_EQ(value & 0x00FFFFFFu, RasterPixel(30, 114, 200, 0)); // overwritten with the rebuilt colour
    pixel = kBlendOpsTarget;
    // Both variables are set again because the call above changed the pixel and overwrote the
    // value.
    value = (kBlendOpsSource & 0x00FFFFFFu) | (128u << 24);
    blend::BlendPixel_CopyV(&pixel, &value);
    EXPECT_EQ(pixel, RasterPixel(39, 119, 199, 255));
    // The pixel is deliberately not reset: with m = 0 it must keep the result of the call before.
    value = kBlendOpsSource & 0x00FFFFFFu; // m = 0
    blend::BlendPixel_CopyV(&pixel, &value);
    EXPECT_EQ(pixel, RasterPixel(39, 119, 199, 255));
    // The coordinate forms compute the weight from alpha and coverage: 128 x 128 -> 64.
    YBitmap bitmap(2, 1);
    bitmap.GetPixels()[1] = kBlendOpsTarget;
    BlendPixel_CopyS(RasterPixel(200, 100, 30, 128), bitmap, 1, 0, 128);
    uint32_t expected = kBlendOpsTarget;
    // The reference takes the combined weight 64 directly, so it does not depend on the alpha in
    // kBlendOpsSource.
    blend::CopyS::Blend(expected, kBlendOpsSource, 64);
    EXPECT_EQ(bitmap.GetPixels()[1], expected);
    // The left neighbour keeps the white of a new bitmap, which shows that x = 1 addressed the
    // second pixel only.
    EXPECT_EQ(bitmap.GetPixels()[0], 0xFFFFFFFFu);
}

TEST(YBlendOpsTest, EffectiveWeightOfAlphaAndCoverage)
{
    EXPECT_EQ(blend::Weight(255, 128), 128u);
    EXPECT_EQ(blend::Weight(128, 255), 128u);
    EXPECT_EQ(blend::Weight(128, 128), 64u);
    EXPECT_EQ(blend::Weight(0, 255), 0u);
    // A plain a * 255 >> 8 would fail here, turning 255 into 254, and an opaque colour at full
    // coverage would no longer count as weight 255.
    for (uint32_t a = 0; a < 256; ++a)
        EXPECT_EQ(blend::Weight(a, 255), a); // full coverage weighs by the colour's alpha alone
    // Only the coverage's low byte counts.
    EXPECT_EQ(blend::Weight(255, 0x180), 128u);
}

// Compares four row functions with the single-pixel functor on random input. They differ in where
// the weight comes from: one for the row, the source alpha, a coverage byte or a separate array.
TEST(YBlendOpsTest, AlphaBlendRowBodiesGiveTheFunctorsBytes)
{
    // A fixed seed repeats the same sequence of numbers on each run.
    std::mt19937 random(59);
    auto next = [&]
    {
        // Weights 0 and 255 and alphas 0 and 255 often, every other value now and then.
        const uint32_t pick = random() % 8;
        return pick == 0 ? 0u : pick == 1 ? 255u : uint32_t(random() & 0xFFu);
    };
    // C++ leaves the order of the four calls open, so the bytes may land differently with another
    // compiler; the test is unaffected, as both sides use the same stored pixel.
    auto pixel = [&] { return next() | next() << 8 | next() << 16 | next() << 24; };
    // The lengths include the empty row and every remainder modulo four, so both groups of four
    // and leftover pixels are covered.
    for (int32_t count = 0; count <= 37; ++count)
        for (int round = 0; round < 8; ++round)
        {
            // One element more than count: it must survive unchanged, and it keeps the vectors
            // from being empty at count 0.
            std::vector<uint32_t> target(size_t(count) + 1), source(size_t(count) + 1);
            std::vector<uint8_t> coverage(size_t(count) + 1);
            std::vector<uint32_t> weights(size_t(count) + 1);
            for (int32_t i = 0; i <= count; ++i)
            {
                target[size_t(i)] = pixel();
                source[size_t(i)] = pixel();
                coverage[size_t(i)] = uint8_t(next());
                weights[size_t(i)] = next();
            }
            const uint32_t color = pixel();
            const uint32_t weight = next();
            // Each row function writes in place, so each gets its own copy of the target.
            std::vector<uint32_t> solid = target, image = target, mask = target, colors = target;
            std::vector<uint32_t> expectSolid = target, expectImage = target, expectMask = target,
                                  expectColors = target;
            // The solid row uses weight as it is; the alpha inside color does not lower it, unlike
            // in the mask row.
            blend::AlphaBlendRowSolid(solid.data(), count, color, weight);
            blend::AlphaBlendRowImage(image.data(), source.data(), count, weight);
            blend::AlphaBlendRowMask(mask.data(), coverage.data(), count, color);
            blend::BlendColorsRow<blend::AlphaBlend>(colors.data(), source.data(), weights.data(), count);
            // Stops at count, so the extra element of each expected row keeps its target value and
            // the whole-vector comparisons catch a write past the end.
            for (int32_t i = 0; i < count; ++i)
            {
                blend::AlphaBlend::Blend(expectSolid[size_t(i)], color, weight);
                // Each image pixel is weighted by its own alpha combined with the weight given for
                // the row.
                blend::AlphaBlend::Blend(expectImage[size_t(i)], source[size_t(i)],
                                         blend::Weight(source[size_t(i)] >> 24, weight));
                blend::AlphaBlend::Blend(expectMask[size_t(i)], color,
                                         blend::Weight(color >> 24, coverage[size_t(i)]));
                // The weights are taken as given; the alpha of the source pixel plays no part.
                blend::AlphaBlend::Blend(expectColors[size_t(i)], source[size_t(i)], weights[size_t(i)]);
            }
            ASSERT_EQ(solid, expectSolid) << count;
            ASSERT_EQ(image, expectImage) << count;
            ASSERT_EQ(mask, expectMask) << count; // the pixel past the count stays as well
            ASSERT_EQ(colors, expectColors) << count;
        }
}

// A row blended from the same memory a few pixels off, as a bitmap blitted onto itself: the row
// body (four pixels at a time where it can) gives the bytes of the functor applied pixel by pixel
// from the left, each source pixel read just before its target pixel is written.
TEST(YBlendOpsTest, AlphaBlendImageRowOverItsOwnPixelsReadsEachJustBeforeItIsWritten)
{
    std::mt19937 random(61);
    // The source starts shift pixels to the left of the target. A positive shift makes later
    // pixels read results already blended, a negative one reads pixels not yet written, and 0
    // blends each pixel with itself.
    for (int32_t shift = -5; shift <= 5; ++shift)
        for (int32_t count = 1; count <= 13; ++count)
            for (uint32_t globalAlpha : {255u, 200u})
            {
                SCOPED_TRACE(testing::Message() << "shift " << shift << ", count " << count);
                std::vector<uint32_t> row(32);
                // About a third of the pixels are forced opaque, so that runs of opaque and
                // translucent pixels both turn up.
                for (uint32_t& p : row)
                    p = random() % 3 == 0 ? 0xFF000000u | uint32_t(random()) : uint32_t(random());
                std::vector<uint32_t> expected = row;
                // Starting at 8 leaves room on both sides: the indices used run from 8 - 5 = 3 to
                // 8 + 12 + 5 = 25, within the 32 elements.
                const size_t at = 8;
                for (int32_t i = 0; i < count; ++i)
                {
                    // A negative i - shift wraps in size_t and the sum wraps back, so i = 0 with
                    // shift 5 gives index 3. The pixel is copied out here because the next line
                    // may overwrite it.
                    const uint32_t p = expected[at + size_t(i - shift)];
                    blend::AlphaBlend::Blend(expected[at + size_t(i)], p, blend::Weight(p >> 24, globalAlpha));
                }
                blend::AlphaBlendRowImage(row.data() + at, row.data() + at - shift, count, globalAlpha);
                // Compares all 32 pixels, so a write outside the blended range fails as well.
                ASSERT_EQ(row, expected);
            }
    // Opaque pixels blitted one to the right carry the first along the row: the pixels that were
    // 0xFF all become 0xFD, the first pixel's bytes.
    std::vector<uint32_t> row(9, 0xFFFFFFFFu);
    row[0] = 0xFFFDFDFDu;
    // Reads pixels 0 to 7 and writes 1 to 8. Pixel 1 must hold 0xFD before it is read for pixel 2;
    // loading four source pixels at once would still see 0xFF in pixels 1 to 3.
    blend::AlphaBlendRowImage(row.data() + 1, row.data(), 8, 255);
    EXPECT_EQ(row, std::vector<uint32_t>(9, 0xFFFDFDFDu));
}

TEST(YBlendOpsTest, NamesAreLookedUpWithoutRegardToCase)
{
    EXPECT_STREQ(kBlendModeNames[0], "None");
    EXPECT_STREQ(kBlendModeNames[12], "Copy");
    EXPECT_STREQ(kBlendModeNames[26], "DarkenByContrast");
    // The second argument, 5, differs from the expected 0, so a fallback cannot be mistaken for a
    // match.
    EXPECT_EQ(BlendModeFromName("none", 5), 0);
    EXPECT_EQ(BlendModeFromName("NONE", 5), 0);
    EXPECT_EQ(BlendModeFromName("None", 5), 0);
    EXPECT_EQ(BlendModeFromName("darkenbycontrast", 5), 26);
    EXPECT_EQ(BlendModeFromName("SCREEN", 5), 4);
    // A name that matches no mode gives 1, not the 5 passed in.
    EXPECT_EQ(BlendModeFromName("Sparkle", 5), 1);
    EXPECT_EQ(BlendModeFromName("", 5), 5);
}

} // namespace
} // namespace corvale
