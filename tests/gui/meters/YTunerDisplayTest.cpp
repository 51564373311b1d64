#include "gui/meters/YTunerDisplay.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/YSkinControlTestSupport.h"
#include "core/values/YValueText.h"
#include "dsp/colors/YColor.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "gui/meters/YTunerSettingsWindow.h"
#include "gui/plugin/YSkinTunerElement.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YSwitcher.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/windows/YControlEvent.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "module/YGuiTimer.h"
#include "plugin/properties/YProperty.h"
#include "gui/YDejaVuFontTest.h"
#include "support/DataRootSandbox.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace tuner_display_test
{

using D = YTunerDisplay;

// A display that counts its repaint requests.
struct CountingDisplay : D
{
    using D::D;
    void Invalidate() override { ++invalidated; }
    int32_t invalidated = 0;
};

// A started GUI module with a window holding a tuner display of 200 x 100 over an analysis set up
// for 48 kHz; the style's fonts are a fake face whose characters are 5 pixels wide (blanks 3).
class YTunerDisplayTest : public test::YControlBehaviourFixture
{
protected:
    YTunerDisplayTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        // The polyphonic view's own note font is a system font: the data root gets DejaVu, whatever
        // the tests before left in it.
        test::InstallDejaVuTestFonts();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        analysis.Setup(48000.0);
        display = Make(&analysis.detector, &analysis.tuner);
    }
    ~YTunerDisplayTest() override
    {
        CloseWindow();
        style.font = nullptr;
    }
    // A display of the analysis' record with the analysers given, its client area at the origin.
    CountingDisplay* Make(YPitchDetector* detector, YTuner* tuner, int32_t width = 200, int32_t height = 100)
    {
        auto* made = new CountingDisplay(window, YString("Tuner"), &analysis.settings, detector, tuner);
        made->clientRect = YRect{0, 0, width - 1, height - 1};
        return made;
    }
    // The calls of one paint of the whole display, or of one part of it.
    std::vector<std::string> Paint(D* shown)
    {
        test::YSkinRecordingDrawer drawer(200, 100);
        Prepare(drawer, shown);
        shown->Paint(drawer);
        return drawer.calls;
    }
    std::vector<std::string> PaintPitch(double frequency, double deviation, const char* name)
    {
        test::YSkinRecordingDrawer drawer(200, 100);
        Prepare(drawer, display);
        display->PaintSinglePitch(drawer, display->clientRect, frequency, deviation, YString(name));
        return drawer.calls;
    }
    void Prepare(YDrawer& drawer, D* shown)
    {
        drawer.paintContext = true;
        drawer.style = &style;
        drawer.control = shown;
    }
    static std::string Name(int32_t note)
    {
        const std::u16string units = FormatMIDINoteName(note).ToU16String();
        return std::string(units.begin(), units.end());
    }
    static std::string SlotColor(int32_t slot)
    {
        uint32_t color = 0;
        MakeIndexColor(color, slot, 128, 128);
        return test::ColorText(color);
    }
    void SetNotes(std::initializer_list<int32_t> notes)
    {
        int32_t slot = 0;
        for (int32_t note : notes)
            analysis.settings.Notes[slot++].store(note);
    }
    void Detect(int32_t slot, double deviation)
    {
        analysis.tuner.detected[slot].store(true);
        analysis.tuner.deviation[slot].store(deviation);
    }

    std::unique_ptr<YFont> font;
    YTunerAnalysis analysis;
    D* display = nullptr;
};

TEST_F(YTunerDisplayTest, ASwitchedOffDisplayDrawsOnlyItsNoticeAndIgnoresRepaintRequests)
{
    struct Case
    {
        bool detector;
        bool tuner;
        const char* notice;
    };
    const Case cases[] = {{true, true, "Disabled"}, {true, false, "Tuner Disabled"}, {false, true, "Chordpitch Disabled"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.notice);
        CountingDisplay* shown = Make(c.detector ? &analysis.detector : nullptr, c.tuner ? &analysis.tuner : nullptr);
        // A display with a detector follows TunerEnabled, one without it ChordpitchEnabled.
        analysis.settings.TunerEnabled.store(!c.detector);
        analysis.settings.ChordpitchEnabled.store(c.detector);
        EXPECT_FALSE(shown->IsDisplayEnabled());
        // The style's colour 1 (white) at alpha (255 x 80 + 80) / 256 = 80, one centred line.
        EXPECT_EQ(Paint(shown), (std::vector<std::string>{std::string("Text(0,0,199,99)50FFFFFF/25 ") + c.notice}));
        shown->Actualise();
        EXPECT_EQ(shown->invalidated, 0);
        analysis.settings.TunerEnabled.store(true);
        analysis.settings.ChordpitchEnabled.store(true);
        shown->Actualise();
        EXPECT_EQ(shown->invalidated, 1);
        delete shown;
    }
}

TEST_F(YTunerDisplayTest, TheSinglePitchViewShowsTheMeterTheNameColourTheCentsAndTheFrequency)
{
    // midX 99, midY 49, s 5: the meter spans the lower half; the centre mark is 99 - 4 .. 99 + 4.
    const std::string frame = "Rectangle(0,49,199,99)64000000";
    const std::string mark = "Fill(95,49,103,99)FF000000";
    // +0.004: "ok" without fills; the name a slight blend towards sharp (t = 8); a bar of
    // round(190 x 0.004) = 1 pixel in the in-tune colour.
    EXPECT_EQ(PaintPitch(440.97, 0.004, "A4"),
              (std::vector<std::string>{frame, "Fill(104,49,104,99)F03F7F4B", mark, "Text(0,0,199,49)FE3E7D4C/25 A4",
                                        "Text(0,0,66,49)FFFFFFFF/25 ok", "Text(133,0,199,49)FFFFFFFF/9 441.0 Hz"}));
    // -0.3: -30 cents over a flat fill of alpha 255, the flat name colour, a flat bar over
    // round(190 x 0.3) = 57 pixels left of the mark.
    EXPECT_EQ(PaintPitch(432.46, -0.3, "A4"),
              (std::vector<std::string>{frame, "Fill(38,49,94,99)F07F4040", mark, "Text(0,0,199,49)FF7F4040/25 A4",
                                        "Fill(0,0,66,49)FF7F4040", "Text(0,0,66,49)FFFFFFFF/25 -30",
                                        "Text(133,0,199,49)FFFFFFFF/9 432.5 Hz"}));
    // +0.1: +10 cents over a sharp fill of alpha 100 behind the frequency, a sharp bar of 19, the
    // name at t = 204.
    EXPECT_EQ(PaintPitch(442.55, 0.1, "A4"),
              (std::vector<std::string>{frame, "Fill(104,49,122,99)F03F647F", mark, "Text(0,0,199,49)FE3E6874/25 A4",
                                        "Text(0,0,66,49)FFFFFFFF/25 +10", "Fill(133,0,199,49)643F647F",
                                        "Text(133,0,199,49)FFFFFFFF/9 442.6 Hz"}));
    // A deviation of exactly 0 draws no bar.
    EXPECT_EQ(PaintPitch(440.0, 0.0, "A4").size(), 5u);
}

TEST_F(YTunerDisplayTest, ANameWiderThanTwoFifthsMovesToTheTwoTextLayoutWithoutTheFrequency)
{
    // 2 x 200 / 5 = 80: a name of 17 characters (85 pixels) is too wide.
    const std::vector<std::string> calls = PaintPitch(440.0, -0.1, "ABCDEFGHIJKLMNOPQ");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3], "Text(0,0,99,49)FE714C41/25 ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(calls[4], "Text(99,0,199,49)FE714C41/25 -10");
    // A frequency text of 80 pixels or more does the same (16 characters): no bar at 0.
    EXPECT_EQ(PaintPitch(123456789012.0, 0.0, "A4"),
              (std::vector<std::string>{"Rectangle(0,49,199,99)64000000", "Fill(95,49,103,99)FF000000",
                                        "Text(0,0,99,49)FF3F7F4B/25 A4", "Text(99,0,199,49)FF3F7F4B/25 ok"}));
}

TEST_F(YTunerDisplayTest, TheSinglePitchViewTakesStyleFontsSevenAndSixOrWithFlagFourFiveAndFour)
{
    struct FontIndexStyle : test::YTestStyle
    {
        YFont* GetFont(int32_t index, YControl*, uint8_t) override
        {
            asked.push_back(index);
            return font;
        }
        std::vector<int32_t> asked;
    };
    FontIndexStyle indexed;
    indexed.font = font.get();
    for (const uint8_t flags : {uint8_t(0), D::kStyleFonts54})
    {
        indexed.asked.clear();
        display->displayFlags = flags;
        test::YSkinRecordingDrawer drawer(200, 100);
        Prepare(drawer, display);
        drawer.style = &indexed;
        display->PaintSinglePitch(drawer, display->clientRect, 440.0, 0.0, YString("A4"));
        EXPECT_EQ(indexed.asked, flags == 0 ? (std::vector<int32_t>{7, 6}) : (std::vector<int32_t>{5, 4}));
    }
}

TEST_F(YTunerDisplayTest, TheNameColourBlendsBetweenInTuneAndTheFlatOrSharpColour)
{
    EXPECT_EQ(D::GetNoteColor(0.0), 0xFF3F7F4Bu);
    EXPECT_EQ(D::GetNoteColor(0.125), 0xFF3F647Fu);
    EXPECT_EQ(D::GetNoteColor(-0.4), 0xFF7F4040u);
    // t = round(8 x 0.0625 x 255) = 128: each channel (target x 128 + in-tune x 127) / 256.
    EXPECT_EQ(D::GetNoteColor(-0.0625), 0xFE5E5F45u);
    EXPECT_EQ(D::FormatCents(0.004), YString("ok"));
    EXPECT_EQ(D::FormatCents(-0.496), YString("-50"));
}

TEST_F(YTunerDisplayTest, TheAutomaticViewNeedsFiveDetectedStringsAndTheFlagsChooseTheView)
{
    // The default notes use slots 1 to 6; no pitch was found, so the single-pitch view is empty.
    for (int32_t slot = 1; slot <= 4; ++slot)
        Detect(slot, 0.0);
    EXPECT_FALSE(display->ShowsPolyphonicView());
    EXPECT_TRUE(Paint(display).empty());
    // A detected slot without a note does not count.
    Detect(7, 0.0);
    EXPECT_FALSE(display->ShowsPolyphonicView());
    Detect(5, 0.0);
    EXPECT_TRUE(display->ShowsPolyphonicView());
    EXPECT_EQ(Paint(display).size(), 6u);
    // No automatic view: always polyphonic; no chordpitch: never; no detector: always.
    analysis.tuner.detected[5].store(false);
    display->displayFlags = D::kColumns;
    EXPECT_TRUE(display->ShowsPolyphonicView());
    display->displayFlags = D::kColumns | D::kNoChordpitch;
    EXPECT_FALSE(display->ShowsPolyphonicView());
    std::unique_ptr<D> chordOnly(Make(nullptr, &analysis.tuner));
    EXPECT_TRUE(chordOnly->ShowsPolyphonicView());
}

TEST_F(YTunerDisplayTest, PolyphonicRowsStackFromTheBottomWithTheirBarsAndFadedUndetectedLabels)
{
    const int32_t notes[8] = {40, 45, 50, 55, 59, 64, 69, 76};
    SetNotes({40, 45, 50, 55, 59, 64, 69, 76});
    D* rows = Make(nullptr, &analysis.tuner, 100, 100);
    rows->displayFlags = 0;
    Detect(0, -0.1);
    Detect(1, 0.3);
    Detect(2, 0.005);
    Detect(6, -0.01);
    const std::vector<std::string> calls = Paint(rows);
    // Rows of 12, 12, 12, 12, 13, 13, 13 and 13 pixels from the bottom, each inset by g = 2.
    const int32_t bottoms[8] = {99, 87, 75, 63, 51, 38, 25, 12};
    const int32_t heights[8] = {12, 12, 12, 12, 13, 13, 13, 13};
    std::vector<std::string> expected;
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        const std::string cell = "(0," + std::to_string(bottoms[slot] - heights[slot] + 2) + ",99," +
                                 std::to_string(bottoms[slot] - 2) + ")";
        const std::string color = slot <= 2 || slot == 6 ? SlotColor(slot) : "1EFFFFFF";
        // The label "XX" is 10 wide: its edges are 44 and 54. Flat: 0.4 of the 45 pixels left of
        // 44; sharp (limited to 1): all 46 pixels right of 54.
        if (slot == 0)
            expected.push_back("Fill(27,89,44,97)" + color);
        if (slot == 1)
            expected.push_back("Fill(54,77,99,85)" + color);
        if (slot == 6)
            expected.push_back("Fill(43,14,44,23)" + color);
        expected.push_back("Text" + cell + color + "/25 " + Name(notes[slot]));
    }
    EXPECT_EQ(calls, expected);
    delete rows;
}

// Records the extra line spacing of the font of every text drawn.
class YLineSpacingDrawer : public test::YSkinRecordingDrawer
{
public:
    using YSkinRecordingDrawer::YSkinRecordingDrawer;
    using YSkinRecordingDrawer::AlignedTextOut;
    int32_t AlignedTextOut(YFont& font, const YRect& r, const YString& text, int32_t flags, const uint32_t& c,
                           int32_t blendMode) override
    {
        spacings.push_back(font.extraLineSpacing);
        return YSkinRecordingDrawer::AlignedTextOut(font, r, text, flags, c, blendMode);
    }
    std::vector<int32_t> spacings;
};

TEST_F(YTunerDisplayTest, ThePolyphonicViewsOwnNoteFontKeepsTwoPixelsBetweenLines)
{
    SetNotes({40, 45, -1, -1, -1, -1, -1, -1});
    D* rows = Make(nullptr, &analysis.tuner, 100, 100);
    const auto spacings = [&](uint8_t flags) {
        rows->displayFlags = flags;
        YLineSpacingDrawer drawer(200, 100);
        Prepare(drawer, rows);
        rows->Paint(drawer);
        return drawer.spacings;
    };
    // With its own fonts the note labels use the polyphonic font with its line spacing of 2;
    // the control's own font is left as it is.
    EXPECT_EQ(spacings(D::kOwnFonts), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(spacings(0), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(font->extraLineSpacing, 0);
    delete rows;
}

TEST_F(YTunerDisplayTest, PolyphonicColumnsTakeTheSlotHuesAndSkipUnusedSlots)
{
    SetNotes({-1, 40, -1, -1, -1, -1, 64, -1});
    D* columns = Make(nullptr, &analysis.tuner, 100, 100);
    columns->displayFlags = D::kColumns;
    Detect(1, -0.25);
    Detect(6, 0.125);
    // Two columns of 50 inset by 2; the fake face has no size value, so the label is 0 high at
    // row 49: flat fills below it to the bottom, sharp half of the 50 pixels above it.
    EXPECT_EQ(Paint(columns),
              (std::vector<std::string>{"Fill(2,49,48,99)" + SlotColor(1), "Text(2,0,48,99)" + SlotColor(1) + "/25 E2",
                                        "Fill(52,25,98,49)" + SlotColor(6), "Text(52,0,98,99)" + SlotColor(6) + "/25 E4"}));
    // No used note: nothing.
    SetNotes({-1, -1, -1, -1, -1, -1, -1, -1});
    EXPECT_TRUE(Paint(columns).empty());
    delete columns;
}

TEST_F(YTunerDisplayTest, AToneFedToTheDetectorIsNamedInTheDisplay)
{
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2.0 * 3.141592653589793 * 440.0 * double(i) / 48000.0));
    display->displayFlags = D::kNoChordpitch;
    EXPECT_TRUE(Paint(display).empty());
    analysis.Feed(tone.data(), int32_t(tone.size()));
    const std::vector<std::string> calls = Paint(display);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls.back().substr(0, 18), "Text(133,0,199,49)");
    EXPECT_NE(calls.back().find("440."), std::string::npos);
    bool named = false;
    for (const std::string& call : calls)
        named = named || call.find(" A4") != std::string::npos;
    EXPECT_TRUE(named);
    // With its own "Roboto" fonts (or the style's default faces) it still names the note.
    display->displayFlags = D::kNoChordpitch | D::kOwnFonts;
    const std::vector<std::string> own = Paint(display);
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const std::string& call) { return call.ends_with(" A4"); }));
}

TEST_F(YTunerDisplayTest, ClicksSwitchTheShownAnalysisAndARightClickOpensOneSettingsWindow)
{
    auto send = [](D* target, int32_t kind) {
        YControlEvent event;
        event.kind = kind;
        return target->HandleEvent(event);
    };
    EXPECT_EQ(send(display, YControlEvent::kLeftDown), 1);
    EXPECT_FALSE(analysis.settings.TunerEnabled.load());
    EXPECT_TRUE(analysis.settings.ChordpitchEnabled.load());
    send(display, YControlEvent::kLeftDoubleClick);
    EXPECT_TRUE(analysis.settings.TunerEnabled.load());
    std::unique_ptr<D> chordOnly(Make(nullptr, &analysis.tuner));
    send(chordOnly.get(), YControlEvent::kLeftDown);
    EXPECT_FALSE(analysis.settings.ChordpitchEnabled.load());
    EXPECT_TRUE(analysis.settings.TunerEnabled.load());

    EXPECT_EQ(display->GetSettingsWindow(), nullptr);
    EXPECT_EQ(send(display, YControlEvent::kRightDown), 1);
    YTunerSettingsWindow* opened = display->GetSettingsWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsShown());
    opened->HideWindow();
    send(display, YControlEvent::kRightDown);
    EXPECT_EQ(display->GetSettingsWindow(), opened);
    EXPECT_TRUE(opened->IsShown());
    EXPECT_EQ(opened->GetCaptionText(), YString("Tuner settings"));
}

TEST_F(YTunerDisplayTest, TheSkinElementRepaintsOnTheGuiTimerOnlyWhileEnabledAndShown)
{
    struct CountingElement : YSkinTunerElement
    {
        using YSkinTunerElement::YSkinTunerElement;
        void Invalidate() override { ++invalidated; }
        int32_t invalidated = 0;
    };
    test::FakeClock clock;
    YEditorTunerFeed feed;
    auto* element = new CountingElement(window, feed);
    element->size = YSize{200, 100};
    const auto run = [&clock](int64_t milliseconds) {
        for (int64_t i = 0; i < milliseconds; ++i)
        {
            clock.Advance(1);
            RunGuiTick();
        }
    };
    run(YSkinTunerElement::kRefreshMilliseconds);
    EXPECT_EQ(element->invalidated, 1);
    feed.analysis.settings.TunerEnabled.store(false);
    run(YSkinTunerElement::kRefreshMilliseconds);
    EXPECT_EQ(element->invalidated, 1);
    feed.analysis.settings.TunerEnabled.store(true);
    element->SetVisible(false);
    run(YSkinTunerElement::kRefreshMilliseconds);
    EXPECT_EQ(element->invalidated, 1);
    element->SetVisible(true);
    run(YSkinTunerElement::kRefreshMilliseconds);
    EXPECT_EQ(element->invalidated, 2);
    delete element;
}

// The settings window of a display over the fixture's analysis, on a private data root.
class YTunerSettingsWindowTest : public YTunerDisplayTest
{
protected:
    YTunerSettingsWindow& Open(D* shown)
    {
        shown->OpenSettingsWindow();
        return *shown->GetSettingsWindow();
    }
    static std::string Text(YControl* control)
    {
        const std::u16string units = static_cast<YValueButton*>(control)->GetValue()->GetText().ToU16String();
        return std::string(units.begin(), units.end());
    }

    test::DataRootSandbox sandbox{"tuner_settings"};
};

TEST_F(YTunerSettingsWindowTest, TheWindowHoldsItsControlsBoundToTheRecordHeldIntoTheirRanges)
{
    analysis.settings.BaseFrequency.store(500.0);
    analysis.settings.PitchDetectionMode.store(7);
    analysis.settings.Notes[7].store(300);
    YTunerSettingsWindow& window = Open(display);
    EXPECT_EQ(window.presets.GetTypeName(), YString("TunerSettings"));
    // Held into the controls' ranges, on the record too.
    EXPECT_EQ(analysis.settings.BaseFrequency.load(), 480.0);
    EXPECT_EQ(analysis.settings.PitchDetectionMode.load(), 2);
    EXPECT_EQ(analysis.settings.Notes[7].load(), 127);

    YKnob* base = window.GetBaseFrequencyKnob();
    EXPECT_EQ(base->GetName(), YString("BaseFrequency"));
    auto* frequency = static_cast<YRangedProperty<double>*>(base->GetValue());
    EXPECT_EQ(frequency->minimum, 400.0);
    EXPECT_EQ(frequency->maximum, 480.0);
    EXPECT_EQ(frequency->defaultValue, 440.0);
    EXPECT_NEAR(frequency->fineIncrement, 0.02, 1e-12);
    EXPECT_NEAR(frequency->coarseIncrement, 0.2, 1e-12);
    EXPECT_EQ(frequency->GetText(), YString("480.00 Hz"));
    EXPECT_EQ(window.GetModeSwitcher()->GetName(), YString("PitchDetectionMode"));
    EXPECT_EQ(window.GetModeSwitcher()->GetValue()->GetText(), YString("Loudest frequency"));
    EXPECT_EQ(window.GetAccuracyBox()->GetName(), YString("HighAccuracy"));
    EXPECT_TRUE(window.GetAccuracyBox()->IsChecked());
    const char* texts[8] = {"Off", "40 (E2)", "45 (A2)", "50 (D3)", "55 (G3)", "59 (B3)", "64 (E4)", "127 (G9)"};
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        YValueButton* note = window.GetNoteButton(slot);
        EXPECT_EQ(note->GetName(), YString(("Note" + std::to_string(slot + 1)).c_str()));
        EXPECT_EQ(Text(note), texts[slot]);
        auto* range = static_cast<YRangedProperty<int32_t>*>(note->GetValue());
        EXPECT_EQ(range->minimum, -1);
        EXPECT_EQ(range->maximum, 127);
        EXPECT_EQ(range->fineIncrement, 1);
        EXPECT_EQ(range->coarseIncrement, 10);
    }
    // Both panels are enabled with both analysers; each is disabled without its analyser.
    EXPECT_TRUE(window.GetModeSwitcher()->GetParent()->IsEnabled());
    EXPECT_TRUE(window.GetNoteButton(0)->GetParent()->IsEnabled());
    std::unique_ptr<D> chordOnly(Make(nullptr, &analysis.tuner));
    YTunerSettingsWindow& chordWindow = Open(chordOnly.get());
    EXPECT_FALSE(chordWindow.GetModeSwitcher()->GetParent()->IsEnabled());
    EXPECT_TRUE(chordWindow.GetNoteButton(0)->GetParent()->IsEnabled());
    std::unique_ptr<D> pitchOnly(Make(&analysis.detector, nullptr));
    EXPECT_FALSE(Open(pitchOnly.get()).GetNoteButton(0)->GetParent()->IsEnabled());
}

TEST_F(YTunerSettingsWindowTest, EditsReachTheRecordAndTheAnalysersAtOnce)
{
    YTunerSettingsWindow& window = Open(display);
    const auto edit = [](YControl* control, auto change) {
        change();
        control->ExecuteOnChange();
    };
    // A base frequency edit renames the detected pitch and moves the polyphonic targets at once.
    YValueProperty* base = window.GetBaseFrequencyKnob()->GetValue();
    edit(window.GetBaseFrequencyKnob(), [&] { base->SetText(YString("432")); });
    EXPECT_EQ(analysis.settings.BaseFrequency.load(), 432.0);
    EXPECT_NEAR(analysis.tuner.targets[1].load(), 432.0 * std::exp2((40 - 69) / 12.0), 1e-9);

    YValueProperty* note = window.GetNoteButton(0)->GetValue();
    edit(window.GetNoteButton(0), [&] { note->SetText(YString("69")); });
    EXPECT_EQ(analysis.settings.Notes[0].load(), 69);
    EXPECT_NEAR(analysis.tuner.targets[0].load(), 432.0, 1e-9);

    // Accuracy off: the detector's transform grows to 16384 points at 48 kHz.
    EXPECT_EQ(analysis.detector.GetSize(), 4096);
    edit(window.GetAccuracyBox(), [&] { window.GetAccuracyBox()->SetChecked(false, false); });
    EXPECT_FALSE(analysis.settings.HighAccuracy.load());
    EXPECT_EQ(analysis.detector.GetSize(), 16384);

    edit(window.GetModeSwitcher(), [&] { window.GetModeSwitcher()->GetValue()->SetText(YString("Spectrum")); });
    EXPECT_EQ(analysis.settings.PitchDetectionMode.load(), 1);
}

TEST_F(YTunerSettingsWindowTest, APresetLoadedThroughTheWindowReachesBothAnalysersAndTheControls)
{
    YTunerSettingsWindow& window = Open(display);
    // A preset as the display stores it.
    YPitchDetectionSettings stored;
    stored.BaseFrequency.store(450.0);
    stored.HighAccuracy.store(false);
    stored.Notes[1].store(41);
    stored.PitchDetectionMode.store(2);
    YXMLNode preset;
    YStoreContext storing(1, &preset);
    stored.Store(storing);

    ASSERT_TRUE(window.presets.LoadPresetNode(preset));
    EXPECT_EQ(analysis.settings.BaseFrequency.load(), 450.0);
    EXPECT_EQ(analysis.settings.Notes[1].load(), 41);
    // The tuner's targets and the detector's transform follow the loaded record.
    EXPECT_NEAR(analysis.tuner.targets[1].load(), 450.0 * std::exp2((41 - 69) / 12.0), 1e-9);
    EXPECT_EQ(analysis.detector.GetSize(), 16384);
    // The controls show it.
    EXPECT_EQ(window.GetBaseFrequencyKnob()->GetValue()->GetText(), YString("450.00 Hz"));
    EXPECT_FALSE(window.GetAccuracyBox()->IsChecked());
    EXPECT_EQ(Text(window.GetNoteButton(1)), "41 (F2)");
    EXPECT_EQ(window.GetModeSwitcher()->GetValue()->GetText(), YString("Loudest frequency"));

    // Saving stores the record as the display's preset content.
    YXMLNode saved;
    ASSERT_TRUE(display->SavePreset(saved, 0, nullptr, true, YString("Saved")));
    YPitchDetectionSettings reread;
    YStoreContext loading(0, &saved);
    reread.Store(loading);
    EXPECT_EQ(reread.BaseFrequency.load(), 450.0);
    EXPECT_EQ(reread.Notes[1].load(), 41);
}

TEST_F(YTunerSettingsWindowTest, AnAnalysisThatGoesFirstTakesTheSettingsWindowWithIt)
{
    struct Releasing : D
    {
        using D::D;
        using D::ReleaseAnalysis;
    };
    auto* shown = new Releasing(window, YString("Tuner"), &analysis);
    shown->clientRect = YRect{0, 0, 199, 99};
    shown->OpenSettingsWindow();
    ASSERT_NE(shown->GetSettingsWindow(), nullptr);
    shown->ReleaseAnalysis();
    EXPECT_EQ(shown->GetSettingsWindow(), nullptr);
    EXPECT_FALSE(shown->IsDisplayEnabled());
    EXPECT_TRUE(Paint(shown).empty());
    // Clicks do nothing now.
    shown->ToggleEnabled();
    shown->OpenSettingsWindow();
    EXPECT_EQ(shown->GetSettingsWindow(), nullptr);
    EXPECT_TRUE(analysis.settings.TunerEnabled.load());
    YXMLNode preset;
    EXPECT_FALSE(shown->LoadPreset(preset));
}

} // namespace tuner_display_test
} // namespace corvale
