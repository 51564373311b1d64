#include "gui/YGraphItemTestSupport.h"
#include "core/threads/YCriticalSection.h"
#include "core/values/YValueText.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace spectrum_analyzer_items_test
{

constexpr int32_t kPoints = YAnalyzerGraph::kPoints;

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A lock that counts how deep it is held, for checks of what runs under it.
class YDepthLock final : public YLockable
{
public:
    bool Lock(bool wait, bool exclusive, bool spin) override
    {
        if (!section.Lock(wait, exclusive, spin))
            return false;
        ++depth;
        ++takes;
        return true;
    }
    void Unlock(bool exclusive) override
    {
        --depth;
        section.Unlock(exclusive);
    }

    YCriticalSection section;
    int32_t depth = 0;
    int32_t takes = 0;
};

// An item painted after the analyzer's: records whether the analyzer's lock was held then.
class YLockProbe final : public YGraph
{
public:
    explicit YLockProbe(const YDepthLock& watched) : lock(watched) { flags = graph_flags::kVisible; }
    void Paint(YGraphEditor&, YDrawer&) override
    {
        ++paints;
        depthSeen = std::max(depthSeen, lock.depth);
    }

    const YDepthLock& lock;
    int32_t paints = 0;
    int32_t depthSeen = 0;
};

// Analyzers built with the display part (the GUI's start-up installs its factory), a graph view of
// 256 x 100 and the software drawer.
class YSpectrumAnalyzerItemsTest : public test::YGraphItemFixture
{
protected:
    YSpectrumAnalyzerItemsTest() : YGraphItemFixture(256, 100) {}
    ~YSpectrumAnalyzerItemsTest() override { CloseWindow(); }

    // Blocks of a sine at the frequency fed to the analyzer's output, under the realtime checker.
    static void FeedSine(YSpectrumAnalyzer& analyzer, double frequency, int32_t blocks)
    {
        std::vector<float> block(512);
        const float* channels[] = {block.data(), block.data()};
        double phase = 0.0;
        test::YRealtimeChecker checker;
        for (int32_t b = 0; b < blocks; ++b)
        {
            {
                test::YRealtimeChecker::YPause pause;
                for (float& sample : block)
                {
                    sample = float(0.5 * std::sin(phase));
                    phase += 2.0 * 3.141592653589793 * frequency / 48000.0;
                }
            }
            analyzer.Feed(channels, 512, 2);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
};

TEST_F(YSpectrumAnalyzerItemsTest, AnAnalyzerMadeAfterTheInstallHasItsItemsWiredToIt)
{
    YSpectrumAnalyzer analyzer;
    YSpectrumAnalyzerItems* items = GetAnalyzerItems(analyzer);
    ASSERT_NE(items, nullptr);
    for (int32_t i = 0; i < 8; ++i)
    {
        const YSpectrumCurveGraph& item = items->CurveItems[i];
        EXPECT_EQ(item.Analyzer, &analyzer) << i;
        EXPECT_EQ(item.SpectrumSource, &analyzer.GetSource(i % 2)) << i;
        EXPECT_EQ(item.AccumulatorKind, i / 2) << i;
        EXPECT_EQ(item.Decay, &analyzer.Decay) << i;
        EXPECT_EQ(item.Processing.Slope, &analyzer.Slope) << i;
        EXPECT_EQ(item.Processing.CurveMaximum, &analyzer.CurveMaximum) << i;
        EXPECT_NE(item.Processing.Smoothing, nullptr) << i;
        // Levels over the whole plot height whatever the view's y window; hidden until set up.
        EXPECT_EQ(item.flags & (graph_flags::kFollowViewY | graph_flags::kVisible), 0) << i;
    }
    EXPECT_EQ(items->ComparisonItem.StoredCurve, analyzer.ComparisonCurve);
    EXPECT_EQ(items->SonogramItem.Processing.Smoothing, nullptr);
    EXPECT_EQ(items->SonogramItem.SpectrumSource, &analyzer.GetSource(0));
    EXPECT_EQ(items->SonogramItem.AccumulatorKind, 0);
    ASSERT_EQ(items->ExtraItems.Count(), 1);
    EXPECT_EQ(items->ExtraItems[0], &items->SonogramItem);

    // The comparison item shows the stored curve.
    analyzer.ComparisonCurve[10] = 0.5f;
    float curve[kPoints] = {};
    items->ComparisonItem.GetSpectrum(curve);
    EXPECT_EQ(curve[10], 0.5f);

    // Without the factory an analyzer has no display part.
    const YSpectrumAnalyzerDisplayFactory installed = SetSpectrumAnalyzerDisplayFactory(nullptr);
    YSpectrumAnalyzer bare;
    EXPECT_EQ(GetAnalyzerItems(bare), nullptr);
    SetSpectrumAnalyzerDisplayFactory(installed);
}

TEST_F(YSpectrumAnalyzerItemsTest, AnAnalyzerMadeBeforeTheInstallGetsItsItemsWhenAViewNeedsThem)
{
    // Made and set up before the GUI installs its factory, as the reverb's equalizer stages are.
    const YSpectrumAnalyzerDisplayFactory installed = SetSpectrumAnalyzerDisplayFactory(nullptr);
    YSpectrumAnalyzer analyzer;
    YDepthLock lock;
    analyzer.ExternalLock = &lock;
    analyzer.Setup(48000.0, true);
    EXPECT_EQ(analyzer.EnsureDisplay(), nullptr);
    SetSpectrumAnalyzerDisplayFactory(installed);

    const int32_t takes = lock.takes;
    YSpectrumAnalyzerItems* items = dynamic_cast<YSpectrumAnalyzerItems*>(analyzer.EnsureDisplay());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(GetAnalyzerItems(analyzer), items);
    EXPECT_GT(lock.takes, takes);
    // It starts from the analyzer's current visibility, and a second call keeps it.
    EXPECT_NE(items->CurveItems[0].flags & graph_flags::kVisible, 0);
    EXPECT_EQ(analyzer.EnsureDisplay(), items);
    items->AttachView(*editor);
    EXPECT_EQ(analyzer.ViewCount.load(), 1);
    items->DetachView(*editor);
}

TEST_F(YSpectrumAnalyzerItemsTest, ChannelSettingsReachTheItemsAndTheLevelRangeTheViews)
{
    YSpectrumAnalyzer analyzer;
    YSpectrumAnalyzerItems& items = *GetAnalyzerItems(analyzer);
    items.AttachView(*editor);
    analyzer.CurveEnabled[1] = true;
    analyzer.AnalyzerChannelMode = 3;
    analyzer.SonogramAlpha = 0.5f;
    analyzer.CurveDisplay[0].LineWidth = 3;
    analyzer.CurveDisplay[1].ShowColorValues = true;
    analyzer.CurveDisplay[1].Color1 = 0x00123456u;
    analyzer.AxisColor = 0xFF010203u;
    analyzer.Setup(48000.0, true);

    const bool shown[8] = {true, true, true, true, false, false, false, false};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ((items.CurveItems[i].flags & graph_flags::kVisible) != 0, shown[i]) << i;
    // Left and right channels: source 0 in the first colour, source 1 in the second; an unset
    // colour leaves the style colour 1.
    EXPECT_EQ(items.CurveItems[0].color, analyzer.CurveDisplay[0].Color0);
    EXPECT_EQ(items.CurveItems[1].color, analyzer.CurveDisplay[0].Color1);
    EXPECT_EQ(items.CurveItems[2].color, analyzer.CurveDisplay[1].Color0);
    EXPECT_EQ(items.CurveItems[3].color >> 24, 0u);
    EXPECT_EQ(items.CurveItems[3].colorIndex, 1);
    // Peak labels on the first source's item of curve 0 only; strips count over the shown items.
    EXPECT_TRUE(*items.CurveItems[0].PeaksFlag);
    EXPECT_FALSE(*items.CurveItems[1].PeaksFlag);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(items.CurveItems[i].StripRow, i) << i;
    EXPECT_EQ(items.CurveItems[0].LineWidth, 3);
    EXPECT_FLOAT_EQ(items.CurveItems[0].alphaFactor, 0.75f);
    EXPECT_FLOAT_EQ(items.SonogramItem.alphaFactor, 0.375f);
    EXPECT_FALSE((items.SonogramItem.flags & graph_flags::kVisible) != 0);

    // The view's primary level axis spans the level range with the rebuilt level scale.
    EXPECT_EQ(editor->rangeY[0], -60.0);
    EXPECT_EQ(editor->rangeY[1], 0.0);
    EXPECT_EQ(editor->scaleY, &items.LevelScale);
    EXPECT_EQ(editor->labelColor, 0xFF010203u);
    const int32_t ticks = items.LevelScale.GetCount();
    EXPECT_GT(ticks, 0);
    analyzer.ResolutiondB = -90;
    analyzer.UpdateChannels();
    EXPECT_EQ(editor->rangeY[0], -90.0);
    EXPECT_GT(items.LevelScale.GetCount(), ticks);

    // One channel: source 0 takes the second colour and the second source's items go.
    analyzer.AnalyzerChannelMode = 2;
    analyzer.Setup(48000.0, true);
    EXPECT_EQ(items.CurveItems[0].color, analyzer.CurveDisplay[0].Color1);
    EXPECT_EQ(items.CurveItems[1].flags & graph_flags::kVisible, 0);
    EXPECT_EQ(items.CurveItems[2].StripRow, 1);
    items.DetachView(*editor);
}

TEST_F(YSpectrumAnalyzerItemsTest, AViewGetsTheItemsAxesAndZoomAndGivesThemBackWhenDetached)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    YSpectrumAnalyzerItems& items = *GetAnalyzerItems(*analyzer);
    items.AttachView(*editor);
    items.AttachView(*editor);
    ASSERT_EQ(editor->GetGraphs().Count(), 10);
    EXPECT_EQ(editor->GetGraphs()[0], &items.ComparisonItem);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(editor->GetGraphs()[1 + i], &items.CurveItems[i]) << i;
    EXPECT_EQ(editor->GetGraphs()[9], &items.SonogramItem);
    EXPECT_NEAR(editor->rangeX[0], std::log10(20.0), 1e-12);
    EXPECT_NEAR(editor->rangeX[1], std::log10(20000.0), 1e-12);
    EXPECT_EQ(editor->scaleX, &items.FrequencyScale);
    EXPECT_EQ(Text(editor->GetXText(3.0)), Text(FormatFrequency(1000.0)));
    EXPECT_EQ(editor->viewMinX.GetVariable(), &analyzer->Zoom.MinX);
    EXPECT_EQ(analyzer->ViewCount.load(), 1);
    ASSERT_EQ(items.Views.Count(), 1);

    items.DetachView(*editor);
    EXPECT_EQ(editor->GetGraphs().Count(), 0);
    EXPECT_EQ(editor->scaleX, nullptr);
    EXPECT_FALSE(editor->viewMinX.IsBound());
    EXPECT_EQ(analyzer->ViewCount.load(), 0);

    // An analyzer that goes while attached takes its items and its range binding with it.
    items.AttachView(*editor);
    editor->SetView(0.25, 0.75, 0.0, 1.0);
    analyzer.reset();
    EXPECT_EQ(editor->GetGraphs().Count(), 0);
    EXPECT_FALSE(editor->viewMaxX.IsBound());
    EXPECT_DOUBLE_EQ(editor->GetViewMinX(), 0.25);
}

TEST_F(YSpectrumAnalyzerItemsTest, APaintRefreshesTheShownCurvesUnderTheExternalLockAndDrawsWithoutIt)
{
    YDepthLock lock;
    YSpectrumAnalyzer analyzer;
    analyzer.ExternalLock = &lock;
    YSpectrumAnalyzerItems& items = *GetAnalyzerItems(analyzer);
    items.AttachView(*editor);
    YLockProbe probe(lock);
    editor->AddGraph(&probe, false);
    analyzer.Setup(48000.0, true);
    FeedSine(analyzer, 1000.0, 40);

    const int32_t takesBefore = lock.takes;
    // The plot of the whole view (a layout pass may have emptied it meanwhile).
    editor->clientRect = YRect{0, 0, width - 1, height - 1};
    editor->UpdatePlotArea();
    target.Fill(kBackground);
    editor->Paint(drawer);
    EXPECT_GT(lock.takes, takesBefore);
    EXPECT_EQ(probe.paints, 1);
    EXPECT_EQ(probe.depthSeen, 0);
    EXPECT_EQ(lock.depth, 0);

    // Curve 0 peaks at 1 kHz (point 1023 log(50) / log(1000), about 579); normalised to the
    // shown maximum it touches 0 dB there.
    const YSpectrumCurveGraph& curve = items.CurveItems[0];
    const int32_t peak =
        int32_t(std::max_element(curve.LevelCurve, curve.LevelCurve + kPoints) - curve.LevelCurve);
    EXPECT_NEAR(peak, 579, 6);
    EXPECT_NEAR(curve.LevelCurve[peak], 1.0, 1e-4);
    EXPECT_GT(analyzer.CurveMaximum, 0.01f);
    // The curve is drawn: the plot's column over 1 kHz is filled up to near its top.
    const int32_t column = int32_t(std::lround(255.0 * peak / 1023.0));
    bool filled = false;
    for (int32_t x = column - 2; x <= column + 2; ++x)
        filled = filled || At(x, 5) != kBackground;
    EXPECT_TRUE(filled);

    // The comparison item shown joins the maximum; hidden curves are not refreshed.
    std::fill(analyzer.ComparisonCurve, analyzer.ComparisonCurve + kPoints, 1000.0f);
    analyzer.ComparisonEnable = true;
    analyzer.UpdateProcessing(false);
    const float withComparison = items.RefreshShownItems(true);
    EXPECT_FLOAT_EQ(withComparison, *std::max_element(items.ComparisonItem.DisplayCurve,
                                                      items.ComparisonItem.DisplayCurve + kPoints));
    EXPECT_FLOAT_EQ(analyzer.CurveMaximum, withComparison);
    EXPECT_LT(items.RefreshShownItems(false), 100.0f);
    editor->RemoveGraph(&probe);
}

} // namespace spectrum_analyzer_items_test
} // namespace corvale
