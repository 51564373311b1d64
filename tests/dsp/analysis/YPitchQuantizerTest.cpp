/*
 * Checks how the quantizer picks the nearest allowed note for a pitch and moves its output there
 * over successive blocks. Callers set the note mask, scale and speeds, call UpdateSpeeds to turn
 * the speeds into a glide time and a ramp step, then call Process once per block and read the
 * getters. The deviation from the note and the correction amount carry over between blocks, so the
 * order of the Process calls matters. A missing pitch is reported as note -1.
 */
#include "dsp/analysis/YPitchQuantizer.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

// The mask has one entry per pitch class, counted from C at 0, so this quantizer accepts only
// notes such as 48, 60 and 72.
YPitchQuantizer OnlyC()
{
    YPitchQuantizer quantizer;
    std::fill(std::begin(quantizer.noteMask), std::end(quantizer.noteMask), uint8_t(0));
    quantizer.noteMask[0] = 1;
    return quantizer;
}

TEST(YPitchQuantizerTest, NearestNoteSearchesThePitchSideFirst)
{
    const YPitchQuantizer chromatic;
    struct Case
    {
        double pitch;
        int32_t chromaticNote;
        int32_t onlyCNote;
    };
    // The pitch is rounded first and the search runs outwards from there. 65.4 gives 65, with C at
    // 60 five steps below and at 72 seven above, so 60 wins. Pitches that round below 0 have no
    // note and give -1.
    const Case cases[] = {
        {65.4, 65, 60},
        {66.2, 66, 72}, // distance 6 lies above when the pitch is above 66
        {65.9, 66, 60}, // ... and below when it is below
        {66.0, 66, 60}, // exactly on r counts as below
        {60.5, 60, 60}, // ties round to even
        {61.5, 62, 60},
        {0.2, 0, 0},
        {-0.4, 0, 0}, // rounds to 0, not negative
        {-0.6, -1, -1},
        {-12.0, -1, -1},
    };
    const YPitchQuantizer onlyC = OnlyC();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(chromatic.FindNearestNote(c.pitch), c.chromaticNote);
        EXPECT_EQ(onlyC.FindNearestNote(c.pitch), c.onlyCNote);
    }

    YPitchQuantizer onlyBFlat;
    std::fill(std::begin(onlyBFlat.noteMask), std::end(onlyBFlat.noteMask), uint8_t(0));
    // Entry 10 is B flat. From 0.3, which rounds to 0, note -2 is two steps away and note 10 is
    // ten, so the search returns -2.
    onlyBFlat.noteMask[10] = 1;
    EXPECT_EQ(onlyBFlat.FindNearestNote(0.3), -2); // near note 0 the search may go below it
    onlyBFlat.Process(0.3, 64); // which counts as no note
    EXPECT_EQ(onlyBFlat.GetCurrentNote(), -1);
    EXPECT_EQ(onlyBFlat.GetOutputPitch(), 0.3);

    YPitchQuantizer none;
    std::fill(std::begin(none.noteMask), std::end(none.noteMask), uint8_t(0));
    EXPECT_EQ(none.FindNearestNote(60.0), -1);
    EXPECT_EQ(chromatic.FindNearestNote(std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(chromatic.FindNearestNote(std::numeric_limits<double>::infinity()), -1);
    // 1e300 is finite but far too large for an int32_t, so a check for finiteness alone would not
    // cover it.
    EXPECT_EQ(chromatic.FindNearestNote(1e300), -1);
}

TEST(YPitchQuantizerTest, SpeedsFollowFourthPowerOfScale)
{
    YPitchQuantizer quantizer;
    quantizer.scale = 48000.0;
    // 3000 is 48000 / 16, the scale times one half to the fourth power. The ramp step is 1 / (3000
    // + 1); the added 1 keeps it finite and makes it exactly 1 when the time is 0.
    EXPECT_DOUBLE_EQ(quantizer.UpdateSpeeds(), 3000.0);
    EXPECT_DOUBLE_EQ(quantizer.GetRampStep(), 1.0 / 3001.0);
    quantizer.glideSpeed = 1.0;
    quantizer.correctionSpeed = 1.0;
    EXPECT_EQ(quantizer.UpdateSpeeds(), 0.0);
    EXPECT_EQ(quantizer.GetRampStep(), 1.0);
}

TEST(YPitchQuantizerTest, OutputConvergesOnNearestNote)
{
    YPitchQuantizer quantizer;
    quantizer.scale = 48000.0;
    quantizer.UpdateSpeeds();
    // The first block applies no correction yet.
    quantizer.Process(60.3, 512);
    EXPECT_EQ(quantizer.GetCurrentNote(), 60);
    EXPECT_DOUBLE_EQ(quantizer.GetOutputPitch(), 60.3);
    // At 512 / 3001 per block the amount reaches its limit of 1.0 after six blocks. The other
    // blocks give the glide time to settle.
    for (int block = 0; block < 400; ++block)
        quantizer.Process(60.3, 512);
    EXPECT_EQ(quantizer.GetAmount(), 1.0);
    EXPECT_NEAR(quantizer.GetOutputPitch(), 60.0, 1e-9);

    // A new target note restarts from no correction.
    quantizer.Process(64.2, 512);
    EXPECT_EQ(quantizer.GetCurrentNote(), 64);
    EXPECT_DOUBLE_EQ(quantizer.GetOutputPitch(), 64.2);
    // The amount has already grown for the next block, to about 0.17, while this block's output
    // was still formed with none.
    EXPECT_DOUBLE_EQ(quantizer.GetAmount(), 512.0 / 3001.0);
}

TEST(YPitchQuantizerTest, ZeroGlideTimeFollowsAtOnce)
{
    YPitchQuantizer quantizer;
    quantizer.scale = 1000.0;
    quantizer.glideSpeed = 1.0;
    quantizer.correctionSpeed = 1.0; // ramp step 1
    quantizer.UpdateSpeeds();
    quantizer.Process(69.4, 64);
    EXPECT_DOUBLE_EQ(quantizer.GetDeviation(), 69.4 - 69.0);
    // The first block has raised the amount to its full 1.0, so the second one subtracts the whole
    // new deviation: 69.2 - 0.2 = 69.0.
    quantizer.Process(69.2, 64);
    EXPECT_DOUBLE_EQ(quantizer.GetDeviation(), 69.2 - 69.0);
    EXPECT_DOUBLE_EQ(quantizer.GetOutputPitch(), 69.0);
}

TEST(YPitchQuantizerTest, MissingPitchPassesThroughWithoutNaN)
{
    YPitchQuantizer quantizer;
    quantizer.scale = 1000.0;
    quantizer.UpdateSpeeds();
    quantizer.Process(60.2, 64);
    // A negative pitch is passed on unchanged, whereas NaN is replaced by -1.0, so that no NaN
    // reaches the output.
    quantizer.Process(-3.0, 64);
    EXPECT_EQ(quantizer.GetCurrentNote(), -1);
    EXPECT_EQ(quantizer.GetOutputPitch(), -3.0);

    quantizer.Process(std::numeric_limits<double>::quiet_NaN(), 64);
    EXPECT_EQ(quantizer.GetOutputPitch(), -1.0);
    EXPECT_EQ(quantizer.GetCurrentNote(), -1);

    // Degenerate blocks keep every field finite.
    YPitchQuantizer fresh; // scale 0: glide time 0
    fresh.UpdateSpeeds();
    fresh.Process(60.4, 0);
    fresh.Process(60.4, -5);
    EXPECT_TRUE(std::isfinite(fresh.GetOutputPitch()));
    EXPECT_TRUE(std::isfinite(fresh.GetDeviation()));
    EXPECT_TRUE(std::isfinite(fresh.GetAmount()));
}

// Speed changes and blocks of every size on the audio thread: no allocation, no wait, and the
// output stays a finite pitch for a finite input (or passes -1 for a missing one).
TEST(YPitchQuantizerTest, BlocksRunOnTheAudioThread)
{
    YPitchQuantizer quantizer = OnlyC();
    quantizer.noteMask[7] = 1;
    quantizer.scale = 48000.0;
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512);
    // Results are collected in a flag and tested after the checker's scope, since a failing
    // assertion would allocate its message inside it.
    bool sound = true;
    {
        test::YRealtimeChecker checker;
        int32_t call = 0;
        for (const int32_t n : sizes)
        {
            // The two speeds sweep in opposite directions, correction from 0 to 0.999 and glide
            // from 1.0 down to 0.001, so fast settings of one meet slow settings of the other.
            quantizer.correctionSpeed = 0.001 * (call % 1000);
            quantizer.glideSpeed = 1.0 - 0.001 * (call % 1000);
            quantizer.UpdateSpeeds();
            const bool missing = call % 97 == 0;
            const double pitch = missing ? std::numeric_limits<double>::quiet_NaN() : 40.0 + 30.0 * std::sin(0.01 * call);
            quantizer.Process(pitch, n);
            const double out = quantizer.GetOutputPitch();
            // With C and G allowed, the nearest note is at most 3.5 semitones away. The limit of
            // 6.5 leaves room for a deviation that is still gliding.
            sound = sound && (missing ? out == -1.0 : std::isfinite(out) && std::fabs(out - pitch) <= 6.5);
            ++call;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(sound);
}

} // namespace
} // namespace corvale
