#include "gui/YScaleTestSupport.h"
#include "gui/scales/YScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace scale_layout_test
{

// Where a placed label's tick lies and what its rectangle covers.
struct Expected
{
    double pixel;
    YRect rect;
};

// Labels measured with the fixed-metric font of the scale tests.
class YScaleLayoutTest : public testing::Test
{
protected:

    bool Layout(YScale& scale, const YRect& rect, int32_t orientation, double start = 0.0, double end = 1.0,
                YScaleLabelOptions options = {4, true}, int32_t labelFont = -1)
    {
        ClearAxisCache(cache);
        return scale.LayoutLabels(drawer, rect, orientation, cache, options, start, end, labelFont);
    }

    std::vector<std::string> LabelTexts() const
    {
        std::vector<std::string> texts;
        for (const YScaleItem* label : cache.labels)
            texts.push_back(test::PlainText(label->caption.GetText()));
        return texts;
    }

    // The placed labels: their ticks' pixels and their rectangles, in order.
    void ExpectPlacedLabels(const std::vector<Expected>& expected) const
    {
        ASSERT_EQ(size_t(cache.labels.Count()), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(cache.labels[int32_t(i)]->pixel, expected[i].pixel, 1e-9);
            EXPECT_EQ(cache.labels[int32_t(i)]->labelRect, expected[i].rect);
        }
    }

    // The level of the scale's item at the position (every test scale has distinct positions).
    static int32_t LevelAt(const YScale& scale, double position)
    {
        for (int32_t i = 0; i < scale.GetCount(); ++i)
        {
            if (scale.GetItem(i).position == position)
                return scale.GetItem(i).level;
        }
        return -1;
    }

    test::YScaleMeasuringDrawer measuring;
    YDrawer& drawer = measuring.drawer;
    YAxisCache cache;
};

TEST_F(YScaleLayoutTest, ASingleItemIsLabelledFromItsTick)
{
    YScale scale;
    scale.BuildFrequencySteps(20, 24);
    ASSERT_EQ(scale.GetCount(), 1);
    EXPECT_TRUE(Layout(scale, YRect{10, 5, 109, 20}, 1));
    ASSERT_EQ(cache.labels.Count(), 1);
    EXPECT_EQ(cache.labels[0]->pixel, 10.0);
    EXPECT_EQ(cache.labels[0]->extent, 10);
    EXPECT_EQ(cache.labels[0]->labelRect, (YRect{10, 5, 19, 20}));
    EXPECT_EQ(cache.ticks.Count(), 0);
}

TEST_F(YScaleLayoutTest, AWholeScaleLabelsTheMajorTicksAndMarksTheMiddleOnes)
{
    YScale scale;
    scale.BuildPercentSteps(0, 100, 20);
    EXPECT_TRUE(Layout(scale, YRect{0, 0, 999, 19}, 1));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    ExpectPlacedLabels({{0.0, {0, 0, 9, 19}},
                        {199.8, {192, 0, 206, 19}},
                        {399.6, {392, 0, 406, 19}},
                        {599.4, {592, 0, 606, 19}},
                        {799.2, {792, 0, 806, 19}},
                        {999.0, {980, 0, 999, 19}}});
    for (const YScaleItem* label : cache.labels)
        EXPECT_EQ(label->viewPosition, label->position);
    // The fifteen middle ticks (multiples of 5 that are not of 20), no minor ones.
    ASSERT_EQ(cache.ticks.Count(), 15);
    for (const YAxisTick& tick : cache.ticks)
    {
        EXPECT_EQ(LevelAt(scale, tick.position), 1) << tick.position;
        EXPECT_NEAR(tick.pixel, tick.position * 999.0, 1e-9);
    }
    EXPECT_DOUBLE_EQ(cache.ticks[0].position, 0.05);
    // Minor items were not measured.
    EXPECT_EQ(scale.GetItem(1).extent, 0);
}

// The width of the view chooses the finest level that is labelled; the level below it gives bare
// ticks, and on a zoomed axis only ticks inside the view. The ticks of 0 .. 1000 in steps of 8
// have every level: 1000s are major, 200s middle, 40s minor, the rest finest.
TEST_F(YScaleLayoutTest, TheViewWidthChoosesTheDetailLevel)
{
    YScale scale;
    scale.BuildIntegerSteps(0, 1000, 1000);
    struct Case
    {
        double start;
        double end;
        int32_t detail;
        bool result;
    };
    const Case cases[] = {{0.0, 1.0, 0, true},  {0.2, 0.8, 0, true},   {0.3, 0.6, 1, true},
                          {0.4, 0.55, 2, true}, {0.5, 0.55, 3, true}, {0.5, 0.51, 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
        EXPECT_EQ(Layout(scale, YRect{0, 0, 999, 9}, 1, c.start, c.end), c.result);
        const bool whole = c.start == 0.0 && c.end == 1.0;
        int32_t finestLabelled = -1;
        for (int32_t i = 1; i + 1 < cache.labels.Count(); ++i)
        {
            const int32_t level = LevelAt(scale, cache.labels[i]->position);
            EXPECT_LE(level, c.detail);
            finestLabelled = std::max(finestLabelled, level);
            EXPECT_NEAR(cache.labels[i]->viewPosition, (cache.labels[i]->position - c.start) / (c.end - c.start),
                        1e-12);
        }
        if (c.detail > 0 && c.result)
        {
            EXPECT_EQ(finestLabelled, c.detail);
        }
        for (const YAxisTick& tick : cache.ticks)
        {
            EXPECT_EQ(LevelAt(scale, tick.position), c.detail + 1) << tick.position;
            const double view = whole ? tick.position : (tick.position - c.start) / (c.end - c.start);
            EXPECT_NEAR(tick.pixel, view * 999.0, 1e-9);
            if (!whole)
            {
                EXPECT_GE(view, 0.0);
                EXPECT_LT(view, 1.0);
            }
        }
        EXPECT_EQ(cache.ticks.IsEmpty(), c.detail == 3);
    }
    // At the finest detail every finest tick in the view is labelled: 504 to 544.
    Layout(scale, YRect{0, 0, 999, 9}, 1, 0.5, 0.55);
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0", "504", "512", "520", "528", "536", "544", "1000"}));
}

// Fewer than four visible ticks on a view narrower than 0.2: the painter should not use it.
TEST_F(YScaleLayoutTest, ANarrowViewWithFewVisibleTicksAnswersFalse)
{
    YScale scale;
    scale.BuildFrequencySteps(20, 20000);
    EXPECT_FALSE(Layout(scale, YRect{0, 0, 999, 9}, 1, 0.95, 1.0));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"20", "15k", "18k", "20k"}));
    EXPECT_TRUE(Layout(scale, YRect{0, 0, 999, 9}, 1, 0.8, 1.0));
    EXPECT_TRUE(Layout(scale, YRect{0, 0, 999, 9}, 1, 0.4, 0.5));
    // A view of no width shows nothing; its ticks lie infinitely far off.
    EXPECT_FALSE(Layout(scale, YRect{0, 0, 999, 9}, 1, 0.5, 0.5));
    EXPECT_TRUE(cache.ticks.IsEmpty());
}

// Without measured labels only the gap spaces the ticks: a tick closer than 4 pixels to a placed
// one stays bare. The turned-down majors come first among the ticks, then the middle level.
TEST_F(YScaleLayoutTest, WithoutLabelsTheGapAloneSpacesTheTicks)
{
    YScale scale;
    scale.BuildPercentSteps(0, 100, 20);
    EXPECT_TRUE(Layout(scale, YRect{0, 0, 9, 9}, 1, 0.0, 1.0, YScaleLabelOptions{4, false}));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0%", "40%", "80%", "100%"}));
    for (const YScaleItem* label : cache.labels)
        EXPECT_EQ(label->extent, 0);
    EXPECT_EQ(cache.labels[1]->labelRect, (YRect{3, 0, 2, 9}));
    ASSERT_EQ(cache.ticks.Count(), 17);
    EXPECT_DOUBLE_EQ(cache.ticks[0].position, 0.2);
    EXPECT_NEAR(cache.ticks[0].pixel, 1.8, 1e-12);
    EXPECT_DOUBLE_EQ(cache.ticks[1].position, 0.6);
    EXPECT_DOUBLE_EQ(cache.ticks[2].position, 0.05);
}

TEST_F(YScaleLayoutTest, AVerticalAxisRunsUpwardsFromTheBottom)
{
    YScale scale;
    scale.BuildPercentSteps(0, 100, 20);
    EXPECT_TRUE(Layout(scale, YRect{0, 10, 49, 109}, 0));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    ExpectPlacedLabels({{109.0, {0, 100, 49, 109}},
                        {89.2, {0, 86, 49, 95}},
                        {69.4, {0, 66, 49, 75}},
                        {49.6, {0, 46, 49, 55}},
                        {29.8, {0, 26, 49, 35}},
                        {10.0, {0, 10, 49, 19}}});
    for (const YScaleItem* label : cache.labels)
        EXPECT_EQ(label->extent, 10);
    ASSERT_EQ(cache.ticks.Count(), 15);
    EXPECT_NEAR(cache.ticks[0].pixel, 109.0 - 0.05 * 99.0, 1e-9);
}

TEST_F(YScaleLayoutTest, TheEndLabelsArePlacedEvenWhenTheyOverlap)
{
    YScale scale;
    scale.BuildPercentSteps(0, 100, 20);
    EXPECT_TRUE(Layout(scale, YRect{0, 0, 9, 9}, 1));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(cache.labels[0]->labelRect, (YRect{0, 0, 9, 9}));
    EXPECT_EQ(cache.labels[1]->labelRect, (YRect{-10, 0, 9, 9}));
    EXPECT_EQ(cache.ticks.Count(), 4 + 15);
}

TEST_F(YScaleLayoutTest, TheLabelFontIsSetOnMeasuredLabelsOnly)
{
    YScale scale;
    scale.BuildFrequencySteps(20, 20000);
    const YSharedCaption held = scale.GetItem(0).caption;
    Layout(scale, YRect{0, 0, 999, 9}, 1, 0.0, 1.0, YScaleLabelOptions{4, true}, 3);
    EXPECT_EQ(scale.GetItem(0).caption.Get()->fontIndex, 3);
    EXPECT_EQ(scale.GetItem(0).extent, 14);
    EXPECT_EQ(cache.labels[0]->labelRect, (YRect{0, 0, 13, 9}));
    // The other holder of the caption keeps its own.
    EXPECT_EQ(held.Get()->fontIndex, -1);
    // "25" is minor: neither measured nor given the font.
    EXPECT_EQ(scale.GetItem(1).caption.Get()->fontIndex, -1);
    EXPECT_EQ(scale.GetItem(1).extent, 0);
}

TEST_F(YScaleLayoutTest, AnEmptyScaleLeavesTheCacheAlone)
{
    YScale scale;
    scale.BuildFrequencySteps(0, 100);
    cache.ticks.Add(YAxisTick{1.0, 0.5});
    cache.labels.Add(new YScaleItem(0.5, YSharedCaption("x", kScaleLabelAlignment), 0));
    EXPECT_FALSE(scale.LayoutLabels(drawer, YRect{0, 0, 99, 9}, 1, cache, YScaleLabelOptions{}, 0.0, 1.0, -1));
    EXPECT_EQ(cache.ticks.Count(), 1);
    EXPECT_EQ(cache.labels.Count(), 1);
    ClearAxisCache(cache);
    EXPECT_EQ(cache.ticks.Capacity(), 0);
    EXPECT_EQ(cache.labels.Capacity(), 0);
}

} // namespace scale_layout_test
} // namespace corvale
