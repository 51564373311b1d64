/*
 * Checks the axis text functions against exact strings, then takes one scale set through its
 * kinds. The set and the label cache live through the whole second test, so a scale built for one
 * kind is still there in later steps. Each pass selects a kind, clears the cache, lays out, and
 * then inspects both the cache and the kind's scale. Selections without a scale must answer false
 * and leave the cache empty.
 */
#include "gui/YScaleTestSupport.h"
#include "gui/scales/YScaleSet.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace scale_set_test
{

TEST(YScaleSetTest, AxisTexts)
{
    struct Case
    {
        YAxisTextFunction function;
        double value;
        const char* text;
    };
    // The expected gain texts follow 40 * log10(value): 1.0 gives 0 dB and 0.5 gives -12.04, shown
    // as -12.0 dB. For 0.0, which has no logarithm, a word is expected. The plain decibel text
    // puts a plus before a positive value, the loudness text does not.
    const Case cases[] = {
        {FormatAxisDecibels, 3.0, "+3.00 dB"},       {FormatAxisDecibels, -0.5, "-0.50 dB"},
        {FormatAxisGainDecibels, 0.0, "silence"},    {FormatAxisGainDecibels, 1.0, "0.00 dB"},
        {FormatAxisGainDecibels, 0.5, "-12.0 dB"},   {FormatAxisLoudnessUnits, -18.0, "-18.00 LU"},
        {FormatAxisLoudnessUnits, 2.5, "2.50 LU"}, {FormatAxisPercent, 0.005, "0.50%"},
        {FormatAxisPercent, 0.25, "25.0%"},          {FormatAxisPercent, -1.0, "-100.0%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(test::PlainText(c.function(nullptr, c.value)), c.text);
    }
}

// Each kind's scale spans its row of the axis kinds: the first tick is the row's minimum at
// position 0, the last its maximum at position 1.
TEST(YScaleSetTest, KindsBuildTheirScaleOnceAtTheFirstLayout)
{
    test::YScaleMeasuringDrawer measuring;
    YDrawer& drawer = measuring.drawer;
    YScaleSet set;
    YAxisCache cache;
    const YRect axis{0, 0, 9, 199};
    const YScaleLabelOptions options;

    EXPECT_FALSE(set.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1));
    EXPECT_TRUE(cache.labels.IsEmpty());
    EXPECT_TRUE(cache.ticks.IsEmpty());
    EXPECT_EQ(AxisKinds[0].text, nullptr);

    struct Case
    {
        int32_t kind;
        int32_t count;
        const char* first;
        const char* last;
        YAxisTextFunction text;
        double minimum;
        double maximum;
    };
    // The counts include both ends at one tick per whole unit, so -48 to 48 gives 97. Kind 3 has
    // one more: silence and then -120 to 0 dB make 122.
    const Case cases[] = {{1, 101, "0%", "100%", FormatAxisPercent, 0, 1},
                          {2, 201, "-100%", "100%", FormatAxisPercent, -1, 1},
                          {3, 122, "silence", "0 dB", FormatAxisGainDecibels, 0, 1},
                          {4, 97, "-48 dB", "48 dB", FormatAxisDecibels, -48, 48},
                          {5, 81, "-80 dB", "0 dB", FormatAxisDecibels, -80, 0},
                          {6, 41, "-40 dB", "0 dB", FormatAxisDecibels, -40, 0},
                          {7, 28, "-18 LU", "9 LU", FormatAxisLoudnessUnits, -18, 9},
                          {8, 55, "-36 LU", "18 LU", FormatAxisLoudnessUnits, -36, 18},
                          {9, 82, "-54 LU", "27 LU", FormatAxisLoudnessUnits, -54, 27}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        set.SetKind(c.kind);
        // Selecting a kind builds nothing; the scale appears with the layout below. This holds
        // because each kind comes up here for the first time on this set.
        EXPECT_EQ(set.GetKindScale(c.kind), nullptr);
        ClearAxisCache(cache);
        EXPECT_TRUE(set.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1));
        const YScale* scale = set.GetKindScale(c.kind);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->GetCount(), c.count);
        EXPECT_EQ(test::PlainText(scale->GetItem(0).caption.GetText()), c.first);
        EXPECT_EQ(test::PlainText(scale->GetItem(c.count - 1).caption.GetText()), c.last);
        ASSERT_GE(cache.labels.Count(), 2);
        EXPECT_EQ(cache.labels[0]->pixel, 199.0); // vertical: the low end at the bottom
        EXPECT_DOUBLE_EQ(scale->GetItem(0).position, 0.0);
        EXPECT_DOUBLE_EQ(scale->GetItem(c.count - 1).position, 1.0);
        EXPECT_EQ(AxisKinds[c.kind].text, c.text);
        EXPECT_EQ(AxisKinds[c.kind].minimum, c.minimum);
        EXPECT_EQ(AxisKinds[c.kind].maximum, c.maximum);

        // A second layout reuses the scale.
        ClearAxisCache(cache);
        set.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1);
        // An unchanged address shows that the set kept its scale object instead of replacing it.
        EXPECT_EQ(set.GetKindScale(c.kind), scale);
    }

    set.SetKind(10);
    // The cache still holds kind 9's labels, so without clearing it the empty check below would
    // fail.
    ClearAxisCache(cache);
    EXPECT_FALSE(set.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1));
    EXPECT_TRUE(cache.labels.IsEmpty());
    set.SetKind(-1);
    EXPECT_FALSE(set.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1));

    // Through the scale interface the set lays out its current kind.
    set.SetKind(5);
    YScale& asScale = set;
    ClearAxisCache(cache);
    EXPECT_TRUE(asScale.LayoutLabels(drawer, axis, 0, cache, options, 0.0, 1.0, -1));
    EXPECT_EQ(test::PlainText(cache.labels[0]->caption.GetText()), "-80 dB");
}

} // namespace scale_set_test
} // namespace corvale
