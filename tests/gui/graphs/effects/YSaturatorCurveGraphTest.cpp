#include "gui/graphs/effects/YSaturatorCurveGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "dsp/dynamics/YSaturatorDisplayModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace saturator_curve_graph_test
{

struct FakeSaturator : YSaturatorDisplayModel
{
    int32_t GetCurveKind() const noexcept override { return kind; }
    double GetCurveAmount() const noexcept override { return amount; }
    bool GetCompanderStage(YDynamicsStage& out) const noexcept override
    {
        if (compander)
            out = stage;
        return compander;
    }

    int32_t kind = 9;
    double amount = 0.0;
    bool compander = false;
    YDynamicsStage stage;
};

// A 41 x 41 plot: -1 .. 1 (or -60 .. 0 dB) over the pixels 0 .. 40 on both axes.
class YSaturatorCurveGraphTest : public test::YGraphItemFixture
{
protected:
    YSaturatorCurveGraphTest() : YGraphItemFixture(41, 41) {}

    // The lit rows of a column as [first, last]; first -1 when none.
    void LitRows(int32_t x, int32_t& first, int32_t& last) const
    {
        first = -1;
        last = -1;
        for (int32_t y = 0; y < height; ++y)
            if (At(x, y) != kBackground)
            {
                if (first < 0)
                    first = y;
                last = y;
            }
    }

    FakeSaturator saturator;
};

TEST_F(YSaturatorCurveGraphTest, TheCurveIsFilledFromTheZeroLineToTheShapersOutputInEveryColumn)
{
    YSaturatorCurveGraph graph(&saturator);
    editor->AddGraph(&graph, true);
    // "Disabled" passes the signal through: the fill runs from the zero line (row 20) to the
    // diagonal.
    PaintItem(graph);
    for (int32_t x = 0; x <= 40; ++x)
    {
        SCOPED_TRACE(x);
        int32_t first = 0;
        int32_t last = 0;
        LitRows(x, first, last);
        EXPECT_EQ(first, std::min(20, 40 - x));
        EXPECT_EQ(last, std::max(20, 40 - x));
    }

    // "Clip 1" with the threshold at 0.5: the input is passed up to the threshold and held to
    // the saturation level beyond it, so the top of the fill flattens on the right.
    saturator.kind = 4;
    saturator.amount = 0.5;
    PaintItem(graph);
    for (const int32_t x : {25, 30, 36, 40})
    {
        SCOPED_TRACE(x);
        int32_t first = 0;
        int32_t last = 0;
        LitRows(x, first, last);
        const double y = graph.Sample((x - 20) / 20.0);
        EXPECT_EQ(first, int32_t(std::lround(20.0 - 20.0 * std::clamp(y, -1.0, 1.0))));
        EXPECT_EQ(last, 20);
    }
    // Held at the saturation level towards full scale; the left half mirrors the right.
    int32_t flatFirst = 0;
    int32_t flatLast = 0;
    LitRows(40, flatFirst, flatLast);
    int32_t innerFirst = 0;
    LitRows(36, innerFirst, flatLast);
    EXPECT_EQ(flatFirst, innerFirst);
    EXPECT_LT(flatFirst, 20);
    int32_t mirroredFirst = 0;
    int32_t mirroredLast = 0;
    LitRows(4, mirroredFirst, mirroredLast);
    EXPECT_EQ(mirroredFirst, 20);
    EXPECT_EQ(mirroredLast, 40 - innerFirst);

    // Without a model nothing is drawn.
    graph.model = nullptr;
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());
}

TEST_F(YSaturatorCurveGraphTest, TheCompanderCurveFollowsTheInputBelowItsThresholdAndLimitsAboveIt)
{
    YCompanderGraph graph(&saturator);
    editor->AddGraph(&graph, true);
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());

    // Threshold -40 dB, infinite ratio: 1.5 dB per pixel, so the diagonal up to column 13 and
    // then flat at -40 dB (row 27).
    saturator.compander = true;
    saturator.stage.threshold = 0.01;
    saturator.stage.ratio = 1.7e308;
    saturator.stage.range = 96.0;
    saturator.stage.above = true;
    PaintItem(graph);
    auto rowOf = [](double decibels) { return int32_t(std::lround(40.0 - (decibels + 60.0) / 1.5)); };
    for (const int32_t x : {0, 4, 8, 12})
    {
        SCOPED_TRACE(x);
        int32_t first = 0;
        int32_t last = 0;
        LitRows(x, first, last);
        EXPECT_EQ(first, 40 - x);
    }
    for (const int32_t x : {16, 24, 32, 40})
    {
        SCOPED_TRACE(x);
        int32_t first = 0;
        int32_t last = 0;
        LitRows(x, first, last);
        EXPECT_EQ(first, rowOf(-40.0));
        EXPECT_EQ(last, rowOf(-40.0));
    }
    // A finite ratio: above the threshold the output rises again, slower than the input.
    saturator.stage.ratio = 2.0;
    PaintItem(graph);
    int32_t first = 0;
    int32_t last = 0;
    LitRows(40, first, last);
    EXPECT_LT(first, rowOf(-40.0));
    EXPECT_GT(first, rowOf(0.0));
    LitRows(8, first, last);
    EXPECT_EQ(first, 32);
}

} // namespace saturator_curve_graph_test
} // namespace corvale
