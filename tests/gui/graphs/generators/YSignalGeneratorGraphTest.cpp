#include "gui/graphs/generators/YSignalGeneratorGraph.h"

#include "gui/YFakeFontFace.h"
#include "gui/YGraphItemTestSupport.h"
#include "gui/graphs/YGraphPointerInput.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace signal_generator_graph_test
{

using Ev = YControlEvent;

int32_t Channel(uint32_t pixel, int shift)
{
    return int32_t((pixel >> shift) & 0xFFu);
}

// Four harmonics over a plot of 162 x 121 pixels: each harmonic is 40 pixels wide (harmonic i
// spans x from 1 + 40 i to 40 (i + 1)) and a value v stands int(119 v) pixels above row 119. The
// bars are white (style colour 1), the highlight blue (style colour 4 = 0).
class YSignalGeneratorGraphPaintTest : public test::YGraphItemFixture
{
protected:
    YSignalGeneratorGraphPaintTest() : YGraphItemFixture(162, 121)
    {
        style.colors[0] = 0xFF0000FFu;
        font = test::MakeFakeFont();
        style.font = font.get();
        graph.values = values;
        graph.count = &count;
        editor->AddGraph(&graph, false);
    }
    ~YSignalGeneratorGraphPaintTest() override
    {
        editor->RemoveGraph(&graph);
        CloseWindow();
    }

    std::unique_ptr<YFont> font;
    float values[64] = {1.0f, 0.5f, 0.25f, 0.5f};
    int32_t count = 4;
    YSignalGeneratorGraph graph;
};

TEST_F(YSignalGeneratorGraphPaintTest, BarsGrowFromTheDefaultAndOctavesGetABandTheHighlightAndALabel)
{
    PaintItem(graph);
    // Harmonic 3 is no octave: a white bar at alpha 220, inset by one pixel, nothing above it.
    const uint32_t plain = At(100, 100);
    EXPECT_NEAR(Channel(plain, 0), 220, 1);
    EXPECT_NEAR(Channel(plain, 16), 220, 1);
    EXPECT_EQ(At(100, 89), kBackground) << "the bar ends at 119 - int(119 x 0.25)";
    EXPECT_EQ(At(100, 90), plain);
    EXPECT_EQ(At(81, 100), kBackground) << "one pixel inset at the left";
    EXPECT_EQ(At(120, 100), kBackground) << "and at the right";
    EXPECT_EQ(At(82, 100), plain);

    // Harmonic 2 is an octave: the band across the whole value extent in the highlight colour at
    // alpha 100 (gaps included), the bar mixed towards the highlight.
    const uint32_t band = At(60, 30);
    EXPECT_NEAR(Channel(band, 0), 100, 1);
    EXPECT_EQ(Channel(band, 16), 0);
    EXPECT_EQ(At(41, 30), band);
    const uint32_t octaveBar = At(45, 100);
    EXPECT_GT(Channel(octaveBar, 0), Channel(octaveBar, 16) + 20);
    EXPECT_GT(Channel(octaveBar, 16), 120);

    // Labels: black on the bright bars, read upwards from 5 pixels above the bottom; only
    // harmonics 1, 2 and 4 have one.
    EXPECT_LT(Channel(At(20, 100), 16), 60) << "the fundamental's label over its bar";
    ASSERT_NE(graph.GetCachedLabel(0), nullptr);
    EXPECT_EQ(graph.GetCachedLabel(0)->text, "Fundamental");
    ASSERT_NE(graph.GetCachedLabel(1), nullptr);
    EXPECT_EQ(graph.GetCachedLabel(1)->text, "+1 oct");
    ASSERT_NE(graph.GetCachedLabel(3), nullptr);
    EXPECT_EQ(graph.GetCachedLabel(3)->text, "+2 oct");
    EXPECT_EQ(graph.GetCachedLabel(2), nullptr);
    EXPECT_EQ(YSignalGeneratorGraph::GetLabelText(7), "+3 oct");
    EXPECT_EQ(YSignalGeneratorGraph::GetLabelText(5), "");

    // A second paint takes the cached labels and paints the same pixels.
    const YSignalGeneratorGraphLabel* cached = graph.GetCachedLabel(0);
    const std::vector<uint32_t> first(target.GetPixels(), target.GetPixels() + width * height);
    PaintItem(graph);
    EXPECT_EQ(graph.GetCachedLabel(0), cached);
    EXPECT_EQ(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + width * height), first);
}

TEST_F(YSignalGeneratorGraphPaintTest, AValueBelowTheDefaultDrawsDownwardsAndNarrowHarmonicsDrawNothing)
{
    graph.defaultValue = 0.5;
    values[2] = 0.2f;
    PaintItem(graph);
    // From 119 - int(59.5) = 60 down to 119 - int(23.8) = 96.
    EXPECT_EQ(At(100, 59), kBackground);
    EXPECT_NE(At(100, 60), kBackground);
    EXPECT_NE(At(100, 96), kBackground);
    EXPECT_EQ(At(100, 97), kBackground);

    // 40 harmonics in a plot 30 pixels wide: less than a pixel each, so not even the octave bands
    // show.
    count = 40;
    for (float& each : values)
        each = 1.0f;
    editor->clientRect = YRect{0, 0, 29, 120};
    editor->UpdatePlotArea();
    PaintItem(graph);
    EXPECT_TRUE(IsBlank());
    count = 0;
    editor->clientRect = YRect{0, 0, width - 1, height - 1};
    editor->UpdatePlotArea();
    PaintItem(graph);
    EXPECT_TRUE(IsBlank()) << "no harmonics";
}

TEST_F(YSignalGeneratorGraphPaintTest, RowsRunDownwardsWithValuesToTheRightAndAlternatingAlphas)
{
    graph.options = 0;
    PaintItem(graph);
    // Harmonic 3 spans rows 60..89 (29.75 pixels each), inset to 61..88, and its value 0.25
    // reaches int(160 x 0.25) = 40 pixels right of the plot's inner edge; an even, non-octave
    // harmonic takes 100/256 of the bar alpha.
    const uint32_t bar = At(20, 70);
    EXPECT_NEAR(Channel(bar, 0), 86, 1);
    EXPECT_EQ(At(41, 70), bar);
    EXPECT_EQ(At(42, 70), kBackground);
    EXPECT_EQ(At(20, 60), kBackground);
    EXPECT_EQ(At(20, 88), bar);
    EXPECT_EQ(At(20, 89), kBackground);
    EXPECT_EQ(graph.GetCachedLabel(0), nullptr) << "rows draw their labels as text";
}

// Ten harmonics of a generator over a plot of 101 x 201 pixels: harmonic h lies at x = 10 h ..
// 10 h + 9, a value t (range 0..1) at y = 200 - 200 t.
class YSignalGeneratorGraphInputTest : public test::YGraphItemFixture, public YEventSubscriber
{
protected:
    YSignalGeneratorGraphInputTest() : YGraphItemFixture(101, 201)
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        editor->SetFlag(control_flags::kSizePassSetsSize, false);
        editor->size = YSize{101, 201};
        OpenWindow();
        generator.HarmonicCount = 10;
        for (float& each : generator.editedHarmonics.magnitudes)
            each = 0.5f;
        graph.values = generator.editedHarmonics.magnitudes;
        graph.count = &generator.HarmonicCount;
        graph.RelayTo(generator, YSignalGenerator::kIndexedHarmonicLevels);
        generator.indexedSettingChanged[YSignalGenerator::kIndexedHarmonicLevels].Subscribe(
            this, [this](const YSignalGeneratorSettingPayload& payload) { announced.push_back(payload.index); });
        editor->AddGraph(&graph, false);
        fake->modalScript = [this](YControl* running) {
            auto* menu = dynamic_cast<YPopupMenu*>(running);
            ASSERT_NE(menu, nullptr);
            menuTexts.clear();
            for (int32_t i = 0; i < menu->GetMenuItems().GetCount(); ++i)
                menuTexts.push_back(menu->GetListItem(i)->GetValue());
            if (chooseDefault)
            {
                menu->SelectItem(0, false);
                menu->ActivateCurrent();
            }
        };
    }
    ~YSignalGeneratorGraphInputTest() override
    {
        fake->modalScript = nullptr;
        UnsubscribeAll();
        editor->RemoveGraph(&graph);
        CloseWindow();
    }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0)
    {
        return SendTo(graph, kind, at, modifiers, touch);
    }
    float Value(int32_t harmonic) const { return generator.editedHarmonics.magnitudes[harmonic]; }

    std::unique_ptr<YFont> font;
    YSignalGenerator generator;
    YSignalGeneratorGraph graph;
    std::vector<int32_t> announced;
    std::vector<intptr_t> menuTexts;
    bool chooseDefault = true;
};

TEST_F(YSignalGeneratorGraphInputTest, AbsoluteEditsFollowThePointerAndQuantiseHalfToEven)
{
    EXPECT_EQ(Send(Ev::kLeftDown, {35, 50}), 1);
    EXPECT_FLOAT_EQ(Value(3), 0.75f);
    EXPECT_EQ(Send(Ev::kMouseMove, {55, 150}), 1);
    EXPECT_FLOAT_EQ(Value(5), 0.25f) << "a drag edits every harmonic it crosses";
    EXPECT_EQ(Send(Ev::kMouseMove, {55, 260}), 1);
    EXPECT_FLOAT_EQ(Value(5), 0.0f) << "held to the range";
    EXPECT_EQ(Send(Ev::kLeftUp, {55, 260}), 1);
    EXPECT_EQ(announced, (std::vector<int32_t>{3, 5, 5}));

    struct Case
    {
        int32_t y;
        float stored;
    };
    // Steps 5 on 0..1: 0.6 stores 0.5, 0.63 stores 0.75; halves (0.625, 0.375) go to the even step.
    graph.steps = 5;
    for (const Case c : {Case{80, 0.5f}, Case{74, 0.75f}, Case{75, 0.5f}, Case{125, 0.5f}, Case{150, 0.25f}})
    {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        Send(Ev::kLeftDown, {15, c.y});
        Send(Ev::kLeftUp, {15, c.y});
        EXPECT_FLOAT_EQ(Value(1), c.stored);
    }
    // A pointer off the harmonics changes nothing but the event still counts.
    announced.clear();
    EXPECT_EQ(Send(Ev::kLeftDown, {-5, 50}), 1);
    EXPECT_EQ(Send(Ev::kLeftUp, {-5, 50}), 1);
    EXPECT_TRUE(announced.empty());
}

TEST_F(YSignalGeneratorGraphInputTest, ACtrlDragMovesTheLockedHarmonicFinelyWithThePointerPutBack)
{
    fake->pointerMovesTo.clear();
    Send(Ev::kLeftDown, {35, 100}, Ev::kControlKey);
    EXPECT_TRUE(announced.empty()) << "no movement, no change";
    Send(Ev::kMouseMove, {35, 90}, Ev::kControlKey);
    EXPECT_NEAR(Value(3), 0.51, 1e-6);
    // The pointer went back, so the next move counts from the press point again, and crossing
    // other harmonics keeps editing the locked one.
    Send(Ev::kMouseMove, {75, 80}, Ev::kControlKey);
    EXPECT_NEAR(Value(3), 0.53, 1e-6);
    EXPECT_FLOAT_EQ(Value(7), 0.5f);
    EXPECT_EQ(graph.GetLockedHarmonic(0), 3);
    EXPECT_EQ(fake->pointerMovesTo, (std::vector<YPoint>{{35, 100}, {35, 100}}));
    EXPECT_EQ(graph.GetCursor(*editor, {0, 0}), 6) << "the fake reports no Ctrl held";
    Send(Ev::kLeftUp, {75, 80});
    EXPECT_EQ(graph.GetCursor(*editor, {0, 0}), -1);

    // A touch pointer is not warped: its moves count from where it is.
    fake->pointerMovesTo.clear();
    Send(Ev::kLeftDown, {55, 100}, Ev::kControlKey, 2);
    Send(Ev::kMouseMove, {55, 90}, Ev::kControlKey, 2);
    Send(Ev::kMouseMove, {55, 80}, Ev::kControlKey, 2);
    EXPECT_NEAR(Value(5), 0.52, 1e-6);
    EXPECT_TRUE(fake->pointerMovesTo.empty());
    Send(Ev::kLeftUp, {55, 80}, 0, 2);
    EXPECT_EQ(announced, (std::vector<int32_t>{3, 3, 5, 5}));
}

TEST_F(YSignalGeneratorGraphInputTest, TheRightButtonResetsWithCtrlAloneAndOtherwiseOpensTheMenu)
{
    // Only Ctrl: a reset without a menu; a right drag resets every harmonic it crosses.
    EXPECT_EQ(Send(Ev::kRightDown, {25, 50}, Ev::kControlKey), 1);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    EXPECT_EQ(Send(Ev::kMouseMove, {45, 50}, Ev::kControlKey), 1);
    EXPECT_FLOAT_EQ(Value(4), 0.0f);
    EXPECT_EQ(Send(Ev::kRightUp, {45, 50}), 1);
    EXPECT_TRUE(fake->modalRuns.empty());
    EXPECT_EQ(announced, (std::vector<int32_t>{2, 4}));

    // Ctrl with Shift opens the menu; its "Default value" resets; "Help" only with a help text.
    EXPECT_EQ(Send(Ev::kRightDown, {65, 50}, Ev::kControlKey | Ev::kShiftKey), 1);
    EXPECT_EQ(fake->modalRuns.size(), 1u);
    EXPECT_EQ(menuTexts, (std::vector<intptr_t>{graph_reset_menu::kDefaultValue}));
    EXPECT_FLOAT_EQ(Value(6), 0.0f);
    Send(Ev::kRightUp, {65, 50});
    editor->help = YString("The harmonics' levels.");
    chooseDefault = false;
    Send(Ev::kRightDown, {75, 50});
    Send(Ev::kRightUp, {75, 50});
    EXPECT_EQ(menuTexts, (std::vector<intptr_t>{graph_reset_menu::kDefaultValue, graph_reset_menu::kHelp}));
    EXPECT_FLOAT_EQ(Value(7), 0.5f) << "a cancelled menu changes nothing";

    // With the swap flag the plain right click resets and Ctrl opens the menu.
    RightButtonResetSwapped().store(true);
    Send(Ev::kRightDown, {85, 50});
    Send(Ev::kRightUp, {85, 50});
    RightButtonResetSwapped().store(false);
    EXPECT_FLOAT_EQ(Value(8), 0.0f);
    EXPECT_EQ(fake->modalRuns.size(), 2u);
}

TEST_F(YSignalGeneratorGraphInputTest, UnmatchedReleasesFarPointersAndEmptyGraphsAreNotHandled)
{
    EXPECT_EQ(Send(Ev::kLeftUp, {35, 50}), 0);
    EXPECT_EQ(Send(Ev::kRightUp, {35, 50}), 0);
    EXPECT_EQ(Send(Ev::kRightDoubleClick, {35, 50}), 0);
    EXPECT_EQ(Send(Ev::kMouseMove, {35, 50}), 0);
    // Pointer numbers past the sixteen records are ignored.
    for (const int32_t pointer : {16, 40, -1})
    {
        EXPECT_EQ(Send(Ev::kLeftDown, {35, 50}, 0, pointer), 0);
        EXPECT_EQ(Send(Ev::kMouseMove, {35, 0}, 0, pointer), 0);
    }
    EXPECT_FLOAT_EQ(Value(3), 0.5f);
    // Focus loss ends every press.
    Send(Ev::kLeftDown, {35, 50});
    Send(Ev::kLeftDown, {45, 50}, 0, 15);
    EXPECT_EQ(Send(Ev::kFocusLost, {0, 0}), 0);
    EXPECT_EQ(Send(Ev::kLeftUp, {35, 50}), 0);
    EXPECT_EQ(Send(Ev::kLeftUp, {45, 50}, 0, 15), 0);
    generator.HarmonicCount = 0;
    EXPECT_EQ(Send(Ev::kLeftDown, {35, 50}), 0);
}

} // namespace signal_generator_graph_test
} // namespace corvale
