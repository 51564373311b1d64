#include "core/numbers/XorScrambleBytes.h"

namespace corvale
{

namespace
{
// Our own choice of the two keystream constants. Everything that scrambles and unscrambles the
// same data must use the same pair, so these never change once files exist. This pair (an odd
// addend, an even mask) walks the state through all 256 values before the keystream repeats.
constexpr uint8_t kScrambleAddend = 0x3D;
constexpr uint8_t kScrambleMask = 0x5A;

inline uint8_t NextState(uint8_t s) noexcept
{
    return static_cast<uint8_t>(static_cast<uint8_t>(s + kScrambleAddend) ^ kScrambleMask);
}

// Scrambles whole rounds of Width bytes, each round's keystream gathered first so the XORs are
// independent, then the rest one byte at a time.
template <int32_t Width> void ScrambleByRounds(uint8_t* data, int32_t length, uint8_t* state) noexcept
{
    uint8_t s = *state;
    int32_t i = 0;
    for (; i + Width <= length; i += Width)
    {
        uint8_t keys[Width];
        for (int32_t k = 0; k < Width; ++k)
        {
            keys[k] = s;
            s = NextState(s);
        }
        for (int32_t k = 0; k < Width; ++k)
            data[i + k] = static_cast<uint8_t>(data[i + k] ^ keys[k]);
    }
    for (; i < length; ++i)
    {
        data[i] = static_cast<uint8_t>(data[i] ^ s);
        s = NextState(s);
    }
    *state = s;
}
} // namespace

void XorScrambleBytes(uint8_t* data, int32_t length, uint8_t* state) noexcept
{
    ScrambleByRounds<1>(data, length, state);
}

void XorScrambleBytesByTwo(uint8_t* data, int32_t length, uint8_t* state) noexcept
{
    ScrambleByRounds<2>(data, length, state);
}

void XorScrambleBytesByFour(uint8_t* data, int32_t length, uint8_t* state) noexcept
{
    ScrambleByRounds<4>(data, length, state);
}

} // namespace corvale
