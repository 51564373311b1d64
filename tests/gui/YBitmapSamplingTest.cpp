#include "gui/YBitmap.h"
#include "gui/YBilinearSample.h"
#include "gui/YImageAdjustment.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace
{

TEST(YBitmapSamplingTest, BilinearWeightsSumTo255)
{
    YBitmap bitmap(2, 1);
    bitmap.GetPixels()[0] = 0xFF000000u;
    bitmap.GetPixels()[1] = 0xFFFFFFFFu;
    // wx = round(127.5) = 128: colour (255 x 128) >> 8 = 127, alpha (255 x 128 + 255 x 127) >> 8.
    EXPECT_EQ(bitmap.SampleBilinear(0.5f, 0.0f), 0xFE7F7F7Fu);
    EXPECT_EQ(bitmap.SampleBilinear(1.0f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.SampleBilinear(0.0f, 0.0f), 0xFF000000u);
}

TEST(YBitmapSamplingTest, BilinearMatchesTheByteRuleForEveryWeight)
{
    YBitmap bitmap(2, 1);
    uint32_t seed = 12345;
    for (int trial = 0; trial < 64; ++trial)
    {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t a = seed;
        seed = seed * 1664525u + 1013904223u;
        const uint32_t b = seed;
        bitmap.GetPixels()[0] = a;
        bitmap.GetPixels()[1] = b;
        for (int w = 0; w <= 255; w += 5)
        {
            const float x = float(w) / 255.0f;
            const uint32_t weight = uint32_t(std::nearbyint(255.0f * x));
            uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const uint32_t first = (a >> shift) & 0xFF;
                const uint32_t second = (b >> shift) & 0xFF;
                const uint32_t blended = weight == 255 ? second : weight == 0 ? first : (second * weight + first * (255 - weight)) >> 8;
                expected |= blended << shift;
            }
            ASSERT_EQ(bitmap.SampleBilinear(x, 0.0f), expected) << trial << " " << w;
        }
    }
}

TEST(YBitmapSamplingTest, CubicHitsPixelsAtIntegers)
{
    YBitmap bitmap(3, 3);
    for (int32_t k = 0; k < 9; ++k)
        bitmap.GetPixels()[k] = 0xFF000000u | uint32_t(k * 20) << 8 | uint32_t(200 - k * 10);
    EXPECT_EQ(bitmap.SampleCubic(1.0f, 1.0f), bitmap.GetPixels()[4]);
    EXPECT_EQ(bitmap.SampleCubic(2.0f, 0.0f), bitmap.GetPixels()[2]);
    YBitmap single(1, 1);
    single.GetPixels()[0] = 0x80123456u;
    EXPECT_EQ(single.SampleCubic(0.7f, 0.3f), 0x80123456u);
}

TEST(YImageAdjustmentTest, StoresOnlyWhatDiffersAndLoadsNamesInAnyCase)
{
    YXMLNode* node = YXMLNode::Create("Image");
    YStoreContext loading(0, node);
    YImageAdjustment loaded;
    loaded.enabled = true;
    loaded.brightness = 3;
    loaded.Store(loading);
    EXPECT_FALSE(loaded.enabled);
    EXPECT_EQ(loaded.color, 0xFF800000u);
    EXPECT_EQ(loaded.contrast, 1.0);
    EXPECT_EQ(loaded.brightness, 0.0);
    YStoreContext storing(YStoreContext::kStoring, node);
    loaded.Store(storing);
    EXPECT_EQ(node->GetAttributeCount(), 0);

    node->SetAttribute(YHashedName("ColorizeAlgorithm"), YVariant("lINEAR Brightness"));
    loaded.Store(loading);
    EXPECT_EQ(loaded.algorithm, 1);
    node->SetAttribute(YHashedName("ColorizeAlgorithm"), YVariant("Sepia"));
    loaded.Store(loading);
    EXPECT_EQ(loaded.algorithm, 0);
    node->Delete();

    YImageAdjustment disabled;
    disabled.brightness = 0.5;
    disabled.algorithm = 2;
    EXPECT_EQ(disabled.GetKey(), "800000FF"); // RRGGBBAA of the colour only
    disabled.enabled = true;
    EXPECT_NE(disabled.GetKey(), "800000FF");
}

TEST(YBitmapSamplingTest, AdjustmentsOfPixels)
{
    struct Case
    {
        const char* name;
        uint32_t pixel;
        void (*adjust)(YBitmap&);
        uint32_t expected;
    };
    const Case cases[] = {
        {"invert colours", 0x80102030u, [](YBitmap& b) { b.InvertColors(); }, 0x80EFDFCFu},
        {"invert brightness", 0xFF000000u, [](YBitmap& b) { b.InvertBrightness(); }, 0xFFFFFFFFu},
        {"neutral contrast", 0xFF123456u, [](YBitmap& b) { b.AdjustBrightnessContrast(1, 0); }, 0xFF123456u},
        {"no contrast", 0xFF123456u, [](YBitmap& b) { b.AdjustBrightnessContrast(0, 0); }, 0xFF7F7F7Fu},
        {"brightness of an enabled adjustment without tint",
         0xFF101010u,
         [](YBitmap& b) {
             YImageAdjustment a;
             a.enabled = true;
             a.color = 0x00FF0000u;
             a.brightness = 0.5;
             b.ApplyAdjustment(a);
         },
         0xFF909090u},
        {"full tint keeps value and saturation", 0xFF0000FFu,
         [](YBitmap& b) {
             YImageAdjustment a;
             a.enabled = true;
             a.color = 0xFFFF0000u;
             b.ApplyAdjustment(a);
         },
         0xFFFF0000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap bitmap(1, 1);
        bitmap.GetPixels()[0] = c.pixel;
        bitmap.SetChanged(false);
        c.adjust(bitmap);
        EXPECT_EQ(bitmap.GetPixels()[0], c.expected);
        EXPECT_TRUE(bitmap.IsChanged());
    }
    YBitmap untouched(1, 1);
    untouched.SetChanged(false);
    untouched.ApplyAdjustment(YImageAdjustment());
    EXPECT_FALSE(untouched.IsChanged());
}

#if defined(__SSE2__)
TEST(YBitmapSamplingTest, FourPixelBlendMatchesThePixelBlendAtEveryWeight)
{
    uint32_t state = 12345;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (uint32_t weight = 0; weight < 256; ++weight)
        for (int round = 0; round < 16; ++round)
        {
            uint32_t first[4];
            uint32_t second[4];
            uint32_t weights[4];
            for (int k = 0; k < 4; ++k)
            {
                first[k] = round == 0 ? 0xFFFFFFFFu : next();
                second[k] = round == 1 ? 0xFFFFFFFFu : next();
                weights[k] = (weight + uint32_t(k) * 61u) & 0xFFu;
            }
            uint32_t blended[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(blended),
                             BlendSamplePixelsFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights))));
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(blended[k], BlendSamplePixels(first[k], second[k], weights[k]))
                    << std::hex << first[k] << " " << second[k] << " weight " << std::dec << weights[k];
        }
}
#endif

} // namespace
} // namespace corvale
