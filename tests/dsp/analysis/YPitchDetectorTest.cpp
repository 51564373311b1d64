/*
 * Feeds synthetic string tones to the pitch detector and the tuner and compares the reported note,
 * frequency and deviation with values known in advance. The sample rate is set before samples go
 * in, because it fixes the transform size and so how much signal makes a frame. The tuner tests
 * push one frame of 16384 samples plus hops of 2048 and read the per-slot arrays between pushes.
 * The settings record is tested for its bounds and its XML round trip. The last test feeds both
 * analysers through YTunerAnalysis while another thread contends for the detector's lock.
 */
#include "dsp/analysis/YPitchDetector.h"
#include "dsp/analysis/YTuner.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace corvale
{
namespace pitch_detector_test
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;

// A tone of the fundamental and harmonics 2 to 4 (falling levels), seconds long.
std::vector<float> String(double frequency, double rate, double seconds, double phase = 0.0)
{
    // The length is cut to whole samples: 1.0 s at 48000 gives 48000 of them.
    std::vector<float> out(size_t(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0.0;
        // The phase is multiplied by h along with the frequency, which shifts the whole wave in
        // time and leaves its shape as it was.
        for (int32_t h = 1; h <= 4; ++h)
            v += std::sin(kTwoPi * frequency * h * double(i) / rate + phase * h) / h;
        // The four levels add up to at most 1 + 1/2 + 1/3 + 1/4, about 2.08, so a tone stays
        // within 0.3125 either way.
        out[i] = float(0.15 * v);
    }
    return out;
}

// Equal temperament around note 69 at 440 Hz, with 100 cents to the semitone. Note 40 lies 29
// semitones lower: 440 * 2^(-29/12) is about 82.41 Hz.
double NoteFrequency(int32_t note, double cents = 0.0)
{
    return 440.0 * std::exp2((note - 69 + cents / 100.0) / 12.0);
}

TEST(YPitchDetectorTest, TransformSizesFollowTheRateToTheNearerPowerOfTwo)
{
    struct Case
    {
        double rate;
        bool highAccuracy;
        int32_t detector;
    };
    // The sizes scale with the rate from 4096 or 16384 points at 48 kHz. HighAccuracy picks the
    // shorter transform. At 32 kHz the two scaled sizes are about 2731 and 10923, which lie nearer
    // to 2048 and 8192 than to the next power up.
    const Case cases[] = {
        {48000.0, true, 4096},  {48000.0, false, 16384}, {44100.0, true, 4096}, {44100.0, false, 16384},
        {96000.0, true, 8192},  {96000.0, false, 32768}, {32000.0, true, 2048}, {32000.0, false, 8192},
        {36000.0, false, 8192}, // 12288 lies halfway between 8192 and 16384: the smaller wins
    };
    for (const Case& c : cases)
    {
        YPitchDetector detector;
        detector.settings.HighAccuracy = c.highAccuracy;
        detector.SetSampleRate(c.rate);
        EXPECT_EQ(detector.GetSize(), c.detector) << c.rate << " " << c.highAccuracy;
        EXPECT_EQ(detector.GetSpectrum().GetSize(), c.detector);
        EXPECT_DOUBLE_EQ(detector.GetSpectrum().GetSampleRate(), c.rate);
    }
    // The tuner: 16384 points at 44.1 and 48 kHz (a hop of 2048), 8192 at 36 kHz.
    for (const auto& [rate, size] : {std::pair{48000.0, 16384}, {44100.0, 16384}, {36000.0, 8192}})
    {
        YTuner tuner;
        tuner.SetSampleRate(rate);
        EXPECT_EQ(tuner.GetSize(), size) << rate;
        EXPECT_EQ(tuner.spectrum.GetSize(), size);
        // There is one peak entry for every two points of the transform, so 8192 entries for 16384
        // points.
        EXPECT_EQ(tuner.spectrum.PeakBins.Count(), size / 2);
    }
    YTuner tuner;
    tuner.SetSampleRate(48000.0);
    EXPECT_EQ(tuner.GetHop(), 2048);

    // Rates below 1 Hz change nothing.
    YPitchDetector detector;
    // The valid rate goes first so that the two refused ones have a state to spoil. Both the size
    // and the spectrum's rate must still be those of 48 kHz afterwards.
    detector.SetSampleRate(48000.0);
    detector.SetSampleRate(0.5);
    detector.SetSampleRate(-48000.0);
    EXPECT_EQ(detector.GetSize(), 4096);
    EXPECT_DOUBLE_EQ(detector.GetSpectrum().GetSampleRate(), 48000.0);
}

TEST(YPitchDetectorTest, ADetectedToneIsNamedWithItsDeviation)
{
    struct Case
    {
        double frequency;
        double base;
        const char* name;
        double deviation;
    };
    // The deviation is in semitones relative to the base: 446.40 Hz is 440 * 2^(0.25/12), a
    // quarter semitone above A4. With a base of 432, a tone of 432 Hz is itself an A4 without
    // deviation.
    const Case cases[] = {
        {440.0, 440.0, "A4", 0.0},  {446.40, 440.0, "A4", 0.25}, {466.16, 440.0, "A#4", 0.0},
        {432.0, 432.0, "A4", 0.0},  {82.41, 440.0, "E2", 0.0},   {261.63, 440.0, "C4", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        YPitchDetector detector;
        detector.settings.BaseFrequency = c.base;
        detector.SetSampleRate(48000.0);
        double frequency = 0.0;
        // The 9.0 and the name "none" are marker values. GetPitch must leave them alone when it
        // returns false, so a caller can keep showing its previous reading.
        double deviation = 9.0;
        YString name("none");
        EXPECT_FALSE(detector.GetPitch(frequency, deviation, name));
        EXPECT_EQ(deviation, 9.0);
        EXPECT_EQ(name, YString("none"));

        const std::vector<float> tone = String(c.frequency, 48000.0, 1.0);
        ASSERT_TRUE(detector.TryPush(tone.data(), int32_t(tone.size())));
        ASSERT_TRUE(detector.GetPitch(frequency, deviation, name));
        // The tolerance of 0.2 percent is about 3.5 cents, close to the 0.03 semitones allowed for
        // the deviation below.
        EXPECT_NEAR(frequency, c.frequency, c.frequency * 0.002);
        EXPECT_EQ(name, YString(c.name));
        EXPECT_NEAR(deviation, c.deviation, 0.03);
    }
}

// A tuner at 48 kHz with the default settings (the six open strings of a guitar in slots 1 to 6).
struct TunerFixture
{
    // At 48 kHz a frame is 16384 samples and a hop 2048; the push lengths in the tests below are
    // built from these two numbers.
    TunerFixture() { tuner.SetSampleRate(48000.0); }
    // Pushes a range of the signal, so that successive calls can continue a tone without a jump in
    // phase. The range is not checked here: from + count must not exceed the signal's size.
    void Push(const std::vector<float>& signal, size_t from, size_t count)
    {
        tuner.Push(signal.data() + from, int32_t(count));
    }
    YTuner tuner;
};

TEST(YPitchDetectorTest, TheTunerFindsAChordStringByStringAndASharpStringsDeviation)
{
    // Note numbers of the strings E2, A2, D3, G3, B3 and E4. String s belongs to tuner slot s + 1.
    const int32_t strings[6] = {40, 45, 50, 55, 59, 64};
    // The pass with -1 matches no string and so tests the chord with all six in tune.
    for (int32_t sharp = -1; sharp < 6; ++sharp)
    {
        SCOPED_TRACE(sharp);
        // All six strings, string `sharp` a quarter semitone sharp.
        std::vector<float> chord(48000, 0.0f);
        for (int32_t s = 0; s < 6; ++s)
        {
            // Each string gets its own phase, 0.7 radians after the one before, so the six waves
            // do not all start together at a zero crossing.
            const std::vector<float> tone = String(NoteFrequency(strings[s], s == sharp ? 25.0 : 0.0), 48000.0, 1.0,
                                                   0.7 * s);
            for (size_t i = 0; i < chord.size(); ++i)
                chord[i] += tone[i];
        }
        TunerFixture f;
        // The frequencies come from the phase advance between frames: the second frame measures,
        // the third confirms the measurement for display.
        f.Push(chord, 0, 16384 + 2048);
        for (int32_t slot = 1; slot <= 6; ++slot)
        {
            EXPECT_TRUE(f.tuner.detected[slot]) << slot;
            // lastDeviation holds the newest measurement and is filled by the second frame
            // already, while the displayed deviation is checked only after the third.
            EXPECT_NEAR(f.tuner.lastDeviation[slot], slot - 1 == sharp ? 0.25 : 0.0, 0.05) << slot;
        }
        // This push continues at sample 18432, where the first one ended. Starting again at 0
        // would put a phase jump into the frame, and the phase advance would no longer give the
        // frequency.
        f.Push(chord, 16384 + 2048, 2048);
        for (int32_t slot = 1; slot <= 6; ++slot)
        {
            EXPECT_TRUE(f.tuner.detected[slot]) << slot;
            EXPECT_NEAR(f.tuner.deviation[slot], slot - 1 == sharp ? 0.25 : 0.0, 0.05) << slot;
        }
        // The unused slots 0 and 7 are never analysed.
        EXPECT_FALSE(f.tuner.detected[0]);
        EXPECT_FALSE(f.tuner.detected[7]);
        // A target of -1 marks a slot without a string.
        EXPECT_EQ(f.tuner.targets[0], -1.0);
    }
}

TEST(YPitchDetectorTest, TheShownDeviationMovesOnlyWhenTwoMeasurementsAgree)
{
    TunerFixture f;
    const std::vector<float> flat = String(NoteFrequency(40), 48000.0, 1.0);
    // 16384 + 2 * 2048 samples make three frames: the first gives a phase, the second a
    // measurement and the third its confirmation.
    f.Push(flat, 0, 16384 + 2 * 2048);
    ASSERT_TRUE(f.tuner.detected[1]);
    const double shown = f.tuner.deviation[1];
    EXPECT_NEAR(shown, 0.0, 0.05);
    // After a measurement far from the last one the shown value stays; the next agreeing one moves it.
    const size_t at = 16384 + 2 * 2048;
    // These hand-set values make the next measurement, near 0, disagree with the last one of 1.0.
    // So 0.7 stays on display while lastDeviation drops to about 0, and the hop after that agrees
    // with it and moves the display. As 0.7 is neither the old nor the new reading, an early
    // update would show.
    f.tuner.deviation[1] = 0.7;
    f.tuner.lastDeviation[1] = 1.0;
    f.Push(flat, at, 2048);
    EXPECT_EQ(f.tuner.deviation[1], 0.7);
    EXPECT_NEAR(f.tuner.lastDeviation[1], 0.0, 0.05);
    f.Push(flat, at + 2048, 2048);
    EXPECT_NEAR(f.tuner.deviation[1], 0.0, 0.05);

    // A string more than a semitone off is not found; silence clears every flag.
    TunerFixture off;
    // 150 cents put the tone one and a half semitones above slot 1's target, at about 89.9 Hz
    // instead of 82.4.
    const std::vector<float> far = String(NoteFrequency(40, 150.0), 48000.0, 1.0);
    off.Push(far, 0, 16384 + 2 * 2048);
    EXPECT_FALSE(off.tuner.detected[1]);
    // Slot 7 is unused and not analysed, so its flag can only be cleared by the silence path.
    // Setting it by hand shows that this path covers all eight slots.
    f.tuner.detected[7] = true;
    // A whole frame of zeros pushes the last of the tone out of the analysis window.
    const std::vector<float> silence(16384, 0.0f);
    f.Push(silence, 0, silence.size());
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_FALSE(f.tuner.detected[slot]) << slot;
    // Silence clears the flags but leaves the last shown deviation in place.
    EXPECT_NEAR(f.tuner.deviation[1], 0.0, 0.05);
}

TEST(YPitchDetectorTest, OutOfRangeHarmonicCountsAndBasesAreUsedWithinBounds)
{
    YPitchDetectionSettings settings;
    // Counts are limited to 2 to 12 on reading: 0 is used as 2 and 1000 as 12. The stored field
    // must keep its own value, so that saving the record does not alter it.
    for (const auto& [stored, used] : {std::pair{4, 4}, {1, 2}, {0, 2}, {-7, 2}, {12, 12}, {13, 12}, {1000, 12}})
    {
        settings.HarmonicCount = stored;
        EXPECT_EQ(settings.GetHarmonicCountInUse(), used) << stored;
        EXPECT_EQ(settings.HarmonicCount, stored);
    }
    // A base that is zero, negative or not finite cannot serve as a reference pitch, so 440 is
    // used in its place.
    for (const double base : {0.0, -440.0, std::nan(""), double(INFINITY)})
    {
        settings.BaseFrequency = base;
        EXPECT_EQ(settings.GetBaseFrequencyInUse(), 440.0) << base;
    }
    // A tuner with one harmonic still finds its string (as with two) and stays in its arrays.
    TunerFixture f;
    f.tuner.settings.HarmonicCount = 1;
    f.tuner.settings.BaseFrequency = std::nan("");
    // The fixture has already set the rate, so the targets are worked out again here after the
    // base has changed. With the NaN replaced by 440, slot 1 aims at note 40 as usual.
    f.tuner.UpdateTargetFrequencies();
    EXPECT_NEAR(f.tuner.targets[1], NoteFrequency(40), 1e-9);
    const std::vector<float> tone = String(NoteFrequency(40), 48000.0, 1.0);
    f.Push(tone, 0, 16384 + 2048);
    EXPECT_TRUE(f.tuner.detected[1]);
    // The count goes from 1 to 40 on a running tuner, and 40 is used as 12. Only finiteness is
    // checked, because the tone restarts at sample 0 and its phase jumps.
    f.tuner.settings.HarmonicCount = 40;
    f.Push(tone, 0, 2048);
    EXPECT_TRUE(std::isfinite(f.tuner.deviation[1]));
}

// Stores a record into a fresh element and returns it.
std::unique_ptr<YXMLNode> Stored(YPitchDetectionSettings& settings)
{
    // Store works in both directions and kStoring makes it write. The settings come by non-const
    // reference because the same method also fills them on loading.
    auto node = std::make_unique<YXMLNode>();
    YStoreContext context(YStoreContext::kStoring, node.get());
    settings.Store(context);
    return node;
}

void Load(YPitchDetectionSettings& settings, YXMLNode& node)
{
    // Without the kStoring flag the same Store call reads from the element into the record.
    YStoreContext context(0, &node);
    settings.Store(context);
}

TEST(YPitchDetectorTest, TunerSettingsStoreSparselyAndRoundTrip)
{
    YPitchDetectionSettings defaults;
    std::unique_ptr<YXMLNode> node = Stored(defaults);
    // A default record writes just these two keys. HighAccuracy is on by default but reads as off
    // when its key is missing, so it has to be written whenever it is set.
    ASSERT_EQ(node->GetAttributeCount(), 2);
    EXPECT_EQ(node->FindAttribute(YHashedName("HighAccuracy"))->GetValue().GetInt(), 1);
    EXPECT_EQ(node->FindAttribute(YHashedName("PitchDetectionMode"))->GetValue().GetString(), YString("Robust"));

    // An empty element resets everything, HighAccuracy to clear.
    YPitchDetectionSettings loaded;
    loaded.BaseFrequency = 415.0;
    loaded.Notes[3] = 12;
    loaded.TunerEnabled = false;
    YXMLNode empty;
    Load(loaded, empty);
    EXPECT_FALSE(loaded.HighAccuracy);
    EXPECT_EQ(loaded.BaseFrequency, 440.0);
    EXPECT_EQ(loaded.Notes[3], 50);
    EXPECT_TRUE(loaded.TunerEnabled);

    // Every key off its default comes back; only changed note slots are written.
    YPitchDetectionSettings changed;
    changed.BaseFrequency = 432.0;
    changed.HighAccuracy = false;
    changed.MinFrequency = 30.0;
    changed.MaxFrequency = 2000.0;
    changed.Stabilization = 0.25;
    changed.PitchDetectionMode = 2;
    changed.Notes[0] = 36;
    changed.LevelThreshold = 0.1;
    changed.MinAverageLevel = 0.02;
    changed.HarmonicCount = 6;
    changed.MaxHarmonicDeviation = 0.03;
    changed.TunerEnabled = false;
    changed.ChordpitchEnabled = false;
    node = Stored(changed);
    // Slot 0 was changed to 36 and is written. Slot 1 still has its default and must leave no key
    // behind.
    EXPECT_EQ(node->FindAttribute(YHashedName("Note0"))->GetValue().GetInt(), 36);
    EXPECT_EQ(node->FindAttribute(YHashedName("Note1")), nullptr);
    // A cleared HighAccuracy is stored by leaving its key out, which loads as clear again.
    EXPECT_EQ(node->FindAttribute(YHashedName("HighAccuracy")), nullptr);
    EXPECT_EQ(node->FindAttribute(YHashedName("TunerEnabled"))->GetValue().GetInt(), 0);
    // The mode is stored by its name, not by its number 2.
    EXPECT_EQ(node->FindAttribute(YHashedName("PitchDetectionMode"))->GetValue().GetString(),
              YString("Loudest frequency"));
    YPitchDetectionSettings back;
    Load(back, *node);
    // The comparisons with doubles are exact, so values such as 0.03 must survive the round trip
    // without rounding.
    EXPECT_EQ(back.BaseFrequency, 432.0);
    EXPECT_FALSE(back.HighAccuracy);
    EXPECT_EQ(back.MinFrequency, 30.0);
    EXPECT_EQ(back.MaxFrequency, 2000.0);
    EXPECT_EQ(back.Stabilization, 0.25);
    EXPECT_EQ(back.PitchDetectionMode, 2);
    EXPECT_EQ(back.Notes[0], 36);
    // No key was written for slot 1, so its 40 comes from the defaults during loading.
    EXPECT_EQ(back.Notes[1], 40);
    EXPECT_EQ(back.LevelThreshold, 0.1);
    EXPECT_EQ(back.MinAverageLevel, 0.02);
    EXPECT_EQ(back.HarmonicCount, 6);
    EXPECT_EQ(back.MaxHarmonicDeviation, 0.03);
    EXPECT_FALSE(back.TunerEnabled);
    EXPECT_FALSE(back.ChordpitchEnabled);

    // Mode names without regard to case; unknown names are Robust. Loaded values stay as loaded.
    for (const auto& [text, mode] : {std::pair{"LOUDEST FREQUENCY", 2}, {"spectrum", 1}, {"Robust", 0}, {"Fast", 0},
                                     {"", 0}})
    {
        YXMLNode element;
        element.SetAttribute(YHashedName("PitchDetectionMode"), YVariant(text));
        element.SetAttribute(YHashedName("HarmonicCount"), YVariant(int32_t(40)));
        YPitchDetectionSettings record;
        Load(record, element);
        EXPECT_EQ(record.PitchDetectionMode, mode) << text;
        EXPECT_EQ(record.HarmonicCount, 40);
    }
}

TEST(YPitchDetectorTest, FeedingNeitherAllocatesNorWaitsWhileTheGUIReadsPitches)
{
    for (const double rate : {48000.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        YTunerAnalysis analysis;
        analysis.Setup(rate);
        const std::vector<float> tone = String(220.0, rate, 2.0);
        // The block sizes, like the tone and the thread, are made before the checker's scope
        // opens, because building them allocates.
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(1024);
        std::atomic<bool> stop{false};
        // The reader calls GetPitch over and over so that its short holds of the detector's lock
        // collide with Feed. Its results are ignored here, since no pitch may have been found yet.
        std::thread reader([&] {
            double frequency = 0.0;
            double deviation = 0.0;
            YString name;
            while (!stop.load())
            {
                analysis.detector.GetPitch(frequency, deviation, name);
                std::this_thread::yield();
            }
        });
        size_t position = 0;
        {
            test::YRealtimeChecker checker;
            for (const int32_t size : sizes)
            {
                // Starts the tone again when the next block would run past its end. The break in
                // phase does not matter here, as no pitch is checked inside this loop.
                if (position + size_t(size) > tone.size())
                    position = 0;
                analysis.Feed(tone.data() + position, size);
                position += size_t(size);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        // The reader is stopped and joined before the last Feed, so nothing competes for the lock
        // and no part of that second is dropped.
        stop = true;
        reader.join();
        // Blocks the reader's holds left out break the tone; a clean second settles the pitch.
        analysis.Feed(tone.data(), int32_t(rate));
        double frequency = 0.0;
        double deviation = 0.0;
        YString name;
        ASSERT_TRUE(analysis.detector.GetPitch(frequency, deviation, name));
        EXPECT_EQ(name, YString("A3"));
    }
    YTunerAnalysis analysis;
    analysis.Setup(48000.0);
    const std::vector<float> tone = String(220.0, 48000.0, 1.0);
    // A block that meets the detector's lock held elsewhere is left out and counted.
    std::atomic<int32_t> phase{0};
    // The holder sets phase to 1 once it has the lock and keeps it until phase is 2. It releases
    // the lock itself, so taking and releasing happen on one thread.
    std::thread holder([&] {
        analysis.detector.lock.Lock(true, true, false);
        phase = 1;
        while (phase.load() != 2)
            std::this_thread::yield();
        analysis.detector.lock.Unlock(true);
    });
    // Without this wait, Feed could run before the lock is taken and nothing would be dropped.
    while (phase.load() != 1)
        std::this_thread::yield();
    const int64_t dropped = analysis.GetDroppedBlocks();
    // Feed has to return while the lock is still held. If it waited, this test would hang, because
    // phase becomes 2 only after Feed is done.
    analysis.Feed(tone.data(), 256);
    EXPECT_EQ(analysis.GetDroppedBlocks(), dropped + 1);
    phase = 2;
    holder.join();
    // The switches decide which analyser is fed at all.
    YTunerAnalysis off;
    // Both switches are on by default and are cleared before Setup. A full second of tone must
    // then leave the detector without a pitch and the tuner's fill position at 0.
    off.settings.TunerEnabled = false;
    off.settings.ChordpitchEnabled = false;
    off.Setup(48000.0);
    off.Feed(tone.data(), 48000);
    double frequency = 0.0;
    double deviation = 0.0;
    YString name;
    EXPECT_FALSE(off.detector.GetPitch(frequency, deviation, name));
    EXPECT_EQ(off.tuner.GetFillPosition(), 0);
}

} // namespace
} // namespace pitch_detector_test
} // namespace corvale
