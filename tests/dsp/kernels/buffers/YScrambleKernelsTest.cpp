#include "core/numbers/XorScrambleBytes.h"
#include "dsp/kernels/YVectorKernels.h"

#include "dsp/KernelTestSupport.h"

#include <cstdint>
#include <vector>

namespace corvale::test
{
namespace
{

class ScrambleKernel : public KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(ScrambleKernel);

std::vector<uint8_t> Pattern(int32_t count)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count) + 8);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// Every length up to a few rounds, split at every point, gives the plain scrambler's bytes and
// state and leaves the bytes after the buffer alone.
TEST_P(ScrambleKernel, MatchesThePlainScramblerInPiecesOfEveryLength)
{
    const auto body = Body(YVectorKernels::XorScrambleBytes);
    for (int32_t length = 0; length <= 19; ++length)
    {
        for (int32_t split = 0; split <= length; ++split)
        {
            SCOPED_TRACE(testing::Message() << "length " << length << " split " << split);
            std::vector<uint8_t> want = Pattern(length);
            uint8_t wantState = kXorScrambleStartState;
            XorScrambleBytes(want.data(), length, &wantState);

            std::vector<uint8_t> got = Pattern(length);
            uint8_t state = kXorScrambleStartState;
            body(got.data(), split, &state);
            body(got.data() + split, length - split, &state);
            ASSERT_EQ(got, want);
            ASSERT_EQ(state, wantState);
        }
    }
}

TEST_P(ScrambleKernel, RestoresWhatItScrambledAndIgnoresEmptyLengths)
{
    const auto body = Body(YVectorKernels::XorScrambleBytes);
    const std::vector<uint8_t> original = Pattern(1001);
    std::vector<uint8_t> data = original;
    uint8_t state = 0x5C;
    body(data.data(), 1001, &state);
    EXPECT_NE(data, original);
    state = 0x5C;
    body(data.data(), 1001, &state);
    EXPECT_EQ(data, original);

    for (const int32_t length : {0, -1})
    {
        uint8_t unchanged = 0x5C;
        body(data.data(), length, &unchanged);
        EXPECT_EQ(unchanged, 0x5C);
    }
    EXPECT_EQ(data, original);
}

// The table entry itself links and dispatches.
TEST(ScrambleKernelEntry, CallsThroughTheTable)
{
    uint8_t data[3] = {0, 0, 0};
    uint8_t state = kXorScrambleStartState;
    YVectorKernels::XorScrambleBytes(data, 3, &state);
    std::vector<uint8_t> want(3, 0);
    uint8_t wantState = kXorScrambleStartState;
    XorScrambleBytes(want.data(), 3, &wantState);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 3), want);
    EXPECT_EQ(state, wantState);
}

} // namespace
} // namespace corvale::test
