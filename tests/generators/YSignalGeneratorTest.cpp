/*
 * Renders the generator's single-period table and checks it against known waveforms, tables and
 * spectra. Settings are written to the edited copy, CommitState hands them to the rendering copy
 * and Update turns that into the table that GetTable returns; RenderTo skips the commit and draws
 * the edited copy into a caller's buffer. The tests cover shapes and their operations, smoothing,
 * steps, harmonics, randomizing, and the render memory and default table that generators share.
 * The last group measures the period of a sample and analyses it into harmonics. Random state and
 * queued events are shared by the whole program, so tests that depend on them set or empty them
 * first.
 */
#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "dsp/spectral/YFFT.h"
#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "module/YEvent.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace corvale
{
namespace
{

// The period has 8192 samples, so index 2048 in the checks below is a quarter period, where a
// plain sine has its crest, and 6144 is its trough.
constexpr int32_t N = YSignalGenerator::kTableSize;
constexpr double kPi = std::numbers::pi;

// Returns the largest absolute value, or 0 for a count of 0. A NaN is passed over, because
// std::max keeps its first argument when the comparison is false, so tests that care check
// std::isfinite as well.
float Peak(const float* data, int32_t count = N)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(data[i]));
    return peak;
}

// Looks for the largest signed value, not the largest magnitude, and returns the first index if
// several are equal. The data must hold N samples.
int32_t IndexOfMax(const float* data)
{
    return static_cast<int32_t>(std::max_element(data, data + N) - data);
}

// Generators are slow to make in sanitizer builds (their transforms are planned), so the tests
// share a few and put them back to their defaults.
YSignalGenerator& Shared()
{
    static YSignalGenerator* generator = new YSignalGenerator();
    generator->Interpolate10 = true;
    // The reset also renders: tests read the default table straight after this call. Every call
    // returns the same object, so settings from an earlier reference are gone.
    generator->Reset(true);
    return *generator;
}

// The commit has to come first, since Update renders the committed copy and not the edited one.
// The ASSERT leaves only this helper when it fails; the calling test runs on.
void Render(YSignalGenerator& generator)
{
    generator.CommitState();
    ASSERT_TRUE(generator.Update());
}

TEST(YSignalGeneratorTest, DefaultRendersANormalisedSineWithWrappedGuards)
{
    YSignalGenerator& generator = Shared();
    const float* table = generator.GetTable();
    for (int32_t n = 0; n < N; n += 97)
        EXPECT_NEAR(table[n], std::sin(2.0 * kPi * n / N), 1e-5) << n;
    EXPECT_NEAR(Peak(table), 1.0f, 1e-6);
    EXPECT_EQ(table[-1], table[N - 1]);
    EXPECT_EQ(table[N], table[0]);
    EXPECT_EQ(table[N + 1], table[1]);
    EXPECT_EQ(generator.GetTableScale(), 1.0);
    EXPECT_EQ(generator.GetTableLength(), 8192.0);

    // With interpolation across the ends off, the guards repeat the nearest sample instead of
    // wrapping: index -1 takes sample 0, and both N and N + 1 take sample N - 1.
    generator.Interpolate10 = false;
    generator.editedShape.Phase = 0.1;
    Render(generator);
    // The pointer is fetched again because a render may publish the table at another address.
    table = generator.GetTable();
    EXPECT_EQ(table[-1], table[0]);
    EXPECT_EQ(table[N], table[N - 1]);
    EXPECT_EQ(table[N + 1], table[N - 1]);
}

TEST(YSignalGeneratorTest, ShapeTablesAreBuiltOnce)
{
    YSignalGenerator& first = Shared();
    (void)first;
    YSignalGenerator second;
    // The count covers the whole program, so it stays at 1 however many generators earlier tests
    // have made.
    EXPECT_EQ(GetSignalShapeTableBuildCount(), 1);
    const YSignalShapeTables& tables = InitSignalShapeTables();
    EXPECT_FLOAT_EQ(tables.waves[0][2048], 1.0f);
    EXPECT_FLOAT_EQ(tables.waves[0][6144], -1.0f);
    EXPECT_FLOAT_EQ(tables.waves[1][1024], 0.5f);
    EXPECT_FLOAT_EQ(tables.waves[11][8], 8.0f / 15.0f);
    EXPECT_FLOAT_EQ(tables.waves[11][5000], -1.0f);
    EXPECT_FLOAT_EQ(tables.waves[12][1000], 1.0f);
    EXPECT_FLOAT_EQ(tables.waves[12][7000], -1.0f);
    EXPECT_FLOAT_EQ(tables.waves[13][0], 1.0f);
    // The hard rectangle changes sign between two neighbouring samples, exactly at the half
    // period.
    EXPECT_FLOAT_EQ(tables.waves[16][4095], 1.0f);
    EXPECT_FLOAT_EQ(tables.waves[16][4096], -1.0f);
    // The upper bound is included, so the hard rectangle is checked too. A NaN would fail as well,
    // as no comparison with it is true.
    for (int32_t t = 0; t <= YSignalShapeTables::kHardRectangle; ++t)
    {
        for (int32_t n = 0; n < N; ++n)
            ASSERT_LE(std::abs(tables.waves[t][n]), 1.0f) << t << " " << n;
    }
    EXPECT_FLOAT_EQ(tables.steps[2][0], 1.0f);
    EXPECT_FLOAT_EQ(tables.steps[15][511], 0.0f);
    EXPECT_FLOAT_EQ(tables.steps[16][0], 1.0f);
    EXPECT_FLOAT_EQ(tables.steps[18][0], 1.0f);
    EXPECT_STREQ(GetStepShapeName(36), "Wobble 4 mirror");
}

TEST(YSignalGeneratorTest, MorphTextNamesOneOrTwoShapes)
{
    struct Case
    {
        double position;
        const char* text;
    };
    // The fraction is the weight of the second shape: 5.25 gives 75% of shape 5 and 25% of shape
    // 6. At 2.004 the second weight is 0.4%, which rounds to nothing, so a single name is left;
    // 2.996 does the same towards the next shape. Positions outside the list, such as 16 and -3,
    // still give a name.
    const Case cases[] = {
        {15.0, "Mess"},
        {16.0, "Mess"},
        {2.004, "Sine power 8"},
        {2.996, "Sine power 4"},
        {2.5, "50% Sine power 8, 50% Sine power 4"},
        {5.25, "75% Sine, 25% Harmonics"},
        {-3.0, "Exponential"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YSignalGenerator::FormatShapeMorphText(c.position), YString(c.text)) << c.position;
}

TEST(YSignalGeneratorTest, PositionAboveTheListRendersMessAndIsStoredBack)
{
    YSignalGenerator& generator = Shared();
    generator.editedShape.position = 16.0;
    // Without normalisation the table must equal the stored wave itself, with no gain in between.
    generator.Normalize = false;
    Render(generator);
    // Rendering limits the position to the last shape, 15, and writes the limited value back into
    // the rendering copy.
    EXPECT_EQ(generator.renderingShape.position, 15.0);
    const YSignalShapeTables& tables = InitSignalShapeTables();
    for (int32_t n = 0; n < N; n += 131)
        EXPECT_FLOAT_EQ(generator.GetTable()[n], tables.waves[15][n]);
}

TEST(YSignalGeneratorTest, OperationsReshapeThePeriod)
{
    YSignalGenerator& generator = Shared();
    // Phase: a quarter period moves the peak of the sine from 2048 to 4096.
    struct PhaseCase
    {
        double phase;
        int32_t peak;
    };
    // The crest lands at 2048 + phase * 8192, wrapped into the period: -0.25 takes it to 0, and a
    // whole period brings it back to 2048.
    for (const PhaseCase c : {PhaseCase{0.25, 4096}, PhaseCase{-0.25, 0}, PhaseCase{1.0, 2048}})
    {
        generator.editedShape.Phase = c.phase;
        Render(generator);
        EXPECT_EQ(IndexOfMax(generator.GetTable()), c.peak) << c.phase;
    }
    // Each operation is switched off again before the next, because all the sections work on one
    // generator and their effects would add up.
    generator.editedShape.Phase = 0.0;

    // Halve 1: the first half-period over samples 0 .. 8189.
    generator.editedShape.Halve = 1.0;
    Render(generator);
    EXPECT_NEAR(generator.GetTable()[8189], 0.0f, 1e-3);
    // The half-period is stretched over nearly the whole table, so its crest moves from 2048 to
    // the middle, at 4094.
    EXPECT_GT(generator.GetTable()[4094], 0.99f);
    EXPECT_NEAR(generator.GetTable()[8190], 0.0f, 1e-3);
    // The last sample keeps its value from the full sine, about -0.0008, as the stretch ends
    // before it.
    EXPECT_NEAR(generator.GetTable()[8191], std::sin(2.0 * kPi * 8191 / N), 1e-5);
    generator.editedShape.Halve = 0.0;

    // Normalisation gains at most 10.
    generator.editedShape.PostEnable = true;
    generator.editedShape.PostScale = 0.05;
    // With normalisation on, the scaled-down sine would be raised again and the 0.05 could not be
    // seen.
    generator.Normalize = false;
    Render(generator);
    EXPECT_NEAR(Peak(generator.GetTable()), 0.05f, 1e-5);
    generator.editedShape.PostEnable = false;
    generator.Normalize = true;
    // At depth 1 the drawn shape replaces the wave, and a flat shape at 0.05 gives a constant
    // table. Reaching 1 would need a gain of 20; the limit of 10 stops it at 0.5.
    generator.editedShape.envelopeDepth = 1.0;
    generator.customShape.Reset(0.05, 0.05);
    generator.customShape.Update();
    Render(generator);
    EXPECT_NEAR(generator.GetTable()[100], 0.5f, 1e-5);
    generator.ResetCustomShape();
    generator.editedShape.envelopeDepth = 0.0;

    // Post: wrap folds 1.5 to -0.5; without wrap it clamps to 1.
    generator.editedShape.PostEnable = true;
    generator.editedShape.PostScale = 1.5;
    generator.editedShape.PostAdd = 0.0;
    generator.editedShape.PostWrap = true;
    Render(generator);
    EXPECT_NEAR(generator.GetTable()[2048], -0.5f, 1e-5);
    generator.editedShape.PostWrap = false;
    Render(generator);
    EXPECT_NEAR(generator.GetTable()[2048], 1.0f, 1e-6);

    // Invert negates.
    generator.editedShape.PostEnable = false;
    generator.Invert = true;
    Render(generator);
    EXPECT_NEAR(generator.GetTable()[2048], -1.0f, 1e-6);
}

TEST(YSignalGeneratorTest, SmoothingKeepsAConstantAndSoftensAnEdge)
{
    YSignalGenerator& generator = Shared();
    // Normalisation would scale the smoothed noise back up and hide how far its peak has dropped.
    generator.Normalize = false;
    generator.editedShape.position = 16.0 - 0.0; // Mess: a noisy period
    generator.editedShape.smoothness = 0.5;
    Render(generator);
    const float smoothedPeak = Peak(generator.GetTable());
    EXPECT_LT(smoothedPeak, 0.5f);
    for (int32_t n = 0; n < N; ++n)
        ASSERT_TRUE(std::isfinite(generator.GetTable()[n]));
    // The direct and FFT paths agree on the smoothing filter itself.
    YSmoothingFilter direct;
    direct.SetWidth(40.0);
    std::vector<float> impulse(N, 0.0f), a(N), b(N);
    // Smoothing a single 1 gives the filter's own kernel, so comparing the outputs compares the
    // kernels. It is centred on sample 0, which is why its left half appears at the end of the
    // buffer.
    impulse[0] = 1.0f;
    // The last argument picks the path: false smooths directly, true goes through the FFT.
    direct.Apply(impulse.data(), a.data(), N, false);
    direct.Apply(impulse.data(), b.data(), N, true);
    for (int32_t n = 0; n < N; ++n)
        ASSERT_NEAR(a[n], b[n], 1e-6) << n;
    EXPECT_NEAR(a[1], a[N - 1], 1e-7); // half of it wraps to the end
    std::vector<float> constant(N, 0.25f);
    // A constant must come out unchanged, which holds only if the kernel's weights add up to 1.
    direct.Apply(constant.data(), a.data(), N, true);
    EXPECT_NEAR(a[17], 0.25f, 1e-6);
}

// A filter reserved for its widest kernel builds each narrower kernel's spectrum on its first
// smoothing, allocating nothing, and smooths as a filter prepared directly.
TEST(YSignalGeneratorTest, ReservedSmoothingBuildsItsSpectrumOnFirstUseWithoutAllocating)
{
    std::vector<float> ramp(N), reservedOut(N), preparedOut(N);
    for (int32_t n = 0; n < N; ++n)
        ramp[n] = n < N / 2 ? 1.0f : -0.5f;
    YSmoothingFilter reserved;
    reserved.SetWidth(256.0);
    // The memory is reserved while the widest width is set, so the widths in the loop, none above
    // 256, fit into it.
    reserved.Reserve(N);
    // The width goes down and then up again, so a spectrum left over from the previous width would
    // show in the output.
    for (const double width : {256.0, 40.0, 100.0})
    {
        SCOPED_TRACE(width);
        {
            // The checker covers only the new width and the smoothing. The comparison filter below
            // is made outside the block, as it may allocate.
            test::YRealtimeChecker checker;
            reserved.SetWidth(width);
            reserved.Apply(ramp.data(), reservedOut.data(), N, true);
            EXPECT_REALTIME_CLEAN(checker);
        }
        YSmoothingFilter prepared;
        prepared.SetWidth(width);
        prepared.Apply(ramp.data(), preparedOut.data(), N, true);
        // Both filters must do the same arithmetic, so the results are compared exactly and not
        // within a tolerance.
        for (int32_t n = 0; n < N; ++n)
            ASSERT_EQ(reservedOut[n], preparedOut[n]) << n;
    }
}

// Generators borrow their render memory from one pool: whatever another generator rendered
// before (its curves, its smoothing width) must not reach a render, and a generator made where
// an earlier one lived, with curves at the same addresses and change counts, renders its own.
TEST(YSignalGeneratorTest, GeneratorsSharingRenderMemoryRenderAsAlone)
{
    // One set of settings. They differ in smoothing, curves and mode, so that anything left in the
    // shared memory by one case would change the table of another.
    struct Case
    {
        const char* name;
        double smoothness;
        double customLeft;  // the drawn shape from here to customRight, at full depth (NaN: none)
        double customRight;
        bool transform;     // the transform curve bent by transformMiddle
        double transformMiddle;
        bool amplitude;
        bool harmonics;
    };
    // NaN marks a case without a drawn shape, since any ordinary number could be a height. It is
    // not equal even to itself, so it has to be tested with std::isnan.
    const double none = std::nan("");
    const Case cases[] = {
        {"plain", 0.0, none, none, false, 0.0, false, false},
        {"smoothed", 0.3, none, none, false, 0.0, false, false},
        {"smoothed more", 0.7, 0.2, -0.6, false, 0.0, false, false},
        {"drawn", 0.0, -0.8, 0.4, true, 0.2, true, false},
        {"drawn the other way", 0.1, 0.4, -0.8, true, 0.7, true, false},
        {"harmonics", 0.0, none, none, false, 0.0, false, true},
    };
    // Sets only what a case changes and never switches anything back, so it must be given a newly
    // made generator.
    const auto configure = [](YSignalGenerator& generator, const Case& c) {
        generator.editedShape.position = 3.4;
        generator.editedShape.smoothness = c.smoothness;
        if (!std::isnan(c.customLeft))
        {
            generator.editedShape.envelopeDepth = 1.0;
            generator.customShape.Reset(c.customLeft, c.customRight);
            generator.customShape.Update();
        }
        generator.TransformEnable = c.transform;
        if (c.transform)
        {
            generator.transformCurve.Reset(0.0, 1.0);
            generator.transformCurve.AddPoint(new YEnvelopePoint(0.5, c.transformMiddle, 0.0));
            // The middle point is added after the end points, so the points are sorted by position
            // before the curve is updated.
            generator.transformCurve.SortPoints();
            generator.transformCurve.Update();
        }
        generator.AmplitudeTransformEnable = c.amplitude;
        if (c.amplitude)
        {
            generator.amplitudeCurve.Reset(-0.5, 1.0);
            generator.amplitudeCurve.Update();
        }
        if (c.harmonics)
        {
            generator.mode = YSignalGenerator::kHarmonicsMode;
            generator.editedHarmonics.magnitudes[2] = 0.6f;
            generator.editedHarmonics.phases[4] = 0.3f;
        }
    };
    // Copies the guards along with the period: N + 3 samples, from index -1 to N + 1, so sample n
    // of the table is element n + 1 of the copy.
    const auto table = [](const YSignalGenerator& generator) {
        return std::vector<float>(generator.GetTable() - 1, generator.GetTable() + N + 2);
    };

    // Each case alone in a generator of its own, made and freed in the same storage with the
    // same random state, so that the next case's curves sit where the last one's were with the
    // same change counts.
    void* storage = ::operator new(sizeof(YSignalGenerator), std::align_val_t(alignof(YSignalGenerator)));
    std::vector<std::vector<float>> alone;
    const uint64_t randomState = YRandomGenerator::GetState();
    for (const Case& c : cases)
    {
        YRandomGenerator::SetState(randomState);
        // Building in the given storage puts every member of the next generator at the address
        // where the last one had it.
        auto* generator = new (storage) YSignalGenerator();
        configure(*generator, c);
        Render(*generator);
        alone.push_back(table(*generator));
        // Only the destructor runs here. A delete expression would also free the storage, which
        // the next case still needs.
        generator->~YSignalGenerator();
    }
    ::operator delete(storage, std::align_val_t(alignof(YSignalGenerator)));

    // All at once, rendered in turns in both orders: each equals its lone render.
    std::vector<std::unique_ptr<YSignalGenerator>> generators;
    for (const Case& c : cases)
    {
        generators.push_back(std::make_unique<YSignalGenerator>());
        configure(*generators.back(), c);
    }
    // The second round goes backwards, so each generator follows a different neighbour: the fourth
    // case comes after the third in the first round and after the fifth in the second.
    for (int32_t round = 0; round < 2; ++round)
    {
        for (size_t k = 0; k < generators.size(); ++k)
        {
            const size_t i = round == 0 ? k : generators.size() - 1 - k;
            SCOPED_TRACE(cases[i].name);
            Render(*generators[i]);
            ASSERT_EQ(table(*generators[i]), alone[i]);
            // The editor's preview of the same settings, through the same pool.
            std::vector<float> preview(N);
            // The preview holds N samples without guards, so it is compared from the second
            // element of the stored copy.
            generators[i]->RenderTo(preview.data());
            ASSERT_TRUE(std::equal(preview.begin(), preview.end(), alone[i].begin() + 1));
        }
    }
}

// New generators publish one default table they share until they render one of their own; it
// must be the table a render of the defaults gives, guards included, and no render of one
// generator may reach the others' table.
TEST(YSignalGeneratorTest, NewGeneratorsShareTheDefaultTableUntilTheyRenderTheirOwn)
{
    YSignalGenerator rendered;
    rendered.Reset(true);
    // This copy, taken from a generator that has been through a reset, is what the shared table is
    // measured against for the rest of the test.
    const std::vector<float> defaults(rendered.GetTable() - 1, rendered.GetTable() + N + 2);
    const auto table = [](const YSignalGenerator& generator) {
        return std::vector<float>(generator.GetTable() - 1, generator.GetTable() + N + 2);
    };

    auto first = std::make_unique<YSignalGenerator>();
    auto second = std::make_unique<YSignalGenerator>();
    // The addresses are compared, not the samples: the two generators must point at the very same
    // table.
    EXPECT_EQ(first->GetTable(), second->GetTable());
    EXPECT_EQ(table(*second), defaults);
    // A new generator counts as rendered although it has not rendered anything itself, so no first
    // Update is needed.
    EXPECT_FALSE(second->IsUpdatePending());
    EXPECT_FALSE(second->IsCommitUnrendered());
    EXPECT_EQ(second->GetMorphFraction(), rendered.GetMorphFraction());

    // A render of the first one's own, directly and through a worker.
    first->editedShape.position = 5.5;
    Render(*first);
    EXPECT_NE(first->GetTable(), second->GetTable());
    EXPECT_NE(table(*first), defaults);
    EXPECT_EQ(table(*second), defaults);
    second->RenderOnWorker();
    second->editedShape.Skew = 0.4;
    second->CommitState();
    // The table is read right after this one call with true, so the worker's result must be in
    // place when it returns.
    second->UpdateFromBlock(true);
    EXPECT_NE(table(*second), defaults);
    // Both generators that started on the shared table are destroyed before a new one reads it, so
    // the table must not go away with them.
    first.reset();
    second.reset();
    EXPECT_EQ(table(YSignalGenerator()), defaults);
    EXPECT_EQ(table(rendered), defaults);
}

TEST(YSignalGeneratorTest, StepsFollowTheirTypesAndBase)
{
    YSignalGenerator& generator = Shared();
    YSignalGenerator::ShapeSettings settings;
    std::vector<float> out(N);
    // Four steps share the 8192 samples, 2048 each: step 1 covers 2048 to 4095, and sample 6000
    // lies in step 2.
    generator.StepCount = 4;
    generator.StepTypes[1] = 1; // "Linear up"
    generator.StepTypes[2] = 0;
    settings.steps[0] = 0.5;
    settings.steps[1] = 1.0;
    // The depths come from the settings passed in, but the count, types and base come from the
    // generator itself, so no commit is needed for either to take effect.
    generator.RenderSteps(settings, out.data(), 1.0);
    EXPECT_FLOAT_EQ(out[0], 0.5f);     // type 0: d
    // With d = 1, a ramp value v of 0 gives 0 * 2 - 1 = -1 and a v of 1 gives 1, so the step
    // climbs from the lowest value to its depth.
    EXPECT_FLOAT_EQ(out[2048], -1.0f); // linear up from 0: v (d + 1) - 1
    EXPECT_FLOAT_EQ(out[4095], 1.0f);
    EXPECT_FLOAT_EQ(out[6000], 1.0f); // the default pattern's third step at depth 1
    generator.StepBaseLowest = false;
    generator.RenderSteps(settings, out.data(), 1.0);
    // With the base no longer at the lowest value the ramp starts from 0, and its end at depth 1
    // is the same as before.
    EXPECT_FLOAT_EQ(out[2048], 0.0f);
    EXPECT_FLOAT_EQ(out[4095], 1.0f);
    generator.StepTypes[1] = 99; // out of range reads as type 0
    // The last argument scales the depths: step 1 has depth 1, so its flat value becomes 0.5.
    generator.RenderSteps(settings, out.data(), 0.5);
    EXPECT_FLOAT_EQ(out[2048], 0.5f);
    generator.StepTypes[1] = 0;
    generator.StepBaseLowest = true;
}

TEST(YSignalGeneratorTest, RenderToPreviewsTheEditedCopyOnly)
{
    YSignalGenerator& generator = Shared();
    std::vector<float> before(generator.GetTable(), generator.GetTable() + N);
    generator.editedShape.position = 13.0;
    std::vector<float> preview(N);
    generator.RenderTo(preview.data());
    // Shape 13 starts at 1 where the default sine starts at 0, so the first sample already tells
    // which settings were drawn.
    EXPECT_NEAR(preview[0], 1.0f, 1e-6);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), generator.GetTable()));
    // The preview must not commit: the published table stays as it was and no update is left
    // waiting.
    EXPECT_FALSE(generator.IsUpdatePending());
}

TEST(YSignalGeneratorTest, HarmonicsRenderTheirAmplitudesAndPhases)
{
    YSignalGenerator& generator = Shared();
    generator.mode = YSignalGenerator::kHarmonicsMode;
    Render(generator);
    const float* table = generator.GetTable();
    EXPECT_NEAR(table[0], 0.0f, 1e-6);
    // A positive second sample shows that the fundamental rises from 0, as a sine of phase 0 does.
    EXPECT_GT(table[1], 0.0f);
    EXPECT_NEAR(Peak(table), 1.0f, 1e-6);

    generator.Normalize = false;
    struct Case
    {
        float magnitude;
        float phase;
        float peak;
        int32_t peakIndex;
    };
    // The amplitude is the square of the magnitude: sqrt(0.5) gives a peak of 0.5. A phase of 0.25
    // moves the crest from 2048 to 0, the opposite way to the shape's Phase setting, where 0.25
    // moves it to 4096.
    for (const Case c : {Case{std::sqrt(0.5f), 0.0f, 0.5f, 2048}, Case{1.0f, 0.0f, 1.0f, 2048}, Case{1.0f, 0.25f, 1.0f, 0}})
    {
        generator.editedHarmonics.magnitudes[0] = c.magnitude;
        generator.editedHarmonics.phases[0] = c.phase;
        Render(generator);
        EXPECT_NEAR(Peak(generator.GetTable()), c.peak, 1e-5);
        EXPECT_EQ(IndexOfMax(generator.GetTable()), c.peakIndex);
    }
}

TEST(YSignalGeneratorTest, HarmonicsModeHasNothingAboveTheLastHarmonic)
{
    YSignalGenerator& generator = Shared();
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.HarmonicCount = 20;
    generator.GenerateHarmonics(generator.editedHarmonics);
    // All 256 magnitudes are raised to at least 0.2, those above the count of 20 too, so they
    // would be heard if the render ignored the count.
    for (int32_t k = 0; k < YSignalGenerator::kHarmonicCount; ++k)
        generator.editedHarmonics.magnitudes[k] = std::max(generator.editedHarmonics.magnitudes[k], 0.2f);
    Render(generator);
    YFFT fft(true);
    fft.SetSize(N);
    std::vector<float> spectrum(generator.GetTable(), generator.GetTable() + N);
    fft.Forward(spectrum.data());
    double inside = 0.0;
    double outside = 0.0;
    // The loop starts at 1 to leave out the constant part. Each bin is a pair of floats, the real
    // part at 2k and the imaginary part at 2k + 1.
    for (int32_t k = 1; k < N / 2; ++k)
    {
        const double power = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];
        (k <= 20 ? inside : outside) += power;
    }
    // Checked before the ratio, since a silent table has nothing outside either and would
    // otherwise leave a division by zero.
    EXPECT_GT(inside, 1.0);
    EXPECT_LT(outside / inside, 1e-10);
}

TEST(YSignalGeneratorTest, GeneratedSpectrumDependsOnlyOnSeedAndSettings)
{
    YSignalGenerator& generator = Shared();
    YSignalGenerator::HarmonicsSettings a;
    YSignalGenerator::HarmonicsSettings b;
    generator.Seed = 1234;
    generator.GenerateHarmonics(a);
    generator.GenerateHarmonics(b);
    EXPECT_TRUE(std::equal(a.magnitudes, a.magnitudes + 256, b.magnitudes));
    EXPECT_TRUE(std::equal(a.phases, a.phases + 256, b.phases));
    // Whatever was drawn, the result is scaled so that its strongest harmonic is 1.
    EXPECT_FLOAT_EQ(*std::max_element(a.magnitudes, a.magnitudes + 256), 1.0f);
    generator.Seed = 1235;
    generator.GenerateHarmonics(b);
    EXPECT_FALSE(std::equal(a.magnitudes, a.magnitudes + 256, b.magnitudes));

    // Every post-processing step together keeps magnitudes in [0, 1]; Compress 1 divides by
    // nothing smaller than 0.001, and out-of-range settings are limited first.
    YSignalGenerator::HarmonicsSettings c;
    c.Sharpen = 0.7;
    c.Noise = 0.3;
    c.Clean = 0.2;
    c.Compress = 1.002;
    c.Harmonize = 0.9;
    c.Harmonicity = -0.8;
    c.Slope = 0.4;
    generator.GenerateHarmonics(c);
    // The limited value is written back into the settings that were passed in, so 1.002 reads as 1
    // afterwards.
    EXPECT_EQ(c.Compress, 1.0);
    for (int32_t k = 0; k < 256; ++k)
    {
        ASSERT_GE(c.magnitudes[k], 0.0f);
        ASSERT_LE(c.magnitudes[k], 1.0f);
    }

    // With a sample and SampleRatio 1 the sample harmonics pass through untouched but normalised.
    generator.SampleAvailable = true;
    std::fill(generator.sampleMagnitudes, generator.sampleMagnitudes + 256, 0.0f);
    // Only the third harmonic is present, at 0.5. Scaling to a peak of 1 doubles it, while the
    // fundamental stays at 0, so nothing generated has been mixed in.
    generator.sampleMagnitudes[2] = 0.5f;
    YSignalGenerator::HarmonicsSettings d;
    generator.GenerateHarmonics(d);
    EXPECT_FLOAT_EQ(d.magnitudes[2], 1.0f);
    EXPECT_FLOAT_EQ(d.magnitudes[0], 0.0f);
    generator.SampleAvailable = false;
}

TEST(YSignalGeneratorTest, ConvertingAShapeAnalysesItsHarmonics)
{
    YSignalGenerator& generator = Shared();
    generator.ConvertToHarmonics();
    EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    EXPECT_EQ(generator.HarmonicCount, 256);
    EXPECT_NEAR(generator.editedHarmonics.magnitudes[0], 1.0f, 1e-5);
    EXPECT_NEAR(generator.editedHarmonics.phases[0], 0.0f, 1e-4);
    EXPECT_EQ(generator.editedHarmonics.phases[5], 0.0f); // silent bins get phase 0
    // The table is read without a render in between: the conversion itself leaves one, and it
    // still has to be the sine it started from.
    for (int32_t n = 0; n < N; n += 101)
        EXPECT_NEAR(generator.GetTable()[n], std::sin(2.0 * kPi * n / N), 1e-3);
    const float keep = generator.editedHarmonics.magnitudes[0];
    // The second call finds harmonics mode already set and returns with the magnitudes as they
    // are.
    generator.ConvertToHarmonics(); // nothing in harmonics mode
    EXPECT_EQ(generator.editedHarmonics.magnitudes[0], keep);
}

TEST(YSignalGeneratorTest, RandomizeWalksWithinRangesAndAlwaysDrawsTen)
{
    YSignalGenerator& generator = Shared();
    const YSignalGenerator::HarmonicsSettings before = generator.editedHarmonics;
    YRandomGenerator::SetState(42);
    // With an amount of 0 no setting moves, yet ten numbers are drawn, so the random sequence
    // afterwards does not depend on the amount.
    generator.Randomize(0.0);
    uint64_t expected = 42;
    for (int32_t i = 0; i < 10; ++i)
        expected = YRandomGenerator::Step(expected);
    EXPECT_EQ(YRandomGenerator::GetState(), expected);
    EXPECT_EQ(generator.editedHarmonics.Harmonicity, before.Harmonicity);
    EXPECT_EQ(generator.editedHarmonics.SampleRatio, before.SampleRatio);
    // The rounds build on each other, as every walk starts where the last one ended. Fifty of them
    // give the settings time to reach the ends of their ranges.
    for (int32_t i = 0; i < 50; ++i)
    {
        generator.Randomize(i % 2 == 0 ? 1.0 : 0.7);
        const YSignalGenerator::HarmonicsSettings& s = generator.editedHarmonics;
        ASSERT_TRUE(s.Harmonicity >= -1.0 && s.Harmonicity <= 1.0);
        ASSERT_TRUE(s.Slope >= -1.0 && s.Slope <= 1.0);
        ASSERT_TRUE(s.Sharpen >= -1.0 && s.Sharpen <= 1.0);
        for (double v : {s.Fullness, s.FundamentalMinimum, s.Noise, s.Clean, s.Compress, s.Harmonize, s.SampleRatio})
            ASSERT_TRUE(v >= 0.0 && v <= 1.0);
    }
}

TEST(YSignalGeneratorTest, UpdatePostsTheChangedEventOnTheQueue)
{
    YSignalGenerator& generator = Shared();
    // Empties the queue before subscribing, so that events from the reset cannot be counted.
    GetGlobalEventQueue().ExecutePending();
    int32_t heard = 0;
    YEventSubscriber listener;
    generator.changedEvent.Subscribe(&listener, [&heard](const YSignalGeneratorEventPayload&) { ++heard; });
    Render(generator);
    Render(generator);
    EXPECT_EQ(heard, 0);
    GetGlobalEventQueue().ExecutePending();
    // Two renders before the queue runs are reported as one event, and nothing is delivered at the
    // time of the render itself.
    EXPECT_EQ(heard, 1);
    generator.SetDisplayPosition(0.5);
    EXPECT_EQ(generator.GetDisplayPosition(), 0.5);
    // The handler refers to the local counter, while the shared generator lives on after the test.
    listener.UnsubscribeAll();
}

} // namespace
} // namespace corvale

namespace corvale
{
namespace
{

TEST(YSignalGeneratorSampleTest, FrameSizeAndPeriodHelpers)
{
    // The size is the power of two nearest to a length that grows with the rate. In the ratio of
    // 3072 to 36000, a rate of 44100 gives about 3763, nearer to 4096, and 22050 gives about 1882,
    // nearer to 2048.
    EXPECT_EQ(YSignalGenerator::AnalysisFrameSize(48000.0), 4096);
    EXPECT_EQ(YSignalGenerator::AnalysisFrameSize(44100.0), 4096);
    EXPECT_EQ(YSignalGenerator::AnalysisFrameSize(22050.0), 2048);
    EXPECT_EQ(YSignalGenerator::AnalysisFrameSize(36000.0), 2048); // f = 3072: a tie takes the smaller

    std::vector<float> buffer(N, 0.0f);
    for (int32_t i = 0; i < 100; ++i)
        buffer[i] = static_cast<float>(i);
    // The stretch works in place, so the buffer must have room for the full table although only
    // 100 samples are filled. The first and last samples keep their values, and index 4095 lands
    // at about 49.5.
    YSignalGenerator::StretchPeriod(buffer.data(), 100);
    EXPECT_EQ(buffer[0], 0.0f);
    EXPECT_FLOAT_EQ(buffer[N - 1], 99.0f);
    EXPECT_NEAR(buffer[4095], 99.0f * 4095.0f / 8191.0f, 1e-3);

    std::vector<float> source(64);
    for (int32_t i = 0; i < 64; ++i)
        source[i] = static_cast<float>(std::sin(2.0 * kPi * i / 64.0));
    std::vector<float> period(N);
    // Each output sample moves 64 / 8192 = 1/128 of a source sample. Index 8086 reads at about
    // 63.2, past the last source sample, so the period has to wrap to its start.
    YSignalGenerator::ResamplePeriod(source.data(), 64, period.data(), 64.0 / 8192.0);
    for (int32_t i = 0; i < N; i += 311)
        EXPECT_NEAR(period[i], std::sin(2.0 * kPi * i / N), 2e-3);
}

TEST(YSignalGeneratorSampleTest, PitchAnalysisFindsThePeriodOrSaysWhy)
{
    YSignalGenerator generator;
    // One sample short of 8192, the length at which the analysis stops refusing.
    generator.GetLoadedSample().SetFormat(1, 48000.0, 8191, true);
    generator.AnalyzeSamplePitch();
    EXPECT_EQ(generator.GetStatusText(), YString("Sample was not loaded or is too short."));
    EXPECT_FALSE(generator.SampleAvailable);

    // One second is long enough, but no tone has been written to it, so the analysis gets as far
    // as the pitch and fails there.
    generator.GetLoadedSample().SetFormat(1, 48000.0, 48000, true);
    generator.AnalyzeSamplePitch();
    EXPECT_EQ(generator.GetStatusText(), YString("Unable to detect the sample pitch."));

    YSampleBuffer& sample = generator.GetLoadedSample();
    // A tone of 300 Hz at 48000 samples per second has a period of 160 samples, with a weaker
    // second harmonic at 600 Hz.
    for (int32_t i = 0; i < 48000; ++i)
        sample.GetChannel(0)[i] = static_cast<float>(0.8 * std::sin(2.0 * kPi * 300.0 * i / 48000.0) +
                                                     0.2 * std::sin(2.0 * kPi * 600.0 * i / 48000.0));
    // All three detection modes must find the same tone. Each run overwrites the results of the
    // one before, and the mode number is printed when a check fails.
    for (int32_t mode : {YSignalGenerator::kDetectQuick, YSignalGenerator::kDetectAccurateByDetection,
                         YSignalGenerator::kDetectAccurateByPitch})
    {
        generator.DetectionMode = mode;
        generator.SampleAveraging = 2.5;
        generator.AnalyzeSamplePitch();
        EXPECT_TRUE(generator.SampleAvailable) << mode;
        EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
        EXPECT_EQ(generator.HarmonicCount, 256);
        // FindNoCase returns -1 when the words are missing, so any other result means that success
        // was reported.
        EXPECT_NE(generator.GetStatusText().FindNoCase(YString("analyzed successfully")), -1);
        // Mostly the fundamental, then the second harmonic.
        EXPECT_GT(generator.sampleMagnitudes[0], 0.9f) << mode;
        EXPECT_GT(generator.sampleMagnitudes[1], generator.sampleMagnitudes[2]) << mode;
        // The period found, about 160 samples long, is brought to the table's full length.
        EXPECT_EQ(generator.GetExtractedPeriod().GetLength(), N);
    }
}

} // namespace
} // namespace corvale
