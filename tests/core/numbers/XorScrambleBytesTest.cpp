#include "core/numbers/XorScrambleBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace corvale;

namespace
{

std::vector<uint8_t> CountingBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

} // namespace

TEST(XorScrambleBytes, EmptyOrNegativeLengthChangesNothing)
{
    for (const int32_t length : {0, -1, -100})
    {
        SCOPED_TRACE(length);
        uint8_t data[4] = {1, 2, 3, 4};
        uint8_t state = 0x42;
        XorScrambleBytes(data, length, &state);
        EXPECT_EQ(state, 0x42);
        EXPECT_EQ(data[0], 1);
        EXPECT_EQ(data[3], 4);
    }
}

TEST(XorScrambleBytes, ChangesBytesAndAdvancesState)
{
    std::vector<uint8_t> data(300, 0);
    uint8_t state = kXorScrambleStartState;
    XorScrambleBytes(data.data(), static_cast<int32_t>(data.size()), &state);
    // Zero bytes show the keystream itself: it starts with the start state and does not repeat
    // within one cycle of the 256 states.
    EXPECT_EQ(data[0], kXorScrambleStartState);
    std::vector<bool> seen(256, false);
    for (size_t i = 0; i < 256; ++i)
    {
        EXPECT_FALSE(seen[data[i]]) << "keystream repeats at " << i;
        seen[data[i]] = true;
    }
    EXPECT_EQ(data[256], data[0]);
    EXPECT_NE(state, kXorScrambleStartState);
}

TEST(XorScrambleBytes, PiecesWithCarriedStateEqualOnePass)
{
    const std::vector<uint8_t> original = CountingBytes(1000);
    for (const size_t split : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{999}, size_t{1000}})
    {
        SCOPED_TRACE(split);
        std::vector<uint8_t> whole = original;
        uint8_t wholeState = 0x11;
        XorScrambleBytes(whole.data(), static_cast<int32_t>(whole.size()), &wholeState);

        std::vector<uint8_t> pieces = original;
        uint8_t pieceState = 0x11;
        XorScrambleBytes(pieces.data(), static_cast<int32_t>(split), &pieceState);
        XorScrambleBytes(pieces.data() + split, static_cast<int32_t>(pieces.size() - split), &pieceState);

        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(pieceState, wholeState);
    }
}

TEST(XorScrambleBytes, ScrambleThenUnscrambleRestores)
{
    for (const int startState : {0x00, 0xFF, static_cast<int>(kXorScrambleStartState)})
    {
        SCOPED_TRACE(startState);
        const std::vector<uint8_t> original = CountingBytes(777);
        std::vector<uint8_t> data = original;
        uint8_t state = static_cast<uint8_t>(startState);
        XorScrambleBytes(data.data(), static_cast<int32_t>(data.size()), &state);
        EXPECT_NE(data, original);
        const uint8_t afterScramble = state;

        state = static_cast<uint8_t>(startState);
        XorScrambleBytes(data.data(), static_cast<int32_t>(data.size()), &state);
        EXPECT_EQ(data, original);
        EXPECT_EQ(state, afterScramble);
    }
}
