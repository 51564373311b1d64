#include "core/numbers/YRandomGenerator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

TEST(YRandomGeneratorTest, DrawsFollowTheFortyEightBitSequence)
{
    YRandomGenerator::SetState(0);
    EXPECT_EQ(YRandomGenerator::Draw(), 11u);
    EXPECT_EQ(YRandomGenerator::Draw(), (11u * 25214903917ULL + 11u) & ((uint64_t(1) << 48) - 1));
    EXPECT_EQ(YRandomGenerator::GetState(), YRandomGenerator::Step(11));

    // Only 48 bits are kept, and the state wraps modulo 2^48.
    YRandomGenerator::SetState(~uint64_t(0));
    EXPECT_EQ(YRandomGenerator::GetState(), (uint64_t(1) << 48) - 1);
    const uint64_t wrapped = YRandomGenerator::Draw();
    EXPECT_LT(wrapped, uint64_t(1) << 48);
    EXPECT_EQ(wrapped, (((uint64_t(1) << 48) - 1) * 25214903917ULL + 11) & ((uint64_t(1) << 48) - 1));

    // Setting the state repeats a sequence; the 32-bit draw is the state's upper bits.
    YRandomGenerator::SetState(12345);
    const uint64_t a = YRandomGenerator::Draw();
    const uint32_t b = YRandomGenerator::DrawUInt32();
    YRandomGenerator::SetState(12345);
    EXPECT_EQ(YRandomGenerator::Draw(), a);
    EXPECT_EQ(b, static_cast<uint32_t>(YRandomGenerator::Draw() >> 16));
}

TEST(YRandomGeneratorTest, ConcurrentDrawsEachTakeOneStep)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    const uint64_t seed = 987654321;
    YRandomGenerator::SetState(seed);

    std::vector<std::vector<uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&drawn, t] {
            drawn[static_cast<size_t>(t)].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i)
                drawn[static_cast<size_t>(t)].push_back(YRandomGenerator::Draw());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Together the threads received exactly the next kThreads * kDraws states, none twice.
    std::vector<uint64_t> all;
    for (const auto& list : drawn)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    std::vector<uint64_t> expected;
    uint64_t state = seed;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.push_back(state = YRandomGenerator::Step(state));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(YRandomGenerator::GetState(), state);
}

} // namespace
} // namespace corvale
