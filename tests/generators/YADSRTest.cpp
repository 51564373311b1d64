/*
 * Drives an ADSR envelope through its public fields and methods and checks the curve, the voice
 * levels and the stored XML against values worked out at 48 kHz. Settings go into the working or
 * stored parameters, Update turns them into a shared curve and its stage ends in samples, and each
 * Voice then walks that curve through ResetVoice, Trigger, StepVoice and Release. Voices with
 * parameter links and a modulation source build a curve of their own instead. Save and Load run
 * the same Store method in its two directions. Code meant for the audio thread runs inside a
 * YRealtimeChecker scope, so whatever allocates has to happen before that scope opens.
 */
#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "io/YStreamTestHelpers.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

// Stage ends and voice positions are counted in samples, so the expected values below are seconds
// times this rate: 0.01 s is 480 samples.
constexpr double kRate = 48000.0;

// The sample rate is set before Update, because Update turns times in seconds into sample
// positions. Tests that change a parameter afterwards have to call Update again before reading the
// curve.
std::unique_ptr<YADSR> MakeADSR()
{
    auto adsr = std::make_unique<YADSR>();
    adsr->SetSampleRate(kRate);
    adsr->Update();
    return adsr;
}

// Copies the coordinates out rather than keeping point pointers, so the result stays valid when a
// later Update drops or reuses the curve's point objects.
std::vector<std::pair<double, double>> Points(YADSR& adsr)
{
    std::vector<std::pair<double, double>> points;
    for (int32_t i = 0; i < adsr.GetCurve().GetPointCount(); ++i)
        points.emplace_back(adsr.GetCurve().GetPoint(i)->x, adsr.GetCurve().GetPoint(i)->y);
    return points;
}

// The default stages laid end to end: no delay, 480 samples of attack, no hold, 480 of decay, a
// plateau of 2400 (0.05 s) up to the sustain point, then 2400 of release, which ends at 5760.
TEST(YADSRTest, DefaultCurveAt48k)
{
    auto adsr = MakeADSR();
    const YADSR::CurveState& s = adsr->GetSharedState();
    EXPECT_EQ(s.delayEnd, 0.0);
    EXPECT_DOUBLE_EQ(s.attackEnd, 480.0);
    EXPECT_DOUBLE_EQ(s.holdEnd, 480.0);
    EXPECT_DOUBLE_EQ(s.decayEnd, 960.0);
    EXPECT_DOUBLE_EQ(s.sustainPoint, 3360.0);
    EXPECT_DOUBLE_EQ(s.releaseEnd, 5760.0);
    const auto points = Points(*adsr);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_DOUBLE_EQ(points[1].first, 480.0);
    EXPECT_EQ(points[1].second, 1.0);
    EXPECT_DOUBLE_EQ(points[2].first, 960.0);
    EXPECT_EQ(points[2].second, 0.5);
    // The last plateau point sits a hair before the sustain point. The comparison allows only 4
    // units in the last place, far less than 1e-10 at this size, so the offset itself is tested.
    EXPECT_DOUBLE_EQ(points[3].first, 3360.0 - 1e-10);
    EXPECT_DOUBLE_EQ(points[4].first, 5760.0);
    EXPECT_EQ(points[4].second, 0.0);
}

TEST(YADSRTest, SustainHoldAndDelayShapeThePoints)
{
    auto adsr = MakeADSR();
    adsr->working.Sustain = 1.0;
    adsr->Update();
    EXPECT_EQ(Points(*adsr).size(), 4u); // no decay-end point
    adsr->working.Sustain = 0.0;
    adsr->Update();
    const auto points = Points(*adsr);
    // With zero sustain the release segment starts exactly at the sustain point and at level 0.5,
    // not at 0. ZeroSustainReleasesWithoutAJump checks that a voice does not hear that step.
    EXPECT_DOUBLE_EQ(points[points.size() - 2].first, 3360.0);
    EXPECT_EQ(points[points.size() - 2].second, 0.5);
    adsr->working.Sustain = 0.5;
    adsr->working.Attack = 1.0;
    adsr->working.Hold = 0.0001;
    adsr->Update();
    // A hold of 0.0001 s would be 4.8 samples but comes out as 48, which is 1 ms. A hold of
    // exactly zero stays zero, as the default curve shows, so the minimum applies to short holds
    // only.
    EXPECT_DOUBLE_EQ(adsr->GetSharedState().holdEnd - adsr->GetSharedState().attackEnd, 48.0);
    adsr->working.Hold = 0.0;
    adsr->working.Delay = 0.01;
    adsr->Update();
    EXPECT_DOUBLE_EQ(adsr->GetSharedState().delayEnd, 480.0);
    // The five default points plus one for the end of the delay. Hold is back at zero and adds
    // none.
    EXPECT_EQ(Points(*adsr).size(), 6u);
}

TEST(YADSRTest, TempoSyncMovesTimesToTheGrid)
{
    auto adsr = MakeADSR();
    adsr->SetTempo(120.0);
    struct Case
    {
        int32_t mode;
        double in;
        double out;
    };
    // At 120 BPM a quarter note lasts 0.5 s, and times go up to the next grid value: 0.3 becomes
    // 0.5 and 1.2 becomes 2.0, while 0.25 is on the grid and stays. The triplet mode also offers
    // 1/3 and 2/3, so 0.5 moves on to 2/3. Negative and NaN times come out as 0.
    const Case cases[] = {
        {YADSR::kSyncStraight, 0.3, 0.5},   {YADSR::kSyncStraight, 0.25, 0.25}, {YADSR::kSyncStraight, 1.2, 2.0},
        {YADSR::kSyncTriplets4, 0.5, 2.0 / 3.0}, {YADSR::kSyncTriplets4, 0.2, 1.0 / 3.0}, {YADSR::kSyncTriplets4, 1.0, 1.0},
        {YADSR::kSync16th, 0.1, 0.125},     {YADSR::kSyncOff, 0.3, 0.3},       {YADSR::kSyncStraight, -1.0, 0.0},
        {YADSR::kSyncStraight, std::nan(""), 0.0},
    };
    for (const Case& c : cases)
    {
        // QuantizeTime reads the mode and tempo as they are now, so no Update is needed here. The
        // curve does need one after a mode change.
        adsr->ADSRTempoSync = c.mode;
        EXPECT_NEAR(adsr->QuantizeTime(c.in), c.out, 1e-9) << c.mode << " " << c.in;
    }
    // The plateau follows the grid too.
    adsr->ADSRTempoSync = YADSR::kSyncStraight;
    adsr->Update();
    // The 0.05 s plateau goes up to 0.0625 s, a 32nd note at 120 BPM, which makes 3000 samples.
    EXPECT_NEAR(adsr->GetSharedState().sustainPoint - adsr->GetSharedState().decayEnd, 0.0625 * kRate, 1e-6);
    // SetTempo rebuilds the shared curve by itself, so no Update follows. At 150 BPM a 32nd note
    // lasts exactly 0.05 s and the plateau returns to 2400 samples.
    adsr->SetTempo(150.0);
    EXPECT_NEAR(adsr->GetSharedState().sustainPoint - adsr->GetSharedState().decayEnd, 0.05 * kRate, 1e-6);
    adsr->ADSRTempoSync = YADSR::kSync16th;
    // This SetTempo also picks up the mode set just before it: the plateau becomes a whole 16th
    // note, 0.125 s or 6000 samples.
    adsr->SetTempo(120.0);
    EXPECT_NEAR(adsr->GetSharedState().sustainPoint - adsr->GetSharedState().decayEnd, 0.125 * kRate, 1e-6);
    // A tempo of zero or less leaves times unquantised.
    adsr->ADSRTempoSync = YADSR::kSyncStraight;
    adsr->SetTempo(0.0);
    EXPECT_EQ(adsr->QuantizeTime(0.3), 0.3);
    adsr->SetTempo(-5.0);
    EXPECT_EQ(adsr->QuantizeTime(0.3), 0.3);
}

TEST(YADSRTest, TremoloRateAndSync)
{
    auto adsr = MakeADSR();
    adsr->working.Tremolo = 0.5;
    adsr->Update();
    // The increment is in cycles per sample, so multiplying by the sample rate gives Hz. The
    // default rate works out at 6 Hz.
    EXPECT_NEAR(adsr->GetSharedState().tremoloIncrement * kRate, 6.0, 1e-9);
    adsr->TremoloTempoSync = 15; // "1/4"
    adsr->SetTempo(120.0);
    adsr->Update();
    // Synced to a quarter note at 120 BPM, one cycle takes 0.5 s, or 24000 samples.
    EXPECT_NEAR(adsr->GetSharedState().tremoloIncrement, 1.0 / 24000.0, 1e-15);
    adsr->TremoloTempoSync = 16; // "1/4 T"
    adsr->Update();
    // The triplet shortens the cycle to two thirds, 16000 samples, which is 3 Hz.
    EXPECT_NEAR(adsr->GetSharedState().tremoloIncrement * kRate, 3.0, 1e-9);
    adsr->TremoloRandomPhase = true;
    adsr->Update();
    // With a random start phase the tremolo fades in over 20 ms, so the fade gains 1/960 per
    // sample.
    EXPECT_NEAR(adsr->GetSharedState().fadeStep, 1.0 / (0.02 * kRate), 1e-12);
}

TEST(YADSRTest, VoicesWaitAttackSustainAndRelease)
{
    auto adsr = MakeADSR();
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    adsr->Trigger(voice, 32.0);
    // The trigger offset is kept as a negative position: the voice has 32 samples to wait before
    // the envelope starts at 0.
    EXPECT_EQ(voice.position, -32.0);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(adsr->StepVoice(voice, 1.0), 0.0);
    // StepVoice returns the level at the current position and moves on afterwards. This call reads
    // the start of the attack and leaves the voice at 240, and the next call reads 240.
    EXPECT_NEAR(adsr->StepVoice(voice, 240.0), 0.0, 1e-9);
    EXPECT_NEAR(adsr->StepVoice(voice, 10000.0), 0.5, 0.01); // at 240: halfway up the attack
    EXPECT_EQ(voice.position, 3360.0);                      // held at the sustain point
    EXPECT_NEAR(adsr->StepVoice(voice, 64.0), 0.5, 1e-9);
    adsr->Release(voice, 0.0);
    // Release leaves a countdown in the voice, and stepping runs it out, so inRelease is checked
    // only after another step.
    adsr->StepVoice(voice, 64.0);
    EXPECT_TRUE(voice.inRelease);
    double last = 1.0;
    // 100 steps of 64 samples are 6400, well past the 2400 samples of release, so the last level
    // must have reached zero. On the way the level may not rise.
    for (int32_t i = 0; i < 100; ++i)
    {
        const double level = adsr->StepVoice(voice, 64.0);
        ASSERT_LE(level, last + 1e-12);
        last = level;
    }
    EXPECT_NEAR(last, 0.0, 1e-9);

    // A retrigger in sustain restarts on the attack at the level reached.
    YADSR::Voice second;
    adsr->ResetVoice(second);
    adsr->Trigger(second, 0.0);
    adsr->StepVoice(second, 5000.0);
    adsr->Trigger(second, 0.0);
    // The voice was held at level 0.5, and the attack passes 0.5 at sample 240. Going on from
    // there avoids a drop to zero.
    EXPECT_NEAR(second.position, 240.0, 1e-9);
    // A retrigger during the attack keeps its position.
    adsr->StepVoice(second, 10.0);
    adsr->Trigger(second, 5.0);
    // 240 plus the 10 samples stepped. The trigger's offset of 5 does not move a voice that is
    // still in its attack.
    EXPECT_NEAR(second.position, 250.0, 1e-9);
}

TEST(YADSRTest, ReleaseWaitsForTheDecayUnlessImmediate)
{
    auto adsr = MakeADSR();
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    adsr->Trigger(voice, 0.0);
    adsr->StepVoice(voice, 100.0);
    adsr->ImmediateRelease = false;
    adsr->Release(voice, 10.0);
    // The wait is the release's own offset plus what is left up to the end of the decay: 10 + 960
    // - 100 = 870 samples.
    EXPECT_DOUBLE_EQ(voice.releaseCountdown, 10.0 + 960.0 - 100.0);
    YADSR::Voice immediate;
    adsr->ResetVoice(immediate);
    adsr->ImmediateRelease = true;
    adsr->Trigger(immediate, 0.0);
    adsr->StepVoice(immediate, 100.0);
    adsr->Release(immediate, 10.0, true);
    EXPECT_EQ(immediate.releaseCountdown, 10.0);

    // A release of a voice that never started marks it done; a trigger clears that.
    YADSR::Voice idle;
    adsr->ResetVoice(idle);
    adsr->Release(idle, 0.0);
    EXPECT_TRUE(idle.done);
    adsr->Trigger(idle, 0.0);
    EXPECT_FALSE(idle.done);
}

TEST(YADSRTest, ZeroSustainReleasesWithoutAJump)
{
    auto adsr = MakeADSR();
    adsr->working.Sustain = 0.0;
    adsr->working.Decay = 1.0;
    adsr->Update();
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    adsr->Trigger(voice, 0.0);
    // The decay now lasts 48000 samples, so 4800 samples in the level is still far above both the
    // sustain of 0 and the 0.5 where the curve's release segment starts. A release that read the
    // curve directly would jump.
    adsr->StepVoice(voice, 480.0 + 4800.0); // partway down the decay
    const double before = adsr->StepVoice(voice, 1.0);
    adsr->Release(voice, 0.0);
    const double at = adsr->StepVoice(voice, 1.0);
    const double after = adsr->StepVoice(voice, 1.0);
    // The release covers 2400 samples, so a straight fall from a level near 1 loses about 0.0004
    // per sample. The tolerance of 0.001 lets that through but not a jump.
    EXPECT_NEAR(at, before, 1e-3);
    EXPECT_NEAR(after, before, 1e-3);
}

TEST(YADSRTest, TremoloStaysBoundedAndItsPhaseWraps)
{
    auto adsr = MakeADSR();
    adsr->working.Tremolo = 1.0;
    adsr->working.TremoloRate = 3.0; // 1 kHz: many cycles
    adsr->TremoloInReleaseStage = true;
    adsr->TremoloInDecayStage = true;
    adsr->Update();
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    adsr->Trigger(voice, 0.0);
    // At 1 kHz a step of 7 samples advances the phase by about 0.15 cycles, so the phase wraps
    // roughly every seventh step. The release starts after 10500 samples, with the voice long
    // since held at the sustain point, and finishes before the loop does.
    for (int32_t i = 0; i < 2000; ++i)
    {
        if (i == 1500)
            adsr->Release(voice, 0.0);
        const double level = adsr->StepVoice(voice, 7.0);
        ASSERT_TRUE(std::isfinite(level));
        ASSERT_GE(level, 0.0);
        ASSERT_GE(voice.tremoloPhase, 0.0);
        ASSERT_LT(voice.tremoloPhase, 1.0);
    }
}

TEST(YADSRTest, CustomShapeCurveUsesTheDrawnShapes)
{
    auto adsr = MakeADSR();
    adsr->CustomShape = true;
    adsr->Update();
    const YADSR::CurveState& s = adsr->GetSharedState();
    // Drawn shapes have no decay stage of their own: the drawn attack takes 480 samples, and the
    // plateau and the release take 2400 each.
    EXPECT_DOUBLE_EQ(s.attackEnd, 480.0);
    EXPECT_DOUBLE_EQ(s.sustainPoint, 480.0 + 2400.0);
    EXPECT_DOUBLE_EQ(s.releaseEnd, 480.0 + 2400.0 + 2400.0);
    EXPECT_EQ(adsr->GetCurve().GetPointCount(), 5);
    // The drawn attack contains its own peak, halfway through at sample 240, and has come down to
    // the plateau level of 0.5 by its end.
    EXPECT_NEAR(adsr->GetCurve().GetValue(240.0), 1.0, 1e-6);
    EXPECT_NEAR(adsr->GetCurve().GetValue(480.0), 0.5, 1e-6);
    EXPECT_NEAR(adsr->GetCurve().GetValue(s.releaseEnd), 0.0, 1e-6);
}

// The owner side of a modulator: per-voice modulation adds a fixed amount.
class FixedModulator : public YVoiceModulator
{
public:
    bool IsSwitchedOn() const override { return true; }
    bool HasSources() const override { return true; }
    bool IsActive() const override { return true; }
    // Works on the normalized value and ignores the source and the index. With a link range of 0
    // to 1 an attack of 0.01 becomes 0.51 s, and anything above 0.5 is clamped to 1.
    double ApplyModulation(double normalized, const void*, int32_t) override { return std::min(normalized + 0.5, 1.0); }
};

TEST(YADSRTest, PerVoiceModulationBuildsTheVoicesOwnCurveWithoutAllocating)
{
    auto adsr = MakeADSR();
    FixedModulator modulator;
    YADSRParameterLinks links;
    const double attack = 0.01;
    // Link entries follow the order of the fields in Parameters, so entry 1 is the attack. The
    // link holds a pointer to the base value, so that variable has to live as long as the link is
    // in use.
    links.entries[1] = YADSRParameterLink{&modulator, nullptr, nullptr, 0.0, 1.0, &attack};
    adsr->SetParameterLinks(&links);
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    YVoiceModulationSource source;
    adsr->Trigger(voice, 0.0, &source); // the first build makes the voice's points
    {
        test::YRealtimeChecker checker;
        // The varying offsets and step lengths make triggers and releases land at different
        // positions, and each trigger builds the voice's curve again.
        for (int32_t i = 0; i < 1000; ++i)
        {
            adsr->Trigger(voice, i % 7, &source);
            adsr->StepVoice(voice, 1 + i % 64);
            adsr->Release(voice, 0.0, true, &source);
            adsr->StepVoice(voice, 64);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    adsr->Trigger(voice, 0.0, &source);
    // 0.01 plus the modulator's 0.5 gives 0.51 s, or 24480 samples. The shared curve keeps its own
    // attack, and ownValues marks the voice as using its own stage ends.
    EXPECT_DOUBLE_EQ(voice.attackEnd, 0.51 * kRate);
    EXPECT_TRUE(voice.ownValues);
    // The envelope was declared first and so outlives the links and the modulator. Unlinking here
    // keeps it from holding pointers to objects already destroyed.
    adsr->SetParameterLinks(nullptr);
}

TEST(YADSRTest, RebuildsThatAddAndDropStagePointsDoNotAllocate)
{
    // From the four points of a full sustain to the eight of every stage and back: the dropped
    // point objects are kept and reused, in the shared curve and in a voice's own curve.
    auto adsr = MakeADSR();
    FixedModulator modulator;
    YADSRParameterLinks links;
    const double sustain = 0.0;
    // Entry 6 is the sustain. The base of 0 becomes 0.5 for the voice, so the voice's curve and
    // the shared curve differ in their points.
    links.entries[6] = YADSRParameterLink{&modulator, nullptr, nullptr, 0.0, 1.0, &sustain};
    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    YVoiceModulationSource source;
    struct Stages
    {
        double delay;
        double hold;
        double sustain;
        size_t points;
    };
    // The point count follows the stages in use. Start, attack end, plateau end and release end
    // make four; a delay, a hold and a sustain below 1 add one each, and a zero sustain adds the
    // extra point where the release starts: 4 + 1 + 1 + 1 + 1 = 8.
    const Stages cases[] = {{0.0, 0.0, 1.0, 4}, {0.01, 0.01, 0.0, 8}, {0.0, 0.0, 1.0, 4}, {0.01, 0.0, 0.5, 6},
                            {0.01, 0.01, 0.0, 8}};
    // A plain array collects the counts, and they are compared after the checker's scope so that
    // the test's own reporting cannot allocate inside it.
    int32_t counts[std::size(cases)] = {};
    {
        test::YRealtimeChecker checker;
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            adsr->working.Delay = cases[i].delay;
            adsr->working.Hold = cases[i].hold;
            adsr->working.Sustain = cases[i].sustain;
            adsr->Update(true);
            counts[i] = adsr->GetCurve().GetPointCount();
            // The links are attached only for the trigger, so the shared Update above runs without
            // them and the voice's build with them.
            adsr->SetParameterLinks(&links);
            adsr->Trigger(voice, 0.0, &source);
            adsr->SetParameterLinks(nullptr);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(size_t(counts[i]), cases[i].points) << i;
}

TEST(YADSRTest, RandomPostProcessingDropsTheTremoloTwiceInThree)
{
    auto adsr = MakeADSR();
    int32_t dropped = 0;
    for (int32_t i = 0; i < 300; ++i)
    {
        // Both copies are set again on each pass, or a tremolo dropped once would stay at zero and
        // be counted from then on.
        adsr->working.Tremolo = 0.5;
        adsr->stored.Tremolo = 0.5;
        adsr->PostProcessRandom();
        dropped += adsr->working.Tremolo == 0.0 ? 1 : 0;
    }
    // Two in three of 300 is 200, with a standard deviation of about 8, so the bounds lie some six
    // deviations away on either side and chance will hardly ever fail the test.
    EXPECT_GT(dropped, 150);
    EXPECT_LT(dropped, 250);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<YXMLNode> Save(YADSR& adsr)
{
    auto node = std::make_unique<YXMLNode>("ADSR");
    YStoreContext context(YStoreContext::kStoring, node.get());
    adsr.Store(context);
    return node;
}

// Store handles both directions, and a mode without kStoring makes it read. The node stays the
// caller's and can be loaded again.
void Load(YADSR& adsr, YXMLNode& node)
{
    YStoreContext context(0, &node);
    adsr.Store(context);
}

TEST(YADSRStoreTest, DefaultsWriteNoKeys)
{
    auto adsr = MakeADSR();
    auto node = Save(*adsr);
    // A parameter at its default is left out of the document, so a load has to take a missing key
    // as the default.
    EXPECT_EQ(node->GetAttributeCount(), 0);
    const YXMLNode* shape = node->FindSubItem(YString("TremoloShape"));
    ASSERT_NE(shape, nullptr); // the generator's "Step" and "Operations" elements
    EXPECT_EQ(shape->GetAttributeCount(), 0);
}

// The bytes of an element tree as XML text, for comparing stored documents whole.
std::string Text(const YXMLNode& node) { return test::Narrow(YXMLNode::SaveToText(node)); }

// The tremolo's generator is made only when asked for or when a load brings a shape of its own:
// an envelope without one stores, loads and sounds as one whose generator holds the defaults.
TEST(YADSRStoreTest, TheTremoloGeneratorIsMadeOnlyForAShapeOfItsOwn)
{
    auto lazy = MakeADSR();
    auto made = MakeADSR();
    // GetTremoloGenerator creates the generator on first use, so calling it and dropping the
    // result is enough. HasTremoloGenerator only asks.
    made->GetTremoloGenerator();
    EXPECT_FALSE(lazy->HasTremoloGenerator());
    ASSERT_TRUE(made->HasTremoloGenerator());
    const std::string defaults = Text(*Save(*made));
    EXPECT_EQ(Text(*Save(*lazy)), defaults);

    // A document of the defaults (and one without the shape element) leaves it unmade.
    auto node = Save(*made);
    Load(*lazy, *node);
    EXPECT_FALSE(lazy->HasTremoloGenerator());
    YXMLNode bare("ADSR");
    Load(*lazy, bare);
    EXPECT_FALSE(lazy->HasTremoloGenerator());
    EXPECT_EQ(Text(*Save(*lazy)), defaults);

    // A shape of its own makes it, round trips, and stays when the defaults load again.
    made->GetTremoloGenerator().editedShape.position = 13.0;
    auto shaped = Save(*made);
    Load(*lazy, *shaped);
    // This has to be checked before the next line, where GetTremoloGenerator would create a
    // missing generator and hide the failure.
    ASSERT_TRUE(lazy->HasTremoloGenerator());
    EXPECT_EQ(lazy->GetTremoloGenerator().editedShape.position, 13.0);
    EXPECT_EQ(Text(*Save(*lazy)), Text(*shaped));
    Load(*lazy, *node);
    EXPECT_TRUE(lazy->HasTremoloGenerator());
    EXPECT_EQ(Text(*Save(*lazy)), defaults);
}

// Without a generator the voices read the default table: the same levels, sample for sample, as
// with a generator of the default settings, and the block allocates nothing.
TEST(YADSRTest, TheTremoloWithoutAGeneratorSoundsAsTheDefaultShape)
{
    std::vector<double> levels[2];
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        auto adsr = MakeADSR();
        if (pass == 1)
            adsr->GetTremoloGenerator();
        adsr->working.Tremolo = 0.8;
        adsr->working.TremoloRate = 1.5;
        adsr->TremoloInDecayStage = true;
        adsr->TremoloInReleaseStage = true;
        adsr->Update();
        YADSR::Voice voice;
        adsr->ResetVoice(voice);
        // Room for all the levels is taken before the checker starts, so push_back cannot allocate
        // under it.
        levels[pass].reserve(3000);
        test::YRealtimeChecker checker;
        adsr->Trigger(voice, 0.0);
        for (int32_t i = 0; i < 3000; ++i)
        {
            if (i == 2000)
                adsr->Release(voice, 0.0);
            levels[pass].push_back(adsr->StepVoice(voice, 11.0));
        }
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_EQ(adsr->HasTremoloGenerator(), pass == 1);
    }
    ASSERT_EQ(levels[0].size(), levels[1].size());
    for (size_t i = 0; i < levels[0].size(); ++i)
        ASSERT_EQ(levels[0][i], levels[1][i]) << "step " << i;
    // Guards the comparison above: two runs of one constant level would be equal as well.
    EXPECT_NE(*std::min_element(levels[0].begin(), levels[0].end()),
              *std::max_element(levels[0].begin(), levels[0].end()));
}

TEST(YADSRStoreTest, EveryKeyRoundTrips)
{
    auto adsr = MakeADSR();
    YADSR::Parameters& p = adsr->stored;
    // The values are given in field order and are all different, so two keys swapped in Store
    // would show up in the checks below.
    p = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.25, 0.15, -0.15, 0.35, 1.0};
    adsr->ImmediateRelease = false;
    adsr->TremoloInDecayStage = true;
    adsr->TremoloInReleaseStage = true;
    adsr->TremoloRandomPhase = true;
    adsr->TremoloBySustain = true;
    adsr->TremoloTempoSync = 16;
    adsr->ADSRTempoSync = 3;
    adsr->GetTremoloGenerator().editedShape.position = 13.0;
    auto node = Save(*adsr);

    auto other = MakeADSR();
    Load(*other, *node);
    // Saving reads the stored parameters and loading fills the working ones, which is why the test
    // writes to stored on one side and reads working on the other.
    const YADSR::Parameters& q = other->working;
    EXPECT_EQ(q.Delay, 0.1);
    EXPECT_EQ(q.Attack, 0.2);
    EXPECT_EQ(q.Hold, 0.3);
    EXPECT_EQ(q.Decay, 0.4);
    EXPECT_EQ(q.Release, 0.5);
    EXPECT_EQ(q.TremoloFadeIn, 0.6);
    EXPECT_EQ(q.Sustain, 0.7);
    EXPECT_EQ(q.Smoothing, 0.8);
    EXPECT_EQ(q.HoldLevel, 0.9);
    EXPECT_EQ(q.Tremolo, 0.25);
    EXPECT_EQ(q.AttackShape, 0.15);
    EXPECT_EQ(q.DecayShape, -0.15);
    EXPECT_EQ(q.ReleaseShape, 0.35);
    EXPECT_EQ(q.TremoloRate, 1.0);
    EXPECT_FALSE(other->ImmediateRelease);
    EXPECT_TRUE(other->TremoloInDecayStage);
    EXPECT_TRUE(other->TremoloInReleaseStage);
    EXPECT_TRUE(other->TremoloRandomPhase);
    EXPECT_TRUE(other->TremoloBySustain);
    EXPECT_EQ(other->TremoloTempoSync, 16);
    EXPECT_EQ(other->ADSRTempoSync, 3);
    EXPECT_EQ(other->GetTremoloGenerator().editedShape.position, 13.0);
    // A load raises the flag to ask for a new curve from the loaded values.
    EXPECT_TRUE(other->rebuildRequest.load());
}

TEST(YADSRStoreTest, CustomShapeKeepsTheTimesAndLoadsTheShapes)
{
    auto adsr = MakeADSR();
    adsr->CustomShape = true;
    adsr->stored.Delay = 0.3;
    adsr->drawnAttack.GetPoint(1)->y = 0.8;
    adsr->drawnAttack.Update();
    auto node = Save(*adsr);
    // With drawn shapes on, the stage times are not written, and a load of such a document leaves
    // the receiver's times alone: its 0.7 survives.
    EXPECT_EQ(node->FindAttribute(YHashedName("Delay")), nullptr);
    auto other = MakeADSR();
    other->stored.Delay = 0.7;
    Load(*other, *node);
    EXPECT_TRUE(other->CustomShape);
    EXPECT_EQ(other->stored.Delay, 0.7);
    EXPECT_NEAR(other->drawnAttack.GetPoint(1)->y, 0.8, 1e-12);

    // Loading with CustomShape off resets the drawn shapes.
    YXMLNode plain("ADSR");
    Load(*other, plain);
    EXPECT_FALSE(other->CustomShape);
    EXPECT_NEAR(other->drawnAttack.GetPoint(1)->y, 1.0, 1e-12);
    EXPECT_TRUE(other->ImmediateRelease);
}

// Drawn shapes of more points than a curve of stages has, loaded on the set-up path: switching
// between the drawn and the stage curve, and voices that build their own drawn curve, allocate
// nothing on the audio thread; a voice reset before the load gets its room from ReserveVoice.
TEST(YADSRStoreTest, LoadedDrawnShapesOfManyPointsRebuildWithoutAllocating)
{
    struct Case
    {
        int32_t attackPoints;
        int32_t releasePoints;
        bool voiceResetBeforeTheLoad;
    };
    for (const Case& c : {Case{12, 10, false}, Case{30, 24, true}})
    {
        SCOPED_TRACE(c.attackPoints);
        auto source = MakeADSR();
        source->CustomShape = true;
        source->drawnAttack.Reset(0.0, 1.0);
        // Reset leaves the two end points, at 0 and 1. The new points lie strictly between them,
        // so they have to be sorted into place before Update.
        for (int32_t i = 1; i <= c.attackPoints; ++i)
            source->drawnAttack.AddPoint(new YEnvelopePoint(i / (c.attackPoints + 1.0), (i % 3) / 2.0, 0.0));
        source->drawnAttack.SortPoints();
        source->drawnAttack.Update();
        source->drawnRelease.Reset(1.0, 0.0);
        for (int32_t i = 1; i <= c.releasePoints; ++i)
            source->drawnRelease.AddPoint(
                new YEnvelopePoint(i / (c.releasePoints + 1.0), 1.0 - i / (c.releasePoints + 1.0), 0.0));
        source->drawnRelease.SortPoints();
        source->drawnRelease.Update();
        auto node = Save(*source);

        auto adsr = MakeADSR();
        YADSR::Voice voice;
        if (c.voiceResetBeforeTheLoad)
            adsr->ResetVoice(voice);
        Load(*adsr, *node);
        ASSERT_EQ(adsr->drawnAttack.GetPointCount(), c.attackPoints + 2);
        ASSERT_EQ(adsr->drawnRelease.GetPointCount(), c.releasePoints + 2);
        if (c.voiceResetBeforeTheLoad)
            adsr->ReserveVoice(voice);
        else
            adsr->ResetVoice(voice);
        FixedModulator modulator;
        YADSRParameterLinks links;
        const double attack = 0.01;
        links.entries[1] = YADSRParameterLink{&modulator, nullptr, nullptr, 0.0, 1.0, &attack};
        YVoiceModulationSource source2;
        int32_t drawnPoints = 0;
        {
            test::YRealtimeChecker checker;
            for (int32_t i = 0; i < 200; ++i)
            {
                // The drawn switch repeats every 2 passes and the links every 3, so 6 passes cover
                // both curve kinds, each with the shared curve and with the voice's own.
                adsr->CustomShape = i % 2 == 0;
                adsr->Update(true);
                if (adsr->CustomShape)
                    drawnPoints = adsr->GetCurve().GetPointCount();
                adsr->SetParameterLinks(i % 3 == 0 ? &links : nullptr);
                adsr->Trigger(voice, 0.0, i % 3 == 0 ? &source2 : nullptr);
                adsr->StepVoice(voice, 64);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        adsr->SetParameterLinks(nullptr);
        // The joined curve keeps the end points of both shapes: 12 + 2 and 10 + 2 make 26 points
        // in the first case, 58 in the second.
        EXPECT_EQ(drawnPoints, c.attackPoints + c.releasePoints + 4);
    }
}

// The evaluators hold room for the curve the drawn-shapes switch selects: a curve of stages while
// it is off, the drawn points and more while a load turns it on. A voice reset before the load
// gets the room from ReserveVoice (the owner's load calls it); the curve's rebuilds, triggers and
// steps then allocate nothing on the audio thread and play what an ADSR fresh from the same state
// plays.
TEST(YADSRStoreTest, TheEvaluatorRoomFollowsTheDrawnShapesSwitch)
{
    // 8 is the largest number of points a curve of stages can have, with delay, hold and a zero
    // sustain all present.
    EXPECT_EQ(MakeADSR()->GetEvaluatorRoom(), 8);
    struct Case
    {
        bool drawn;
        int32_t extraAttackPoints;
        int32_t leastRoom;
    };
    // 30 extra points make a drawn curve of 35, more than the 32 that is enough for the default
    // shapes, so the room has to grow with the points loaded.
    for (const Case& c : {Case{false, 0, 8}, Case{true, 0, 32}, Case{true, 30, 32 + 8 + 2}})
    {
        SCOPED_TRACE(c.extraAttackPoints);
        auto source = MakeADSR();
        source->CustomShape = c.drawn;
        source->stored.Sustain = 0.3;
        source->stored.AttackShape = 0.4;
        for (int32_t i = 1; i <= c.extraAttackPoints; ++i)
            source->drawnAttack.AddPoint(new YEnvelopePoint(0.5 * i / (c.extraAttackPoints + 1.0), 0.02 * i, 0.0));
        source->drawnAttack.SortPoints();
        source->drawnAttack.Update();
        auto node = Save(*source);

        auto adsr = MakeADSR();
        YADSR::Voice voice;
        adsr->ResetVoice(voice);
        Load(*adsr, *node);
        adsr->ReserveVoice(voice);
        EXPECT_GE(adsr->GetEvaluatorRoom(), c.leastRoom);
        if (!c.drawn)
        {
            EXPECT_EQ(adsr->GetEvaluatorRoom(), 8);
        }

        // The reference is loaded first and its voice reset afterwards, so it needs no
        // ReserveVoice. It then goes through the same calls without a checker.
        auto reference = MakeADSR();
        YADSR::Voice referenceVoice;
        Load(*reference, *node);
        reference->ResetVoice(referenceVoice);
        std::vector<double> levels;
        std::vector<double> referenceLevels;
        levels.reserve(40);
        {
            test::YRealtimeChecker checker;
            for (int32_t i = 0; i < 40; ++i)
            {
                // Ten steps of 480 samples make one round. The release after six steps has run
                // only 1920 of its 2400 samples when the next trigger comes, so retriggering a
                // sounding voice is covered too.
                if (i % 10 == 0)
                {
                    adsr->Update(true);
                    adsr->Trigger(voice, 0.0);
                }
                if (i % 10 == 6)
                    adsr->Release(voice, 0.0);
                levels.push_back(adsr->StepVoice(voice, 480.0));
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (int32_t i = 0; i < 40; ++i)
        {
            if (i % 10 == 0)
            {
                reference->Update(true);
                reference->Trigger(referenceVoice, 0.0);
            }
            if (i % 10 == 6)
                reference->Release(referenceVoice, 0.0);
            referenceLevels.push_back(reference->StepVoice(referenceVoice, 480.0));
        }
        EXPECT_EQ(levels, referenceLevels);
        EXPECT_EQ(adsr->GetCurve().GetPointCount(), c.drawn ? 5 + c.extraAttackPoints : 5);
    }
}

TEST(YADSRStoreTest, ChoicesLoadByNameWithoutCase)
{
    auto adsr = MakeADSR();
    YXMLNode node("ADSR");
    node.SetAttribute(YHashedName("ADSRTempoSync"), YVariant("straight & triplets (8)"));
    // The tremolo's sync is stored under the plain key "TempoSync", while the stage times use
    // "ADSRTempoSync".
    node.SetAttribute(YHashedName("TempoSync"), YVariant("1/4 T"));
    node.SetAttribute(YHashedName("Attack"), YVariant("inf"));
    Load(*adsr, node);
    EXPECT_EQ(adsr->ADSRTempoSync, 3);
    EXPECT_EQ(adsr->TremoloTempoSync, 16);
    // A number that is not finite is replaced by the default attack of 0.01 s.
    EXPECT_EQ(adsr->working.Attack, 0.01);
    node.SetAttribute(YHashedName("TempoSync"), YVariant("Sometimes"));
    Load(*adsr, node);
    // An unknown name gives choice 0 and does not keep the 16 from the load before.
    EXPECT_EQ(adsr->TremoloTempoSync, 0);
}

} // namespace
} // namespace corvale

namespace corvale
{

// The drawn shapes are edited under the owner's lock: a curve build that cannot have the lock at
// once leaves the curve as it was and asks for a rebuild instead of reading shapes being edited.
TEST(YADSRTest, ACustomShapeBuildThatCannotHaveTheLockKeepsTheCurve)
{
    auto adsr = MakeADSR();
    adsr->CustomShape = true;
    adsr->Update();
    // Cleared after the first build, so a set flag later on can only come from the build that was
    // refused the lock.
    adsr->rebuildRequest = false;
    YADSR::CurveState state;
    YEnvelope curve;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread editor([&] {
        adsr->GetLock()->Lock(true, true, false);
        held = true;
        while (!release.load())
            std::this_thread::yield();
        adsr->GetLock()->Unlock(true);
    });
    // Waits until the other thread really holds the lock, so the build below is sure to meet it.
    while (!held.load())
        std::this_thread::yield();
    adsr->BuildEnvelope(state, curve, adsr->working);
    // Set only after the build returns: a build that waited for the lock would hang the test here.
    // It also has to come before join, since the editor thread keeps the lock until it sees it.
    release = true;
    editor.join();
    // The checks come after join, because leaving the test with a thread still joinable would end
    // the whole program.
    EXPECT_EQ(curve.GetPointCount(), 0);
    EXPECT_TRUE(adsr->rebuildRequest.load());

    // With the lock free the same build draws the shapes.
    adsr->BuildEnvelope(state, curve, adsr->working);
    EXPECT_EQ(curve.GetPointCount(), adsr->GetCurve().GetPointCount());
}

} // namespace corvale
