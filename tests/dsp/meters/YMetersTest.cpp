/*
 * Runs the meters panel against displays that count the requests they get. Setup gives the panel
 * its rate and channel count; Activate passes them on to the data objects and applies settings
 * that were loaded while nothing was shown; Update refreshes the views, the curves or both. Store
 * works in both directions, chosen by the context, and while the panel is inactive it works on
 * held settings instead of the live fields. The last tests cover the period analyser's frame size
 * and a view's menu command.
 */
#include "dsp/meters/YMeters.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace meters_test
{

// Records what the meters ask of their displays.
struct RecordingDisplays : YMeterDisplays
{
    void RepaintDisplays() override { ++repaints; }
    bool IsModeControlShown() override { return modeShown; }
    void UpdateViews() override { ++views; }
    void AdvanceCurves() override { ++curves; }
    void UpdateControls() override { ++controls; }
    void SetupDisplays() override { ++setups; }

    bool modeShown = true;
    int32_t repaints = 0;
    int32_t views = 0;
    int32_t curves = 0;
    int32_t controls = 0;
    int32_t setups = 0;
};

// In these cases both answers need the panel to be active, not paused and enabled, and either
// shown or keptRunning. After that the mode decides: with a mode control, mode 0 serves the level
// views and mode 1 the curves. processHiddenGraphs lifts that choice but not the panel's own
// conditions, as the fourth and fifth case show.
TEST(YMetersTest, ActivityFollowsTheFlagsTheModeAndTheModeControl)
{
    struct Case
    {
        bool active, paused, enabled, shown, keptRunning, modeControl;
        uint8_t mode;
        bool hidden;
        bool isActive, needsData;
    };
    // isActive for a view that is on; needsData for a curve that is on and visible.
    const Case cases[] = {
        {true, false, true, true, false, false, 0, false, true, true},
        {false, false, true, true, false, false, 0, false, false, false},
        {true, true, true, true, false, false, 0, false, false, false},
        {true, false, false, true, false, false, 0, true, false, false},
        {true, false, true, false, false, false, 0, true, false, false},
        // Hidden but kept running by the display object.
        {true, false, true, false, true, false, 0, false, true, true},
        // With a mode control: the level bars in mode 0, the curves otherwise.
        {true, false, true, true, false, true, 0, false, true, false},
        {true, false, true, true, false, true, 1, false, false, true},
        // Hidden graphs are processed whatever the mode.
        {true, false, true, true, false, true, 0, true, true, true},
        // Without a mode control the mode does not matter.
        {true, false, true, true, false, false, 1, false, true, true},
    };
    YMeterSource on(YString("on"));
    YMeterSource off(YString("off"));
    off.firstFlag = false;
    YMeterSource invisible(YString("invisible"));
    invisible.visible = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.active << c.paused << c.enabled << c.shown << c.keptRunning
                                        << c.modeControl << int(c.mode) << c.hidden);
        YMeters meters(48.0);
        meters.active = c.active;
        meters.paused = c.paused;
        meters.enabled = c.enabled;
        meters.shown = c.shown;
        meters.keptRunning = c.keptRunning;
        meters.hasModeControl = c.modeControl;
        meters.SetMode(c.mode);
        meters.processHiddenGraphs = c.hidden;
        EXPECT_EQ(meters.IsActive(&on), c.isActive);
        EXPECT_EQ(meters.NeedsData(&on), c.needsData);
        EXPECT_FALSE(meters.IsActive(&off));
        // processHiddenGraphs also overrides a curve's own firstFlag and visible, so both curves
        // get data exactly when the panel needs data and hidden graphs are processed. IsActive
        // makes no such exception for a view that is off.
        EXPECT_EQ(meters.NeedsData(&off), c.needsData && c.hidden);
        EXPECT_EQ(meters.NeedsData(&invisible), c.needsData && c.hidden);
    }
    // The mode can be a byte the owner shares.
    std::atomic<uint8_t> shared{1};
    YMeters meters(48.0);
    // The panel reads and writes the mode through this pointer from now on. The byte is declared
    // before the meters and so outlives them.
    meters.ShareMode(&shared);
    EXPECT_EQ(meters.GetMode(), 1);
    meters.SetMode(0);
    EXPECT_EQ(shared.load(), 0);
}

TEST(YMetersTest, SetUpLimitsTheShownChannelsAndARateOfZeroLeavesEverythingAlone)
{
    YMeters meters(48.0);
    auto* source = new YLevelMeterProcessor();
    // The panel takes ownership; the plain pointer is for looking at the source while meters
    // exists.
    meters.AddSource(std::unique_ptr<YMeterProcessor>(source));
    RecordingDisplays displays;
    meters.displays = &displays;
    meters.Setup(12, 48000.0);
    EXPECT_EQ(meters.GetMaximumChannels(), 8);
    EXPECT_EQ(meters.GetFirstShownChannel(), 0);
    EXPECT_EQ(meters.GetSamplesPerStep(), 240);
    EXPECT_EQ(displays.repaints, 1);
    // Inactive meters leave their data objects for the first look, which sets them up.
    EXPECT_EQ(source->GetChannelCount(), 0);
    EXPECT_TRUE(meters.HasPendingSourceSetup());
    meters.Activate();
    EXPECT_EQ(source->GetChannelCount(), 8);
    EXPECT_DOUBLE_EQ(source->GetSampleRate(), 48000.0);
    EXPECT_FALSE(meters.HasPendingSourceSetup());
    // Active meters set a new rate up at once.
    meters.Setup(2, 44100.0);
    EXPECT_EQ(source->GetChannelCount(), 2);
    EXPECT_DOUBLE_EQ(source->GetSampleRate(), 44100.0);

    YMeters idle(48.0);
    auto* untouched = new YLevelMeterProcessor();
    idle.AddSource(std::unique_ptr<YMeterProcessor>(untouched));
    RecordingDisplays none;
    idle.displays = &none;
    idle.active = true;
    // The panel is active, so a valid rate would set the source up at once. A rate of 0 must leave
    // it at zero channels and make the following Update do nothing.
    idle.Setup(2, 0.0);
    EXPECT_EQ(untouched->GetChannelCount(), 0);
    none.repaints = 0;
    idle.Update();
    EXPECT_EQ(none.repaints + none.views + none.curves, 0);
}

TEST(YMetersTest, UpdateRefreshesOnlyTheDisplayInUseWhileAnybodyLooks)
{
    struct Case
    {
        bool modeControl;
        bool modeShown;
        uint8_t mode;
        int32_t views, curves, repaints;
    };
    // Without a mode control one update moves both views and curves, even though modeShown is
    // false; with one, mode 0 moves the views and mode 1 the curves. A mode control that is not
    // shown means nobody looks, so nothing is refreshed.
    for (const Case c : {Case{false, false, 0, 1, 1, 1}, Case{true, true, 0, 1, 0, 1}, Case{true, true, 1, 0, 1, 1},
                         Case{true, false, 0, 0, 0, 0}})
    {
        YMeters meters(48.0);
        RecordingDisplays displays;
        displays.modeShown = c.modeShown;
        meters.displays = &displays;
        meters.Setup(2, 48000.0);
        meters.active = true;
        meters.hasModeControl = c.modeControl;
        meters.SetMode(c.mode);
        // Setup has already asked for a repaint; clearing the count leaves the requests made by
        // Update.
        displays.repaints = 0;
        meters.Update();
        EXPECT_EQ(displays.views, c.views);
        EXPECT_EQ(displays.curves, c.curves);
        EXPECT_EQ(displays.repaints, c.repaints);
        EXPECT_EQ(meters.shown.load(), c.modeShown || !c.modeControl);
    }
}

TEST(YMetersTest, SettingsLoadedWithoutADisplayAreKeptAndApplyOnActivation)
{
    YXMLNode loaded("DynamicMeters2");
    loaded.SetAttribute(YHashedName("SecondsPerPixel"), YVariant(0.01));
    loaded.SetAttribute(YHashedName("Enabled"), YVariant(int8_t(0)));
    loaded.SetAttribute(YHashedName("Mode"), YVariant(int32_t(1)));
    // Child elements are named after the source plus a letter, M for a meter view and T for a
    // curve, so a view and a curve can both be called Input.
    loaded.GetOrAddSubItem(YString::Literal("InputM").GetRef())->SetAttribute(YHashedName("DisplayMaximum"),
                                                                             YVariant(int8_t(1)));
    YMeters meters(48.0);
    meters.AddMeterView(std::make_unique<YMeterSource>(YString("Input")));
    meters.AddCurve(std::make_unique<YTimeGraph>(YString("Input")));
    YStoreContext load(0, &loaded);
    meters.Store(load);
    EXPECT_TRUE(meters.HasPendingSettings());
    // The panel is inactive, so loading puts the settings aside and the live fields stay at their
    // defaults until Activate.
    EXPECT_DOUBLE_EQ(meters.secondsPerPixel, YMeters::kDefaultSecondsPerPixel);

    // Stored back unchanged while nothing shows them.
    YXMLNode kept("DynamicMeters2");
    YStoreContext keep(YStoreContext::kStoring, &kept);
    meters.Store(keep);
    EXPECT_DOUBLE_EQ(FindStoredValue(&kept, "SecondsPerPixel")->GetDouble(), 0.01);
    EXPECT_NE(kept.FindSubItem(YString::Literal("InputM").GetRef()), nullptr);

    // A display with a mode control appears: the held settings apply.
    meters.hasModeControl = true;
    meters.Activate();
    EXPECT_FALSE(meters.HasPendingSettings());
    EXPECT_DOUBLE_EQ(meters.secondsPerPixel, 0.01);
    EXPECT_FALSE(meters.enabled.load());
    EXPECT_EQ(meters.GetMode(), 1);
    EXPECT_TRUE(meters.GetView(0).displayMaximum);

    // Stored sparsely: nothing at its default, the options only where offered.
    meters.enabled = true;
    meters.GetView(0).displayMaximum = false;
    // Options are written just when the panel stores or offers them. TimeGraphStatic defaults to
    // true, so false has to be written; DetectSecondsPerPixel stays out because period detection
    // is not offered here.
    meters.storesTimeGraphStatic = true;
    meters.timeGraphStatic = false;
    meters.offersTempoSync = true;
    meters.tempoSyncValue = 3;
    YXMLNode stored("DynamicMeters2");
    YStoreContext save(YStoreContext::kStoring, &stored);
    meters.Store(save);
    EXPECT_EQ(FindStoredValue(&stored, "Enabled"), nullptr);
    EXPECT_EQ(FindStoredValue(&stored, "Mode")->GetInt(), 1);
    EXPECT_FALSE(FindStoredValue(&stored, "TimeGraphStatic")->GetBool());
    EXPECT_EQ(FindStoredValue(&stored, "TempoSyncValue")->GetInt(), 3);
    EXPECT_EQ(FindStoredValue(&stored, "DetectSecondsPerPixel"), nullptr);
    // A view or curve whose settings are at their defaults gets no child element at all, not even
    // an empty one.
    EXPECT_EQ(stored.FindSubItem(YString::Literal("InputM").GetRef()), nullptr);
    EXPECT_EQ(stored.FindSubItem(YString::Literal("InputT").GetRef()), nullptr);

    // Loading a state without them gives the defaults back.
    YXMLNode bare("DynamicMeters2");
    meters.GetView(0).displayMaximum = true;
    YStoreContext readBare(0, &bare);
    // The panel is active now, so this load applies at once. A missing entry has to reset its
    // field; otherwise mode 1 and the flags of the previous state would leak into the new one.
    meters.Store(readBare);
    EXPECT_TRUE(meters.enabled.load());
    EXPECT_TRUE(meters.timeGraphStatic.load());
    EXPECT_EQ(meters.GetMode(), 0);
    EXPECT_FALSE(meters.GetView(0).displayMaximum);
}

TEST(YMetersTest, SettingsOutliveTheDisplayThatShowedThem)
{
    YMeters meters(48.0);
    meters.AddCurve(std::make_unique<YTimeGraph>(YString("Input")));
    meters.Activate();
    // These are changes to the live fields of an active panel. They have to survive Deactivate,
    // because storing goes by the held settings from then on.
    meters.secondsPerPixel = 0.02;
    meters.guides[3] = 0.5;
    meters.GetCurve(0).alphaFactor = 0.9;
    YXMLNode shown("Meters2");
    YStoreContext storeShown(YStoreContext::kStoring, &shown);
    meters.Store(storeShown);

    // The display goes: storing gives the same settings, and they still load as held settings.
    meters.Deactivate();
    EXPECT_FALSE(meters.active.load());
    YXMLNode hidden("Meters2");
    YStoreContext storeHidden(YStoreContext::kStoring, &hidden);
    meters.Store(storeHidden);
    EXPECT_DOUBLE_EQ(FindStoredValue(&hidden, "SecondsPerPixel")->GetDouble(), 0.02);
    EXPECT_DOUBLE_EQ(FindStoredValue(&hidden, "Guide3")->GetDouble(), 0.5);
    YXMLNode* curve = hidden.FindSubItem(YString::Literal("InputT").GetRef());
    ASSERT_NE(curve, nullptr);
    EXPECT_DOUBLE_EQ(FindStoredValue(curve, "Alpha")->GetDouble(), 0.9);
    EXPECT_EQ(hidden.GetAttributeCount(), shown.GetAttributeCount());
}

TEST(YMetersTest, ThePeriodAnalyserTakesTheFrameSizeNearestTo4096At48kHz)
{
    struct Case
    {
        double rate;
        int32_t size;
    };
    // 36 kHz asks for 3072, half way between 2048 and 4096: the smaller wins.
    const Case cases[] = {{48000.0, 4096}, {44100.0, 4096}, {96000.0, 8192}, {36000.0, 2048},
                          {32000.0, 2048}, {192000.0, 16384}, {8000.0, 512}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // The target is 4096 * rate / 48000, taken to the nearest power of two: 44.1 kHz gives
        // 3763.2 and so 4096, 32 kHz gives 2730.7 and so 2048, 8 kHz gives 682.7 and so 512.
        EXPECT_EQ(YMeters::GetAnalyzerSize(c.rate), c.size);
    }

    YMeters meters(48.0);
    meters.analyzer = std::make_unique<YFFTSpectrumAnalyzer>();
    // Not offered: the analyser is left alone.
    meters.Setup(2, 48000.0);
    EXPECT_EQ(meters.analyzer->GetSize(), 0);

    meters.offersPeriodDetection = true;
    meters.Setup(2, 44100.0);
    // The reference is taken once and read again after the size has changed to 8192, so Setup has
    // to resize this spectrum in place.
    const YFFTSpectrum& spectrum = meters.analyzer->GetSpectrum();
    EXPECT_EQ(meters.analyzer->GetSize(), 4096);
    EXPECT_EQ(spectrum.GetSize(), 4096);
    EXPECT_DOUBLE_EQ(spectrum.GetSampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ(meters.analyzer->GetOverlap(), 0.8);
    EXPECT_DOUBLE_EQ(spectrum.GetOverlap(), 0.8);
    EXPECT_DOUBLE_EQ(spectrum.GetSmoothness(), 0.75);
    EXPECT_DOUBLE_EQ(spectrum.GetAveragingTime(), 0.001);
    EXPECT_DOUBLE_EQ(spectrum.GetLevelThreshold(), 0.001);
    EXPECT_DOUBLE_EQ(spectrum.GetMinimumFrequency(), 20.0);
    // 20 Hz at 44.1 kHz over 4096 points lies in bin 1.
    EXPECT_EQ(spectrum.GetFirstBin(), 1);

    meters.Setup(2, 96000.0);
    EXPECT_EQ(meters.analyzer->GetSize(), 8192);
    EXPECT_EQ(spectrum.GetSize(), 8192);
    // Without a rate the analyser keeps its size.
    meters.Setup(2, 0.0);
    EXPECT_EQ(meters.analyzer->GetSize(), 8192);
}

TEST(YMetersTest, TheMaximumValueCommandTogglesTheViewsFlag)
{
    YMeterSource view(YString("Level"));
    // The return value tells whether the command was taken. A number the view does not know, such
    // as 999, gives false and leaves the flag alone.
    EXPECT_FALSE(view.OnMenuCommand(999));
    EXPECT_FALSE(view.displayMaximum);
    EXPECT_TRUE(view.OnMenuCommand(YMeterSource::kMaximumValueCommand));
    EXPECT_TRUE(view.displayMaximum);
    EXPECT_TRUE(view.OnMenuCommand(YMeterSource::kMaximumValueCommand));
    EXPECT_FALSE(view.displayMaximum);
}

} // namespace meters_test
} // namespace corvale
