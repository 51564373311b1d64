/*
 * Checks the biquad, one-pole and cascade kernels against a plain double-precision recurrence that
 * runs one sample at a time. Seeded generators supply sections and signals, ReferenceRun computes
 * the expected outputs and histories, and the comparison helpers allow a small error scaled to the
 * expected value. The parameterized suites run at the instruction set level given by the test
 * parameter, so expectations about look-ahead data branch on that level. Kernels update the
 * sections as well as the histories: a run can clear a section's changed flag and fill its derived
 * data, so a test that reuses a section resets only the history. The remaining tests cover record
 * placement, entry names, copies, and allocation or waiting during processing.
 */
#include "dsp/filters/YBiquadCascade.h"
#include "dsp/kernels/filters/YCascadeKernels.h"

#include "dsp/KernelTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace corvale::test
{
namespace
{

// A stable section with random poles (radius 0.3 to 0.95) and random zeros.
YBiquadSection RandomSection(std::mt19937& generator)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
    const double radius = 0.3 + 0.65 * unit(generator);
    const double angle = 3.141592653589793 * unit(generator);
    YBiquadSection section;
    // The recurrence adds its feedback terms, so a conjugate pole pair at radius r and angle w
    // gives a1 = 2 r cos(w) and a2 = -r * r. With r = 0.5 and w = 0 this is a1 = 1 and a2 = -0.25,
    // a double pole at 0.5. A positive a2 here would no longer place the poles at the chosen
    // radius.
    section.a1 = 2.0 * radius * std::cos(angle);
    section.a2 = -radius * radius;
    section.b0 = coefficient(generator);
    section.b1 = coefficient(generator);
    section.b2 = coefficient(generator);
    // The coefficients are written directly, so the flag has to be raised by hand. It tells the
    // kernels that data derived from the coefficients, such as the look-ahead block, is out of
    // date.
    section.changed = 1;
    return section;
}

// The same count and seed reproduce the same signal, and a negative count gives an empty one. Each
// value passes through float, so a float kernel and the double reference start from identical
// input and the tolerances cover only the filtering.
std::vector<double> RandomSignal(int32_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> signal(static_cast<size_t>(count > 0 ? count : 0));
    for (double& value : signal)
        value = static_cast<float>(distribution(generator)); // representable as float
    return signal;
}

// Expected limiting of one section output. NaN has to be handled before the clamp: fmin and fmax
// return their other argument when one is NaN, so the clamp alone would turn NaN into the positive
// limit instead of 0.
double Limited(double y)
{
    if (std::isnan(y))
        return 0.0;
    return std::fmax(-kBiquadOutputLimit, std::fmin(kBiquadOutputLimit, y));
}

// The plain per-sample recurrence.
double ReferenceStep(const YBiquad& s, YBiquadState& state, double x)
{
    const double y = Limited(s.b0 * x + s.b1 * state.x1 + s.b2 * state.x2 + s.a1 * state.y1 + s.a2 * state.y2);
    // The braces follow the field order y1, x1, y2, x2, which also applies to the literal start
    // states in the tests: {0.2, -0.1, 0.05, 0.3} means y1 = 0.2, x1 = -0.1, y2 = 0.05, x2 = 0.3.
    // The right side is built in full before the assignment, so the old y1 and x1 move into y2 and
    // x2. The stored y is the limited one, so a NaN or an overflow never enters the output
    // history.
    state = {y, x, state.y1, state.x1};
    return y;
}

// Sends each sample through all sections before taking the next, with the output of one section as
// the input of the following one. It needs at least one state per section and leaves the final
// histories in states, so callers can compare those too.
std::vector<double> ReferenceRun(const std::vector<YBiquadSection>& sections, std::vector<YBiquadState>& states,
                                 const std::vector<double>& input)
{
    std::vector<double> output(input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        double v = input[i];
        for (size_t s = 0; s < sections.size(); ++s)
            v = ReferenceStep(sections[s], states[s], v);
        output[i] = v;
    }
    return output;
}

// The allowed error is absolute near zero and relative for large values: at tolerance 1e-12 an
// expected 0 allows 1e-12 and an expected 999 allows 1e-9. A failed ASSERT leaves only this
// helper, so the calling test continues with its next statement.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tolerance * (1.0 + std::fabs(want[i]))) << "sample " << i;
}

// The output history gets the same scaled tolerance as the samples, because rounding in the
// feedback grows with the output. The input history is compared with a fixed tolerance.
void ExpectStateClose(const YBiquadState& got, const YBiquadState& want, double tolerance)
{
    EXPECT_NEAR(got.y1, want.y1, tolerance * (1.0 + std::fabs(want.y1)));
    EXPECT_NEAR(got.y2, want.y2, tolerance * (1.0 + std::fabs(want.y2)));
    EXPECT_NEAR(got.x1, want.x1, tolerance);
    EXPECT_NEAR(got.x2, want.x2, tolerance);
}

// Consecutive block sizes that split a count, covering short and long pieces.
std::vector<int32_t> Split(int32_t count, uint32_t seed)
{
    // The pieces always add up to count: each is 1 to 300 samples long and the last is cut to what
    // remains. A count of 0 gives an empty list, so a loop over the pieces makes no kernel call at
    // all.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int32_t> pieces(1, 300);
    std::vector<int32_t> sizes;
    while (count > 0)
    {
        const int32_t n = std::min(count, pieces(generator));
        sizes.push_back(n);
        count -= n;
    }
    return sizes;
}

class CascadeKernels : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(CascadeKernels);

// Runs one section through the double kernel out of place and in place, then through the float
// kernel in place. All three runs share the section and begin from the same nonzero history, so
// the first samples already depend on all four state values. The counts lie on both sides of 8 and
// 256 and include some that are not multiples of four.
TEST_P(CascadeKernels, SectionKernelsFollowTheRecurrenceForAnyCountAndSplit)
{
    const auto floatBody = Body(YCascadeKernels::BiquadProcessFloat);
    const auto doubleBody = Body(YCascadeKernels::BiquadProcessDouble);
    std::mt19937 generator(11);
    const int32_t counts[] = {0, 1, 2, 3, 5, 7, 8, 9, 13, 256, 257, 300, 1030};
    for (int32_t count : counts)
    {
        for (bool split : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << (split ? ", split" : ""));
            YBiquadSection section = RandomSection(generator);
            const std::vector<double> input = RandomSignal(count, count + 3);
            std::vector<YBiquadState> referenceState(1);
            referenceState[0] = {0.2, -0.1, 0.05, 0.3};
            const YBiquadState start = referenceState[0];
            const std::vector<double> want = ReferenceRun({section}, referenceState, input);
            // Without splitting, the list holds one element whose value is count, so a count of 0
            // still reaches the kernel once and must leave the history as it was. With splitting,
            // the history has to carry the filter across every piece boundary.
            const std::vector<int32_t> pieces = split ? Split(count, count) : std::vector<int32_t>{count};

            // Double, out of place into a buffer one element past a 32-byte boundary.
            std::vector<double> output(input.size() + 1);
            YBiquadState state = start;
            int32_t done = 0;
            for (int32_t n : pieces)
            {
                doubleBody(section, state, input.data() + done, output.data() + 1 + done, n);
                done += n;
            }
            ExpectClose(std::vector<double>(output.begin() + 1, output.end()), want, 1e-12);
            ExpectStateClose(state, referenceState[0], 1e-12);

            // Double in place.
            std::vector<double> buffer = input;
            state = start;
            done = 0;
            for (int32_t n : pieces)
            {
                doubleBody(section, state, buffer.data() + done, buffer.data() + done, n);
                done += n;
            }
            ExpectClose(buffer, want, 1e-12);

            // Float, in place: each output is the double result rounded to float.
            GuardedBuffer samples(count, 1);
            for (int32_t i = 0; i < count; ++i)
                samples[i] = static_cast<float>(input[i]);
            state = start;
            done = 0;
            for (int32_t n : pieces)
            {
                floatBody(section, state, samples.data() + done, samples.data() + done, n);
                done += n;
            }
            EXPECT_TRUE(samples.GuardsIntact());
            for (int32_t i = 0; i < count; ++i)
                ASSERT_NEAR(samples[i], want[i], 1e-6 * (1.0 + std::fabs(want[i]))) << i;
            // The float kernel's history is held to the same 1e-12 as the double kernel's,
            // although its samples are only checked to 1e-6. Feedback must therefore use the
            // unrounded double output; feeding back the float samples would miss this tolerance.
            ExpectStateClose(state, referenceState[0], 1e-12);
        }
    }
}

TEST_P(CascadeKernels, WideBodiesRefreshTheLookAheadOnlyForBlocksOfEightAndMore)
{
    const auto body = Body(YCascadeKernels::BiquadProcessFloat);
    YBiquadSection section;
    section.SetFilter(kBiquadLowPass, 0.0, 1000.0, 48000.0, 0.7);
    ASSERT_EQ(section.changed, 1);
    YBiquadState state;
    float samples[8] = {1.0f};
    body(section, state, samples, samples, 7);
    EXPECT_EQ(section.changed, 1);
    // The 7-sample call leaves the flag raised at every level. Eight samples are the shortest
    // block for which the bodies from AVX2 upwards build the look-ahead data, which clears the
    // flag and sets a pointer to a 32-byte aligned block. Narrower bodies leave both untouched, so
    // code reading changed must not assume that a run clears it.
    body(section, state, samples, samples, 8);
    if (GetParam().level >= kInstructionSetAVX2)
    {
        EXPECT_EQ(section.changed, 0);
        ASSERT_NE(section.lookAhead, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(section.lookAhead) % 32, 0u);
    }
    else
    {
        EXPECT_EQ(section.changed, 1);
        EXPECT_EQ(section.lookAhead, nullptr);
    }
}

TEST_P(CascadeKernels, OutputsAndHistoryStayWithinTheLimitAndRecoverFromNaN)
{
    const auto body = Body(YCascadeKernels::BiquadProcessDouble);
    for (int32_t count : {5, 64})
    {
        SCOPED_TRACE(count);
        // Identity section: copies, clamping at the limit.
        YBiquadSection identity;
        YBiquadState state;
        std::vector<double> input(static_cast<size_t>(count), 0.5);
        input[1] = 3e5;
        input[2] = -2e5;
        std::vector<double> output(input.size());
        body(identity, state, input.data(), output.data(), count);
        EXPECT_EQ(output[0], 0.5);
        EXPECT_EQ(output[1], kBiquadOutputLimit);
        EXPECT_EQ(output[2], -kBiquadOutputLimit);
        EXPECT_EQ(output[4], 0.5);

        // An unstable section driven by an impulse ends up held at the limit.
        YBiquadSection unstable;
        // With a single pole at 2.5 the impulse response is 1, 2.5, 6.25, 15.625, 39.0625, so one
        // call of 5 samples stays far below the limit.
        unstable.a1 = 2.5;
        YBiquadState runaway;
        std::vector<double> impulse(static_cast<size_t>(count), 0.0);
        impulse[0] = 1.0;
        std::vector<double> grown(impulse.size());
        body(unstable, runaway, impulse.data(), grown.data(), count);
        // The rounds skip the impulse at index 0 and feed zeros, so only the history drives the
        // growth. For a count of 5 they add 20 * 4 = 80 samples; 2.5 to the power 14 is already
        // about 3.7e5, beyond the limit. The last sample written in a round is at count - 2, and
        // the history must hold the limited value rather than grow on to infinity.
        for (int32_t round = 0; round < 20; ++round)
            body(unstable, runaway, impulse.data() + 1, grown.data(), count - 1);
        EXPECT_EQ(grown[count - 2], kBiquadOutputLimit);
        EXPECT_EQ(runaway.y1, kBiquadOutputLimit);
    }

    // A NaN sample silences the outputs it reaches (the wide bodies the whole groups of four
    // that read it) and leaves no trace once it has left the input history.
    YBiquadSection identity;
    YBiquadState state;
    std::vector<double> input(32, 0.5);
    input[3] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> output(input.size());
    body(identity, state, input.data(), output.data(), 32);
    // In the plain recurrence the NaN at index 3 also reaches outputs 4 and 5 through x1 and x2,
    // because 0 times NaN is still NaN even with zero coefficients. A wide body may silence the
    // whole groups 0 to 3 and 4 to 7. The bound of 12 leaves one more group of room, and after it
    // every output must be 0.5 again.
    for (int32_t i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(output[i] == 0.0 || output[i] == 0.5) << i;
        if (i >= 12)
        {
            EXPECT_EQ(output[i], 0.5) << i;
        }
    }
    EXPECT_EQ(output[3], 0.0);
}

TEST_P(CascadeKernels, StagedKernelWritesTheInputHistoryInFront)
{
    const auto staged = Body(YCascadeKernels::BiquadProcessDoubleStaged);
    std::mt19937 generator(5);
    YBiquadSection section = RandomSection(generator);
    // The staged kernel may write in front of its input, so the storage reserves four doubles
    // there. Four doubles are 32 bytes, which keeps input itself on a 32-byte boundary.
    alignas(32) double inputStorage[4 + 256];
    alignas(32) double output[256];
    double* input = inputStorage + 4;
    const std::vector<double> signal = RandomSignal(256, 9);
    std::vector<YBiquadState> reference(1);
    const std::vector<double> want = ReferenceRun({section}, reference, signal);
    YBiquadState state;
    std::vector<double> got;
    for (int32_t start : {0, 8, 132})
    {
        const int32_t n = start == 0 ? 8 : (start == 8 ? 124 : 124);
        for (int32_t i = 0; i < n; ++i)
            input[i] = signal[start + i];
        // The kernel advances state, so the history it should have written in front is saved
        // first. The older input x2 belongs at -2 and x1 at -1, which makes history and block one
        // contiguous run in time order. Only the levels from AVX2 upwards are held to this write;
        // the outputs are compared at every level.
        const YBiquadState before = state;
        staged(section, state, input, output, n);
        if (GetParam().level >= kInstructionSetAVX2)
        {
            EXPECT_EQ(input[-2], before.x2);
            EXPECT_EQ(input[-1], before.x1);
        }
        got.insert(got.end(), output, output + n);
    }
    ExpectClose(got, want, 1e-12);
}

TEST_P(CascadeKernels, SaturatingKernelFeedsBackTheSoftClippedOutput)
{
    const auto plain = Body(YCascadeKernels::BiquadProcessFloat);
    const auto saturating = Body(YCascadeKernels::BiquadProcessFloatSaturating);
    std::mt19937 generator(3);
    YBiquadSection section = RandomSection(generator);
    const std::vector<double> signal = RandomSignal(40, 4);
    std::vector<float> input(signal.begin(), signal.end());
    std::vector<float> a(40), b(40);
    YBiquadState stateA, stateB;
    plain(section, stateA, input.data(), a.data(), 5);
    // Amount 0 must reduce to the plain kernel. Each kernel has its own history, and five samples
    // are enough for the feedback of both poles to take part.
    saturating(section, stateB, input.data(), b.data(), 5, 0.0);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6) << i;

    // Amount 1: the output is linear, the history holds g(|y|) with the sign of y.
    YBiquadSection gain;
    gain.b0 = 10.0;
    YBiquadState state;
    const float loud[] = {-0.5f, 0.0f};
    float out[2];
    saturating(gain, state, loud, out, 1, 1.0);
    EXPECT_FLOAT_EQ(out[0], -5.0f);
    // The linear output is 10 * -0.5 = -5 and is returned unchanged. The history instead holds the
    // clipped magnitude 0.0166 * 5 + 0.9461, about 1.0293, with the sign of the output restored.
    // The input history keeps the raw -0.5.
    EXPECT_NEAR(state.y1, -(0.016643047382363805 * 5.0 + 0.9461024711289657), 1e-15);
    EXPECT_EQ(state.x1, -0.5);

    // g(0) = 0 and g is continuous at 2.65.
    auto g = [&](double t) {
        YBiquadSection unit;
        YBiquadState s;
        const float x = static_cast<float>(t);
        float y;
        // Float values near 2.65 lie about 2.4e-7 apart, so 2.65 and 2.65 - 1e-9 round to the same
        // x. Scaling b0 by t / x brings the product back to t in double precision; with b0 = 1
        // both calls would see the same value and the continuity check would compare a number with
        // itself. Zero takes a gain of 1 to avoid dividing by zero.
        unit.b0 = x != 0.0f ? t / x : 1.0;
        saturating(unit, s, &x, &y, 1, 1.0);
        return s.y1;
    };
    EXPECT_EQ(g(0.0), 0.0);
    EXPECT_NEAR(g(2.65 - 1e-9), g(2.65), 1e-6);
}

TEST_P(CascadeKernels, OnePoleFollowsItsRecurrenceAndReturnsTheLastOutput)
{
    const auto body = Body(YCascadeKernels::OnePoleProcessFloat);
    for (int32_t count : {0, 1, 2, 3, 4, 5, 6, 7, 64, 67})
    {
        SCOPED_TRACE(count);
        const std::vector<double> signal = RandomSignal(count, 7);
        std::vector<float> samples(signal.begin(), signal.end());
        const double gain = 0.1, feedback = 0.9, start = 0.25;
        // The expected values are computed before the kernel runs, because it overwrites samples
        // in place. The returned value is checked to 1e-12 and the samples only to 1e-6, so the
        // kernel must return the unrounded double output, not the last float written. For a count
        // of 0 it returns the start value.
        double y = start;
        std::vector<double> want(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            want[i] = y = feedback * y + gain * samples[i];
        const double last = body(samples.data(), samples.data(), count, gain, feedback, start);
        EXPECT_NEAR(last, count > 0 ? y : start, 1e-12);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(samples[i], want[i], 1e-6) << i;
    }
}

// Combines two second-order sections into one fourth-order filter. It has no signal between the
// sections, so its history holds the last four inputs and outputs of the whole pair instead of one
// history per section.
TEST_P(CascadeKernels, PairOfTwoSectionsEqualsTheSectionsInSeries)
{
    const auto combine = Body(YCascadeKernels::BiquadPairCombine);
    const auto process = Body(YCascadeKernels::BiquadPairProcess);
    std::mt19937 generator(21);
    const std::vector<YBiquadSection> sections = {RandomSection(generator), RandomSection(generator)};
    auto pair = std::make_unique<YBiquadPair>();
    combine(*pair, sections[0], sections[1]);
    EXPECT_EQ(pair->changed, 1);

    const std::vector<double> signal = RandomSignal(300, 22);
    std::vector<YBiquadState> states(2);
    const std::vector<double> want = ReferenceRun(sections, states, signal);
    alignas(32) double buffer[300];
    std::copy(signal.begin(), signal.end(), buffer);
    YBiquadPairState pairState;
    // The pieces of 128, 4 and 168 samples are all multiples of four, and each starts on a 32-byte
    // boundary of the aligned buffer: 132 doubles are 1056 bytes, or 33 * 32. Together they cover
    // the 300 samples, so the final history holds samples 299 back to 296.
    process(*pair, pairState, buffer, 128);
    process(*pair, pairState, buffer + 128, 4);
    process(*pair, pairState, buffer + 132, 168);
    ExpectClose(std::vector<double>(buffer, buffer + 300), want, 1e-10);
    EXPECT_NEAR(pairState.x1, signal[299], 1e-15);
    EXPECT_NEAR(pairState.x4, signal[296], 1e-15);
    EXPECT_NEAR(pairState.y1, want[299], 1e-10);
    EXPECT_NEAR(pairState.y4, want[296], 1e-10);
    if (GetParam().level >= kInstructionSetAVX2)
    {
        EXPECT_EQ(pair->changed, 0);
    }
}

// The pair kernel gives, bit for bit, the outputs and states of two calls of the section kernel:
// short and long counts, counts off the groups of four, in place and out of place, unaligned, and
// a limited sample in one of the two.
TEST_P(CascadeKernels, SectionPairEqualsTwoSectionCallsBitForBit)
{
    const auto single = Body(YCascadeKernels::BiquadProcessFloat);
    const auto both = Body(YCascadeKernels::BiquadProcessFloatPair);
    std::mt19937 generator(31);
    const int32_t counts[] = {0, 1, 3, 7, 8, 9, 64, 255, 1030};
    for (int32_t count : counts)
    {
        for (bool inPlace : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << (inPlace ? ", in place" : ""));
            YBiquadSection sections[2] = {RandomSection(generator), RandomSection(generator)};
            // The runs need separate sections because a kernel updates the derived data in the
            // section it is given. A copy starts with its changed flag raised and no look-ahead
            // block, so both sides prepare from the same coefficients.
            YBiquadSection copies[2] = {sections[0], sections[1]};
            const YBiquadState start[2] = {{0.2, -0.1, 0.05, 0.3}, {-0.4, 0.25, 0.1, -0.2}};
            std::vector<float> inputs[2];
            for (int32_t c = 0; c < 2; ++c)
            {
                const std::vector<double> signal = RandomSignal(count, uint32_t(count * 2 + c));
                inputs[c].assign(signal.begin(), signal.end());
            }
            // Only the second section gets the huge sample, so limiting in one section must not
            // alter the outputs or history of the other. Counts of 0, 1 and 3 have no index 5 and
            // skip it.
            if (count > 5)
                inputs[1][5] = 3.0e6f;
            GuardedBuffer want[2] = {GuardedBuffer(count, 0), GuardedBuffer(count, 3)};
            GuardedBuffer got[2] = {GuardedBuffer(count, 1), GuardedBuffer(count, 2)};
            YBiquadState wantStates[2] = {start[0], start[1]};
            YBiquadState gotStates[2] = {start[0], start[1]};
            for (int32_t c = 0; c < 2; ++c)
            {
                single(copies[c], wantStates[c], inputs[c].data(), want[c].data(), count);
                // The output buffers are filled with the input in both modes. In place, the kernel
                // reads this copy; out of place, it reads inputs and must overwrite the copy
                // completely.
                std::copy(inputs[c].begin(), inputs[c].end(), got[c].data());
            }
            const float* in[2] = {inPlace ? got[0].data() : inputs[0].data(),
                                  inPlace ? got[1].data() : inputs[1].data()};
            both(sections[0], gotStates[0], in[0], got[0].data(), sections[1], gotStates[1], in[1], got[1].data(),
                 count);
            for (int32_t c = 0; c < 2; ++c)
            {
                EXPECT_TRUE(got[c].GuardsIntact());
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(got[c][i], want[c][i]) << "section " << c << " sample " << i;
                EXPECT_EQ(gotStates[c].y1, wantStates[c].y1);
                EXPECT_EQ(gotStates[c].x1, wantStates[c].x1);
                EXPECT_EQ(gotStates[c].y2, wantStates[c].y2);
                EXPECT_EQ(gotStates[c].x2, wantStates[c].x2);
            }
        }
    }
}

// The look-ahead blocks lie at aligned addresses inside their records wherever the records lie.
TEST(CascadeKernelsLookAhead, BlocksStayInsideTheirRecordsAtAnyPlacement)
{
    // Starting from a 64-byte aligned buffer, these offsets give every position of an 8-byte
    // aligned record relative to a 32-byte boundary. The block start therefore shifts within
    // lookAheadStorage, and both of its ends are checked: 24 doubles for a section and 48 for a
    // pair.
    for (size_t offset : {0u, 8u, 16u, 24u})
    {
        SCOPED_TRACE(offset);
        alignas(64) unsigned char room[std::max(sizeof(YBiquadSection), sizeof(YBiquadPair)) + 64];
        auto* section = new (room + offset) YBiquadSection;
        section->a1 = 0.5;
        section->a2 = -0.25;
        YCascadeKernels::BiquadPrepareLookAhead(*section);
        const auto block = reinterpret_cast<uintptr_t>(section->lookAhead);
        const auto storage = reinterpret_cast<uintptr_t>(section->lookAheadStorage);
        EXPECT_EQ(block % 32, 0u);
        EXPECT_GE(block, storage);
        EXPECT_LE(block + 24 * sizeof(double), storage + sizeof section->lookAheadStorage);
        // Rows 1 and 5: h1 .. h4 and the unit lane.
        EXPECT_EQ(section->lookAhead[4], 0.5);
        EXPECT_EQ(section->lookAhead[5], 0.5 * 0.5 - 0.25);
        EXPECT_EQ(section->lookAhead[23], 1.0);
        EXPECT_EQ(section->changed, 0);
        // The record was built by placement new in a plain byte buffer, so its destructor has to
        // be called by hand before the same bytes take the pair.
        section->~YBiquadSection();

        auto* pair = new (room + offset) YBiquadPair;
        YCascadeKernels::BiquadPairPrepareLookAhead(*pair);
        const auto pairBlock = reinterpret_cast<uintptr_t>(pair->lookAhead);
        const auto pairStorage = reinterpret_cast<uintptr_t>(pair->lookAheadStorage);
        EXPECT_EQ(pairBlock % 32, 0u);
        EXPECT_LE(pairBlock + 48 * sizeof(double), pairStorage + sizeof pair->lookAheadStorage);
        EXPECT_GE(pairBlock, pairStorage);
        pair->~YBiquadPair();
    }
}

// ---- Cascade runners ----

struct RunnerCase
{
    int32_t sections;
    int32_t count;
};

class CascadeRunners : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(CascadeRunners);

// Covers contiguous and indirect addressing, float and double, in place and out of place, for even
// and odd section counts. The four runs share the sections and their derived data but each has its
// own states, so no run starts from another's history.
TEST_P(CascadeRunners, PlainAndPairedRunsMatchTheSectionsInSeries)
{
    const auto floatRunner = Body(YIIRCascade::ProcessFloat);
    const auto doubleRunner = Body(YIIRCascade::ProcessDouble);
    const auto floatIndirect = Body(YIIRCascade::ProcessFloatIndirect);
    const auto doubleIndirect = Body(YIIRCascade::ProcessDoubleIndirect);
    const RunnerCase cases[] = {{1, 7}, {1, 8}, {2, 9}, {3, 5}, {3, 300}, {4, 7}, {5, 5}, {5, 1030},
                                {7, 263}, {10, 1030}, {10, 3}};
    std::mt19937 generator(31);
    for (const RunnerCase& c : cases)
    {
        for (bool pairs : {false, true})
        {
            for (bool split : {false, true})
            {
                SCOPED_TRACE(testing::Message() << c.sections << " sections, " << c.count << " samples"
                                                << (pairs ? ", paired" : "") << (split ? ", split" : ""));
                std::vector<YBiquadSection> sections;
                for (int32_t i = 0; i < c.sections; ++i)
                    sections.push_back(RandomSection(generator));
                // Only the first section carries the flag in this test, and the run is expected to
                // match the reference with or without it. With an odd number of sections the last
                // one has no partner and runs alone.
                sections[0].pairable = pairs ? 1 : 0;
                const std::vector<double> input = RandomSignal(c.count, c.count);
                std::vector<YBiquadState> referenceStates(c.sections);
                const std::vector<double> want = ReferenceRun(sections, referenceStates, input);
                const std::vector<int32_t> pieces = split ? Split(c.count, 77) : std::vector<int32_t>{c.count};

                // Double, contiguous, in place.
                std::vector<YBiquadState> states(c.sections);
                std::vector<double> buffer = input;
                int32_t done = 0;
                for (int32_t n : pieces)
                {
                    doubleRunner(sections.data(), states.data(), c.sections, buffer.data() + done, buffer.data() + done, n,
                                 true);
                    done += n;
                }
                ExpectClose(buffer, want, 1e-9);

                // Double, indirect, out of place.
                std::vector<YBiquadSection*> sectionPointers;
                std::vector<YBiquadState*> statePointers;
                std::vector<YBiquadState> indirectStates(c.sections);
                for (int32_t i = 0; i < c.sections; ++i)
                {
                    sectionPointers.push_back(&sections[i]);
                    statePointers.push_back(&indirectStates[i]);
                }
                std::vector<double> output(input.size());
                done = 0;
                for (int32_t n : pieces)
                {
                    doubleIndirect(sectionPointers.data(), statePointers.data(), c.sections, input.data() + done,
                                   output.data() + done, n, true);
                    done += n;
                }
                ExpectClose(output, want, 1e-9);

                // Float, both forms: the outputs are rounded to float.
                std::vector<float> samples(input.begin(), input.end());
                std::vector<float> floatOutput(samples.size());
                std::vector<YBiquadState> floatStates(c.sections);
                std::vector<YBiquadState> floatIndirectStates(c.sections);
                // The section pointers stay valid for the float run, but the state pointers must
                // move to fresh states; otherwise the indirect float run would continue from the
                // end of the double run.
                for (int32_t i = 0; i < c.sections; ++i)
                    statePointers[i] = &floatIndirectStates[i];
                std::vector<float> inPlace = samples;
                done = 0;
                for (int32_t n : pieces)
                {
                    floatRunner(sections.data(), floatStates.data(), c.sections, samples.data() + done,
                                floatOutput.data() + done, n, true);
                    floatIndirect(sectionPointers.data(), statePointers.data(), c.sections, inPlace.data() + done,
                                  inPlace.data() + done, n, true);
                    done += n;
                }
                for (int32_t i = 0; i < c.count; ++i)
                {
                    ASSERT_NEAR(floatOutput[i], want[i], 2e-5 * (1.0 + std::fabs(want[i]))) << i;
                    // The indirect run in place must equal the contiguous run out of place
                    // exactly, not just within a tolerance: neither the way sections are addressed
                    // nor overlapping buffers may change the arithmetic.
                    ASSERT_EQ(inPlace[i], floatOutput[i]) << i;
                }
            }
        }
    }
}

// Host blocks of 1 to 40 samples, as the per-call fast paths see them: the short-run path (each
// section or pair over runs of up to eight samples in registers, below 16 samples plain and 32
// paired) and the block path's first groups give the sections in series within float rounding,
// plain and paired, and leave the same history as one long block.
TEST_P(CascadeRunners, ShortBlocksMatchTheSectionsInSeries)
{
    const auto floatRunner = Body(YIIRCascade::ProcessFloat);
    const auto doubleRunner = Body(YIIRCascade::ProcessDouble);
    std::mt19937 generator(61);
    for (int32_t sectionCount : {1, 2, 3, 4, 5, 10})
    {
        for (bool pairs : {false, true})
        {
            SCOPED_TRACE(testing::Message() << sectionCount << " sections" << (pairs ? ", paired" : ""));
            std::vector<YBiquadSection> sections;
            for (int32_t i = 0; i < sectionCount; ++i)
                sections.push_back(RandomSection(generator));
            sections[0].pairable = pairs ? 1 : 0;
            const std::vector<double> input = RandomSignal(600, 62);
            std::vector<YBiquadState> referenceStates(sectionCount);
            const std::vector<double> want = ReferenceRun(sections, referenceStates, input);

            std::vector<float> samples(input.begin(), input.end());
            std::vector<double> doubles = input;
            std::vector<YBiquadState> floatStates(sectionCount), doubleStates(sectionCount);
            // The block size grows by one with each call, so the run passes both the plain limit
            // of 16 samples and the paired limit of 32. The history therefore has to survive the
            // change from the short-run path to the block path. The minimum cuts the last block to
            // the end of the signal.
            for (int32_t done = 0, block = 1; done < 600; block = block % 40 + 1)
            {
                const int32_t n = std::min(block, 600 - done);
                floatRunner(sections.data(), floatStates.data(), sectionCount, samples.data() + done,
                            samples.data() + done, n, true);
                doubleRunner(sections.data(), doubleStates.data(), sectionCount, doubles.data() + done,
                             doubles.data() + done, n, true);
                done += n;
            }
            for (int32_t i = 0; i < 600; ++i)
                ASSERT_NEAR(samples[i], want[i], 2e-5 * (1.0 + std::fabs(want[i]))) << i;
            ExpectClose(doubles, want, 1e-9);
            // Only plain runs are compared state by state. A pair uses the states of its two
            // sections for its own history of four inputs and outputs, which does not match the
            // per-section histories of the reference.
            if (!pairs)
            {
                for (int32_t k = 0; k < sectionCount; ++k)
                    ExpectStateClose(doubleStates[k], referenceStates[k], 1e-9);
            }
        }
    }
}

// A NaN sample reaches only the outputs while it is in the input history, in short blocks as in
// long ones and paired as plain: no history keeps it, so the cascade goes on filtering.
TEST_P(CascadeRunners, NaNLeavesNoTraceInShortOrLongBlocks)
{
    const auto runner = Body(YIIRCascade::ProcessFloat);
    for (int32_t block : {1, 3, 7, 20, 64})
    {
        for (bool pairs : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "blocks of " << block << (pairs ? ", paired" : ""));
            YBiquadCascade<4> cascade;
            cascade.SetCount(4);
            for (int32_t i = 0; i < 4; ++i)
                cascade[i].SetFilter(kBiquadLowPass, 0.0, 2000.0, 48000.0, 0.7);
            // The flag is set before PreparePairs, which is also called for the plain cascade. The
            // block sizes then put the NaN at index 100 at different positions within a block, so
            // it also crosses block boundaries through the history.
            cascade.SetPairable(pairs);
            cascade.PreparePairs();
            YBiquadState states[4];
            std::vector<float> samples(1024, 0.25f);
            samples[100] = std::numeric_limits<float>::quiet_NaN();
            for (int32_t done = 0; done < 1024; done += block)
                runner(cascade.GetSections(), states, 4, samples.data() + done, samples.data() + done,
                       std::min(block, 1024 - done), true);
            for (int32_t i = 0; i < 1024; ++i)
                ASSERT_TRUE(std::isfinite(samples[i])) << i;
            // Long after the NaN, the constant input comes through the unit DC gain again.
            EXPECT_NEAR(samples[1023], 0.25f, 1e-4f);
        }
    }
}

TEST_P(CascadeRunners, DegenerateCountsCopyOrDoNothing)
{
    const auto runner = Body(YIIRCascade::ProcessFloat);
    std::mt19937 generator(41);
    YBiquadSection section = RandomSection(generator);
    YBiquadState state;
    float input[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float output[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // With a count of 0 or less nothing is written, whether or not there are sections. With no
    // sections, or a negative number of them, a positive count copies input to output; the section
    // and state pointers are null in those calls, so they must not be read.
    for (int32_t count : {0, -5})
    {
        runner(&section, &state, 1, input, output, count, true);
        runner(nullptr, nullptr, 0, input, output, count, true);
        EXPECT_EQ(output[0], 9.0f);
    }
    runner(nullptr, nullptr, 0, input, output, 4, true);
    EXPECT_EQ(output[3], 4.0f);
    runner(nullptr, nullptr, -1, input, input, 4, true);
    EXPECT_EQ(input[3], 4.0f);
    EXPECT_EQ(state.y1, 0.0);
}

TEST_P(CascadeRunners, FirstPairedRunStartsFromSilentPairsAndRedesignKeepsTheState)
{
    const auto runner = Body(YIIRCascade::ProcessFloat);
    std::mt19937 generator(51);
    std::vector<YBiquadSection> sections = {RandomSection(generator), RandomSection(generator),
                                            RandomSection(generator)};
    sections[0].pairable = 1;
    // Stale states are ignored by the first paired run of a pair.
    std::vector<YBiquadState> states(3, YBiquadState{5.0, 5.0, 5.0, 5.0});
    const std::vector<double> signal = RandomSignal(64, 52);
    std::vector<float> samples(signal.begin(), signal.end());
    // The reference starts the first two sections from zeros although states holds 5.0 everywhere,
    // because a newly built pair begins from silence. Only the third section, which has no
    // partner, continues from its 5.0 values.
    std::vector<YBiquadState> referenceStates(3);
    referenceStates[2] = states[2]; // the lone third section keeps its own history
    const std::vector<double> want = ReferenceRun(sections, referenceStates, signal);
    runner(sections.data(), states.data(), 3, samples.data(), samples.data(), 64, true);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_NEAR(samples[i], want[i], 2e-5 * (1.0 + std::fabs(want[i]))) << i;
    ASSERT_NE(sections[0].pair, nullptr);
    EXPECT_EQ(sections[0].changed, 0);

    // A redesign recombines the pair on the next run without clearing the states.
    sections[1].b0 *= 0.5;
    sections[1].changed = 1;
    // One more sample shows that the history was shifted and not cleared: the former y1 must now
    // be in y2. The check against 0 matters because two zeros would also compare equal. The
    // changed flag is cleared at every level here, since the pair has to be recombined from the
    // new coefficients even for a single sample.
    const YBiquadState before = states[0];
    float one = 0.0f;
    runner(sections.data(), states.data(), 3, &one, &one, 1, true);
    EXPECT_EQ(sections[1].changed, 0);
    EXPECT_NE(states[0].y2, 0.0);
    EXPECT_EQ(states[0].y2, before.y1);
}

TEST_P(CascadeRunners, SilenceAfterSignalSettlesToExactZerosWithoutDenormals)
{
    const auto runner = Body(YIIRCascade::ProcessFloat);
    for (bool pairs : {false, true})
    {
        SCOPED_TRACE(pairs);
        YBiquadCascade<10> cascade;
        cascade.SetCount(10);
        for (int32_t i = 0; i < 10; ++i)
            cascade[i].SetFilter(kBiquadLowPass, 0.0, 200.0, 48000.0, 0.5 + 0.1 * i);
        cascade.SetPairable(pairs);
        YBiquadState states[10];
        std::vector<float> block(512, 0.0f);
        block[0] = 1.0f;
        runner(cascade.GetSections(), states, 10, block.data(), block.data(), 512, true);
        bool settled = false;
        // At most 2000 blocks of 512 zeros, about 21 seconds at 48 kHz, may pass before the tail
        // ends. Every sample on the way must be exactly 0 or at least the smallest normal float in
        // magnitude.
        for (int32_t round = 0; round < 2000 && !settled; ++round)
        {
            std::fill(block.begin(), block.end(), 0.0f);
            runner(cascade.GetSections(), states, 10, block.data(), block.data(), 512, true);
            for (float value : block)
                ASSERT_TRUE(value == 0.0f || std::fabs(value) >= std::numeric_limits<float>::min()) << value;
            settled = block[511] == 0.0f;
        }
        EXPECT_TRUE(settled);
        // The loop stops once the last sample of a block is zero, so earlier samples of that block
        // may still carry the tail. One further block must be all zeros, and the output history
        // must be exactly 0, so that no tiny value keeps circulating.
        runner(cascade.GetSections(), states, 10, block.data(), block.data(), 512, true);
        for (const YBiquadState& state : states)
        {
            EXPECT_EQ(state.y1, 0.0);
            EXPECT_EQ(state.y2, 0.0);
        }
        for (float value : block)
            ASSERT_EQ(value, 0.0f);
    }
}

// The names the signal blocks use lead to the same entries.
TEST(CascadeKernelNames, SignalBlockNamesAreTheSectionAndCascadeEntries)
{
    EXPECT_EQ(&YCascadeKernels::RunBiquadSection, &YCascadeKernels::BiquadProcessFloat);
    EXPECT_EQ(&YCascadeKernels::RunBiquadCascade, &YIIRCascade::ProcessFloat);
    EXPECT_EQ(&YCascadeKernels::OnePoleSmooth, &YCascadeKernels::OnePoleProcessFloat);
    const auto& entry = YCascadeKernels::BiquadPrepareLookAhead;
    // Both levels must resolve to the same look-ahead body, so the block it writes has one layout
    // for AVX2 and AVX-512.
    EXPECT_EQ(entry.BodyForLevel(kInstructionSetAVX512), entry.BodyForLevel(kInstructionSetAVX2));
}

TEST(YBiquadCascadeTest, PreparedPairsMakeTheFirstRunAllocationFree)
{
    YBiquadCascade<10> cascade;
    cascade.SetCount(10);
    for (int32_t i = 0; i < 10; ++i)
        cascade[i].SetFilter(kBiquadLowPass, 0.0, 20000.0, 88200.0, 0.5 + 0.5 * i);
    cascade.SetPairable(true);
    cascade.PreparePairs();
    // Sections are paired as 0 and 1, 2 and 3, and so on. The first of each owns the pair record
    // and the second has none, yet both changed flags are cleared, because the pair was combined
    // from the coefficients of both.
    for (int32_t i = 0; i < 10; i += 2)
    {
        ASSERT_NE(cascade[i].pair, nullptr) << i;
        EXPECT_EQ(cascade[i].changed, 0);
        EXPECT_EQ(cascade[i + 1].changed, 0);
        EXPECT_EQ(cascade[i + 1].pair, nullptr);
    }
    YBiquadState states[10];
    std::vector<float> block(100, 1.0f);
    cascade.Process(states, block.data(), block.data(), 100);
    // Low-passes pass DC at unity: the cascade's step response approaches 1.
    for (int32_t i = 0; i < 50; ++i)
    {
        std::fill(block.begin(), block.end(), 1.0f);
        cascade.Process(states, block.data(), block.data(), 100);
    }
    EXPECT_NEAR(block[99], 1.0f, 1e-4);

    // Copies build their own derived data.
    YBiquadSection copy = cascade[0];
    EXPECT_EQ(copy.pair, nullptr);
    EXPECT_EQ(copy.lookAhead, nullptr);
    EXPECT_EQ(copy.changed, 1);
    EXPECT_EQ(copy.pairable, 1);
}

// A prepared cascade, plain or paired, runs blocks of any size neither allocating nor waiting,
// also when its sections are redesigned between blocks (the pairs are refreshed on the way).
TEST(CascadeRealtime, PreparedCascadesAreRealtimeSafe)
{
    constexpr int32_t kMaxBlock = 512;
    for (const bool paired : {false, true})
    {
        SCOPED_TRACE(paired ? "paired" : "plain");
        YBiquadCascade<10> cascade;
        // Nine sections leave the last one without a partner, so the paired case runs pairs and a
        // single section in the same call.
        cascade.SetCount(9);
        for (int32_t i = 0; i < 9; ++i)
            cascade[i].SetFilter(kBiquadLowPass, 0.0, 15000.0, 96000.0, 0.6 + 0.1 * i);
        cascade.SetPairable(paired);
        cascade.PreparePairs();
        YBiquadState states[10];
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        std::vector<float> input(kMaxBlock);
        std::mt19937 generator(4);
        std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
        for (float& value : input)
            value = distribution(generator);
        std::vector<float> output(kMaxBlock);
        {
            test::YRealtimeChecker checker;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                if (i % 100 == 50)
                {
                    // The pause covers only the filter design and ends with this block. The
                    // refresh of the derived data happens inside the next Process call and is
                    // therefore checked. Section 3 is the second of its pair, so its change has to
                    // reach the pair held by section 2.
                    test::YRealtimeChecker::YPause pause;
                    cascade[3].SetFilter(kBiquadLowPass, 0.0, 9000.0 + 10.0 * i, 96000.0, 0.7);
                }
                cascade.Process(states, input.data(), output.data(), sizes[i]);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (float value : output)
            ASSERT_TRUE(std::isfinite(value));
    }
}

} // namespace
} // namespace corvale::test
