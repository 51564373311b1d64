#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace corvale::test
{
namespace
{

// Forces a level for the table and leaves the used entries unbound and the level detected
// afresh afterwards.
class KernelDispatch : public ::testing::Test
{
protected:
    void TearDown() override
    {
        YVectorKernels::FillRamp.ResetForTesting();
        YVectorKernels::AddScaled.ResetForTesting();
        SetInstructionSetLevelForTesting(-1);
    }

    static std::vector<int32_t> RunnableLevels()
    {
        std::vector<int32_t> levels;
        for (const KernelLevel& level : kKernelLevels)
        {
            if (level.level <= ProcessorLevel())
                levels.push_back(level.level);
        }
        return levels;
    }
};

TEST_F(KernelDispatch, LevelsMapToTheirBodies)
{
    const auto& entry = YVectorKernels::AddScaled;
    const auto sse2 = entry.BodyForLevel(kInstructionSetSSE2);
    const auto avx2 = entry.BodyForLevel(kInstructionSetAVX2);
    const auto avx512 = entry.BodyForLevel(kInstructionSetAVX512);
    EXPECT_NE(sse2, avx2);
    EXPECT_NE(avx2, avx512);
    EXPECT_NE(sse2, avx512);
    // Everything below AVX2 with FMA runs the SSE2 bodies: a processor with AVX but without FMA
    // (or without the system's AVX state) reports level 7 or lower.
    for (int32_t level = kInstructionSetNone; level < kInstructionSetAVX2; ++level)
        EXPECT_EQ(entry.BodyForLevel(level), sse2) << level;
    // AVX-512 without BW or without the system's ZMM state reports level 8.
    EXPECT_EQ(entry.BodyForLevel(kInstructionSetAVX512), avx512);
}

TEST_F(KernelDispatch, FirstCallBindsTheLevelsBodyAndReturnsItsResult)
{
    for (int32_t level : RunnableLevels())
    {
        SCOPED_TRACE(level);
        SetInstructionSetLevelForTesting(level);
        auto& entry = YVectorKernels::FillRamp;
        entry.ResetForTesting();
        ASSERT_FALSE(entry.IsBound());

        // Floating-point arguments and the double result pass through the dispatcher unchanged.
        float viaEntry[40], direct[40];
        const double next = entry(viaEntry, 40, 0.25, 1.0 / 3.0);
        EXPECT_TRUE(entry.IsBound());
        EXPECT_EQ(entry.Get(), entry.BodyForLevel(level));
        const double expected = entry.BodyForLevel(level)(direct, 40, 0.25, 1.0 / 3.0);
        EXPECT_EQ(next, expected);
        EXPECT_EQ(0, std::memcmp(viaEntry, direct, sizeof direct));
    }
}

TEST_F(KernelDispatch, DispatcherTakenBeforeTheFirstCallKeepsWorking)
{
    SetInstructionSetLevelForTesting(ProcessorLevel());
    auto& entry = YVectorKernels::AddScaled;
    entry.ResetForTesting();
    const auto dispatcher = entry.Get();
    float dst[5] = {1, 2, 3, 4, 5};
    const float src[5] = {1, 1, 1, 1, 1};
    for (int32_t call = 0; call < 3; ++call)
        dispatcher(dst, src, 5, 2.0f);
    EXPECT_EQ(dst[0], 7.0f);
    EXPECT_EQ(dst[4], 11.0f);
    EXPECT_EQ(entry.Get(), entry.BodyForLevel(ProcessorLevel()));
}

// Racing first calls each bind a valid body and compute the right result; the entry ends up at
// the level's body whichever store lands last.
TEST_F(KernelDispatch, ConcurrentFirstCallsAgree)
{
    SetInstructionSetLevelForTesting(ProcessorLevel());
    auto& entry = YVectorKernels::AddScaled;
    entry.ResetForTesting();
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<std::vector<float>> results(kThreads, std::vector<float>(100, 1.0f));
    const std::vector<float> src(100, 0.5f);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            entry(results[t].data(), src.data(), 100, 4.0f);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, std::vector<float>(100, 3.0f));
    EXPECT_EQ(entry.Get(), entry.BodyForLevel(ProcessorLevel()));

    // A call from another thread later goes to the same body.
    std::thread([&] { entry(results[0].data(), src.data(), 100, 2.0f); }).join();
    EXPECT_EQ(entry.Get(), entry.BodyForLevel(ProcessorLevel()));
}

} // namespace
} // namespace corvale::test
