#include "processors/reverb/YReverbDynamics.h"

#include "core/threads/YCriticalSection.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace reverb_dynamics_meters_test
{

constexpr int32_t kBlockLength = 256;

// Stereo blocks of a constant level through a switched-on section, under the realtime checker.
void RunBlocks(YReverbDynamics& dynamics, YCriticalSection& section, float level, int32_t blocks)
{
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlockLength));
    std::vector<float*> pointers{in[0].data(), in[1].data()};
    test::YRealtimeChecker checker;
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (std::vector<float>& channel : in)
            std::fill(channel.begin(), channel.end(), level);
        dynamics.Process(pointers.data(), pointers.data(), pointers.data(), pointers.data(), kBlockLength, 2, false,
                         &section);
    }
    EXPECT_REALTIME_CLEAN(checker);
}

TEST(YReverbDynamicsMetersTest, TheSectionsMetersAreFedOnlyWhileShown)
{
    YCriticalSection section;
    YReverbDynamics dynamics(nullptr);
    dynamics.dynamics.Write(true);
    dynamics.SetupChannels(2, 48000.0, nullptr, &section);
    dynamics.Configure(48000.0, nullptr);
    ASSERT_EQ(dynamics.meters.GetSourceCount(), 5);
    ASSERT_EQ(dynamics.meters.GetViewCount(), 5);
    ASSERT_EQ(dynamics.meters.GetCurveCount(), 5);
    YMeterProcessor* input = dynamics.inputItem.GetCurve();
    YMeterProcessor* output = dynamics.outputItem.GetCurve();
    ASSERT_TRUE(input != nullptr && output != nullptr);
    // Nobody has looked yet: the data objects hold no buffers until the meters are shown.
    EXPECT_EQ(input->GetChannelCount(), 0);
    EXPECT_TRUE(dynamics.meters.HasPendingSourceSetup());

    // Nobody looks: nothing is measured.
    RunBlocks(dynamics, section, 0.5f, 8);
    EXPECT_EQ(input->Peak(), 0.0);
    EXPECT_EQ(output->Peak(), 0.0);

    // Shown: the objects are set up for the section's channels and both signals reach them.
    dynamics.meters.Activate();
    EXPECT_EQ(input->GetChannelCount(), 2);
    EXPECT_FALSE(dynamics.meters.HasPendingSourceSetup());
    RunBlocks(dynamics, section, 0.5f, 8);
    EXPECT_NEAR(input->Peak(), 0.5, 1e-6);
    EXPECT_GT(output->Peak(), 0.0);

    // Hidden again (the mode control's page is not shown): the values stand still.
    dynamics.meters.Reset();
    dynamics.meters.shown = false;
    RunBlocks(dynamics, section, 0.5f, 8);
    EXPECT_EQ(input->Peak(), 0.0);
}

} // namespace reverb_dynamics_meters_test
} // namespace corvale
