/*
 * Audio is run through a plug-in's modulator to see what its follower and envelope meters receive.
 * Start sets up the plug-in, Activate marks a meter set as looked at, and Process then feeds the
 * set that belongs to the current mode, so the tests keep this order. Expected levels are derived
 * from the input amplitude or from the modulator's own followerLevel, lastValue and detector.
 * Other tests cover registration, stored settings and the realtime behaviour of the feeding path.
 */
#include "ModulatorPluginSupport.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YHistoryCurve.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

using test::ModulatorPlugin;
using Modulator = YAudioPlugin::YLFO;

// Two channels: a square wave of +-amplitude on the first, a constant 0.9 on the second.
struct Input
{
    // The sign alternates but the magnitude is constant, so the peak of the first channel equals
    // the amplitude after a single sample. The pointers refer to this object's own vectors; a copy
    // would still point into the source, so build it in place.
    Input(int32_t length, float amplitude) : first(size_t(length)), second(size_t(length), 0.9f)
    {
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = (i % 2 == 0) ? amplitude : -amplitude;
        pointers[0] = first.data();
        pointers[1] = second.data();
    }
    const float* const* Get() const { return pointers; }
    std::vector<float> first;
    std::vector<float> second;
    const float* pointers[2] = {};
};

// The item's curve must be a YHistoryCurve, as the result of the cast is dereferenced directly.
const YHistoryCurve& History(const YHistoryMeterItem& item)
{
    return *dynamic_cast<const YHistoryCurve*>(item.GetCurve());
}

TEST(YLFOMeterTest, EveryModulatorHasItsMetersRegisteredWithTheirLevelLines)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    for (YLFOMeters* meters : {&m.follower.meters, &m.envelope.meters})
    {
        EXPECT_EQ(meters->GetSourceCount(), 3);
        EXPECT_EQ(meters->GetCurveCount(), 3);
        EXPECT_EQ(meters->GetViewCount(), 2) << "the history item has no view";
        EXPECT_EQ(meters->GetMaximumChannels(), 1);
        EXPECT_DOUBLE_EQ(meters->GetSampleRate(), 48000.0);
        EXPECT_EQ(meters->lock, &plugin.GetProcessingLock());
        EXPECT_FALSE(meters->NeedsData(&meters->GetCurve(0))) << "nobody looks before the editor shows the meters";
    }
    EXPECT_TRUE(m.follower.levelItem.IsRegistered());
    EXPECT_TRUE(m.envelope.historyItem.IsRegistered());
    EXPECT_EQ(m.follower.levelMinLine.caption, YString("Level Min"));
    EXPECT_EQ(m.follower.levelMaxLine.caption, YString("Level Max"));
    m.follower.levelMin.property.Write(-40.0);
    // -40 gives 0.5 here and -80 gives 0.0 below, as on a linear scale from -80 to 0.
    EXPECT_DOUBLE_EQ(m.follower.levelMinLine.GetPosition(), 0.5);
    m.envelope.thresholdOff.property.Write(-80.0);
    EXPECT_DOUBLE_EQ(m.envelope.thresholdOffLine.GetPosition(), 0.0);
    // Comparing pointers shows that the line reads the parameter's own storage, so later edits
    // move it without an extra call.
    EXPECT_EQ(m.envelope.thresholdOnLine.value, m.envelope.thresholdOn.property.holder.pointer);

    // Without audio input the meters are never set up.
    ModulatorPlugin silent(0);
    silent.Start();
    // A sample rate of 0 is what meters report before any setup.
    EXPECT_DOUBLE_EQ(silent.Modulator().follower.meters.GetSampleRate(), 0.0);
}

TEST(YLFOMeterTest, TheFollowerFeedsItsRawLevelItsValueAndItsInputOnlyWhileLookedAt)
{
    for (const bool looking : {false, true})
    {
        ModulatorPlugin plugin(1);
        plugin.Start(48000.0, 512);
        Modulator& m = plugin.Modulator();
        m.SetMode(Modulator::kEnvelope);
        m.follower.followerMode = -1; // keeps the raw level
        // Has to come before Process, since blocks processed earlier are not collected for later.
        if (looking)
            m.follower.meters.Activate();
        const Input input(480, 0.5f);
        m.Process(input.Get(), 480, 2);
        const double raw = m.followerLevel;
        ASSERT_GT(raw, 0.0);
        const YMeterProcessor& level = *m.follower.levelItem.GetCurve();
        const YMeterProcessor& linear = *m.follower.linearItem.GetCurve();
        const YHistoryCurve& history = History(m.follower.historyItem);
        if (!looking)
        {
            // Never looked at: the data objects are not even set up, and measured nothing.
            EXPECT_EQ(level.GetChannelCount(), 0);
            EXPECT_EQ(level.Peak(), 0.0);
            EXPECT_EQ(linear.Peak(), 0.0);
            EXPECT_EQ(history.GetUpperLevel(), 0.0);
            continue;
        }
        // The meter shows the square root of the raw level, whereas the linear item maps the
        // modulator's value from -1..1 to 0..1: a lastValue of 0 shows as 0.5.
        EXPECT_NEAR(level.ChannelPeak(0), std::sqrt(raw), 1e-6);
        EXPECT_NEAR(linear.ChannelPeak(0), 0.5 * m.lastValue + 0.5, 1e-6);
        // The constant 0.9 on the second channel would push this above 0.5 if it were mixed in.
        EXPECT_NEAR(history.GetUpperLevel(), 0.5, 1e-6) << "the first channel alone";
        EXPECT_NEAR(history.CurrentValue(), 0.0, 1e-6);
        // A block of length 0 analyses nothing and feeds nothing.
        m.Process(nullptr, 0, 2);
        EXPECT_NEAR(history.GetUpperLevel(), 0.5, 1e-6);
    }
}

TEST(YLFOMeterTest, TheEnvelopeFeedsDetectedLevelsWithTheAudioTriggerAndSilenceWithout)
{
    ModulatorPlugin plugin(1);
    plugin.Start(48000.0, 512);
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kMIDIEnvelope);
    m.envelope.triggerKind = YLFOEnvelope::kAudioTrigger;
    // Runs after mode and trigger are chosen and before the first block; the detector asserted
    // below must exist by then.
    m.Setup();
    m.envelope.meters.Activate();
    const Input input(480, 0.25f);
    m.Process(input.Get(), 480, 2);
    const YMeterProcessor& level = *m.envelope.levelItem.GetCurve();
    ASSERT_NE(m.detector, nullptr);
    // The level buffer holds what was fed: the detected levels' square roots.
    const float* fed = m.detector->GetLevels();
    const float largest = *std::max_element(fed, fed + 480);
    EXPECT_GT(largest, 0.0f);
    EXPECT_NEAR(level.ChannelPeak(0), largest, 1e-6);
    EXPECT_NEAR(m.envelope.linearItem.GetCurve()->ChannelPeak(0), 0.5 * m.lastValue + 0.5, 1e-6);
    EXPECT_NEAR(History(m.envelope.historyItem).GetUpperLevel(), 0.25, 1e-6);

    // The MIDI trigger feeds silence: after two seconds the held level falls to 0.
    m.envelope.triggerKind = YLFOEnvelope::kMIDITrigger;
    EXPECT_GT(level.ChannelHeld(0), 0.0);
    // 201 blocks of 480 samples are 96480 samples, or 2.01 seconds at 48 kHz, just beyond the hold
    // time. The input still carries the square wave, so the fall to 0 also shows that the audio is
    // ignored.
    for (int32_t block = 0; block < 201; ++block)
        m.Process(input.Get(), 480, 2);
    EXPECT_EQ(level.ChannelHeld(0), 0.0);
    EXPECT_NEAR(level.ChannelPeak(0), largest, 1e-6) << "the peak stays";

    // Other modes feed nothing.
    m.SetMode(Modulator::kRandom);
    // Exact equality is right here: with nothing fed, the stored number is not recalculated.
    const double before = m.envelope.linearItem.GetCurve()->ChannelValue(0);
    m.Process(input.Get(), 480, 2);
    EXPECT_EQ(m.envelope.linearItem.GetCurve()->ChannelValue(0), before);
}

TEST(YLFOMeterTest, MeterSettingsTravelWithTheFollowerAndTheEnvelope)
{
    struct Case
    {
        const char* mode;
        const char* element;
    };
    // The element name does not always follow the mode name: "MIDI Envelope" keeps its settings
    // under "AudioEnvelope".
    for (const Case c : {Case{"Envelope", "Envelope"}, Case{"MIDI Envelope", "AudioEnvelope"}})
    {
        SCOPED_TRACE(c.mode);
        ModulatorPlugin plugin(1);
        plugin.Start();
        Modulator& m = plugin.Modulator();
        YXMLNode loaded("LFO0");
        loaded.SetAttribute(YHashedName("Mode"), YVariant(YString(c.mode)));
        YXMLNode* meters = loaded.GetOrAddSubItem(YString(c.element).GetRef())->GetOrAddSubItem(YString("Meters2").GetRef());
        meters->SetAttribute(YHashedName("SecondsPerPixel"), YVariant(0.02));
        meters->GetOrAddSubItem(YString("InputT").GetRef())->SetAttribute(YHashedName("Visible"), YVariant(uint8_t(0)));
        YStoreContext load(0, &loaded);
        m.Store(load);

        // Saving goes into a second, empty tree, so values found there must have passed through
        // the modulator.
        YXMLNode stored("LFO0");
        YStoreContext save(YStoreContext::kStoring, &stored);
        m.Store(save);
        YXMLNode* element = stored.FindSubItem(YString(c.element).GetRef());
        ASSERT_NE(element, nullptr);
        YXMLNode* back = element->FindSubItem(YString("Meters2").GetRef());
        ASSERT_NE(back, nullptr);
        EXPECT_DOUBLE_EQ(FindStoredValue(back, "SecondsPerPixel")->GetDouble(), 0.02);
        YXMLNode* curve = back->FindSubItem(YString("InputT").GetRef());
        ASSERT_NE(curve, nullptr);
        EXPECT_FALSE(FindStoredValue(curve, "Visible")->GetBool());
    }

    // A modulator whose meters were never given settings stores no "Meters2".
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kEnvelope);
    YXMLNode stored("LFO0");
    YStoreContext save(YStoreContext::kStoring, &stored);
    m.Store(save);
    YXMLNode* envelope = stored.FindSubItem(YString("Envelope").GetRef());
    // Either the whole element or just its "Meters2" may be absent. The null test comes first so
    // that FindSubItem is not called on a null pointer.
    EXPECT_TRUE(envelope == nullptr || envelope->FindSubItem(YString("Meters2").GetRef()) == nullptr);
}

TEST(YLFOMeterTest, FeedingLookedAtMetersNeitherAllocatesNorWaits)
{
    for (const int32_t mode : {int32_t(Modulator::kEnvelope), int32_t(Modulator::kMIDIEnvelope)})
    {
        ModulatorPlugin plugin(2);
        plugin.Start(48000.0, 256);
        Modulator& m = plugin.Modulator();
        m.SetMode(mode);
        m.envelope.triggerKind = YLFOEnvelope::kAudioTrigger;
        m.sideChain.SetNormalizedValue(1.0);
        plugin.Link(m, 0);
        // Pending setup is served here, outside the measured section, so its work is not counted
        // against Process.
        m.ServeDeferredSetup();
        for (YLFOMeters* meters : {&m.follower.meters, &m.envelope.meters})
        {
            meters->Activate();
            meters->historyLength = 300;
            // The history lengths are requested before the checker starts, so the buffers for 300
            // points need not be created during processing.
            meters->Update(); // the graphs ask for their history lengths
        }
        std::vector<float> samples(4 * 256);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.5 * std::sin(0.01 * double(i)));
        // Four channels of 256 samples lie end to end in one vector: two for the main input and
        // two for the side chain of the second bus.
        const float* inputs[] = {samples.data(), samples.data() + 256, samples.data() + 512, samples.data() + 768};
        {
            // The braces limit the checker to the Process calls, and the result is read before it
            // is destroyed. Block lengths alternate between 256 and 100, both within the maximum
            // of 256 given to Start.
            test::YRealtimeChecker checker;
            for (int32_t block = 0; block < 64; ++block)
                m.Process(inputs, block % 3 == 0 ? 256 : 100, 2);
            EXPECT_REALTIME_CLEAN(checker);
        }
        m.ProcessUpdate();
        const YTimeGraph& graph = m.follower.meters.GetCurve(2);
        // The follower's graph is examined in the mode that feeds it. Even a 100-sample block of
        // the first channel reaches 0.5 * sin(0.99), about 0.42, well above the 0.1 asked for.
        if (mode == Modulator::kEnvelope)
        {
            EXPECT_EQ(graph.values.Count(), 300);
            EXPECT_GT(*std::max_element(graph.secondValues.begin(), graph.secondValues.end()), 0.1f);
        }
        EXPECT_TRUE(std::isfinite(m.lastValue));
    }
}

} // namespace
} // namespace corvale
