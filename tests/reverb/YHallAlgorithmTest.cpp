/*
 * Renders one fixed tree through two channels and checks every output sample, once for silent
 * input and once for a short noise burst followed by silence. Both tests build the tree from
 * HallSettings while a FlushDenormals object is in scope, then feed it through Process in calls of
 * changing length. The calls join into one continuous signal, and the buffers are refilled before
 * each because Process overwrites them in place.
 */
#include "NodeReferenceSupport.h"

#include "platform/signalkit/SignalKit.h"
#include "support/YRealtimeChecker.h"

#include <cmath>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// The algorithmic hall: diffusion, a reverb network with modulated lines beside a random-matrix
// network, and the late generator's shelves; stereo at 48 kHz, 3 s decay, eight blocks.
const char* const kHall = "4allpass;parallel[reverbpd[8vibrato(0.5)];fdn(16)];filterl;filterh";

// blockCount must be set before the fixture is built, because TreeFixture passes it to the parser.
YNodeSettings HallSettings()
{
    YNodeSettings s = corvale::test::ShelfSettings(1, 1);
    s.channelCount = 2;
    s.blockCount = 8;
    s.decayTimeSeconds = 3.0;
    return s;
}

// Runs both channels of a call the way the late generator does.
void Process(TreeFixture& tree, float* left, float* right, int32_t count)
{
    float* channels[2] = {left, right};
    if (tree.root->NeedsJointChannels())
        tree.root->ProcessChannels(channels, channels, count, 2);
    else
    {
        tree.root->ProcessChannel(0, left, left, count);
        tree.root->ProcessChannel(1, right, right, count);
    }
}

// Flush-to-zero as the plug-in's audio entry sets it, for the scope of a test.
struct FlushDenormals
{
    FlushDenormals() { platform::SetFlushDenormalsToZero(true); }
    // Switches the mode off instead of restoring the earlier one, so an inner object would end it
    // for an outer one.
    ~FlushDenormals() { platform::SetFlushDenormalsToZero(false); }
};

} // namespace

TEST(YHallAlgorithm, SilenceGivesExactSilence)
{
    FlushDenormals flush;
    TreeFixture tree(kHall, 2, HallSettings());
    std::vector<float> left(256), right(256);
    for (int32_t call = 0; call < 2000; ++call)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        // Gives lengths from 1 to 256: call 0 takes 1 sample, call 1 takes 54, call 5 takes 10. As
        // 53 is odd, 256 successive calls hit each length once.
        const int32_t count = 1 + call * 53 % 256;
        Process(tree, left.data(), right.data(), count);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f) << "call " << call;
    }
}

TEST(YHallAlgorithm, BurstDecaysWithoutNaNOrDenormalsAndWithoutAllocating)
{
    FlushDenormals flush;
    TreeFixture tree(kHall, 2, HallSettings());
    const int32_t rate = 48000;
    const std::vector<float> burstLeft = Noise(rate / 10, 1);
    const std::vector<float> burstRight = Noise(rate / 10, 2);
    std::vector<float> left(1024), right(1024);
    std::vector<double> secondEnergy;
    double energy = 0.0;
    int64_t done = 0;
    const int64_t total = 12 * static_cast<int64_t>(rate);
    // Reserved before the checker starts, so that storing the twelve sums does not allocate while
    // it watches.
    secondEnergy.reserve(16);
    const std::vector<int32_t> sizes = corvale::test::RealtimeBlockSizes(1024, 2000);
    corvale::test::YRealtimeChecker checker;
    for (size_t call = 0; done < total; ++call)
    {
        const int32_t count = sizes[call % sizes.size()];
        for (int32_t i = 0; i < count; ++i)
        {
            const int64_t t = done + i;
            left[i] = t < rate / 10 ? burstLeft[t] : 0.0f;
            right[i] = t < rate / 10 ? burstRight[t] : 0.0f;
        }
        Process(tree, left.data(), right.data(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            for (float v : {left[i], right[i]})
            {
                ASSERT_TRUE(std::isfinite(v)) << "sample " << done + i;
                ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << "sample " << done + i;
                energy += static_cast<double>(v) * v;
            }
            // Seconds close on the sample position, not on call boundaries: index 47999 ends the
            // first. The last call may run past the total, but by far less than a second, so
            // twelve sums remain.
            if ((done + i + 1) % rate == 0)
            {
                secondEnergy.push_back(energy);
                energy = 0.0;
            }
        }
        done += count;
    }
    EXPECT_REALTIME_CLEAN(checker);
    ASSERT_EQ(secondEnergy.size(), 12u);
    // Makes sure the burst came through at all before the decay is judged against it.
    EXPECT_GT(secondEnergy[0], 1.0);
    // 60 dB in 3 s: the twelfth second lies far below the first.
    EXPECT_LT(secondEnergy[11], secondEnergy[0] * 1e-6);
}
