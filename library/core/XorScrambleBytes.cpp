#include "core/XorScrambleBytes.h"

namespace corvale
{

namespace
{
// Our own choice of the two keystream constants. Everything that scrambles and unscrambles the
// same data must use the same pair, so these never change once files exist. This pair (an odd
// addend, an even mask) walks the state through all 256 values before the keystream repeats.
constexpr uint8_t kScrambleAddend = 0x3D;
constexpr uint8_t kScrambleMask = 0x5A;
} // namespace

void XorScrambleBytes(uint8_t* data, int32_t length, uint8_t* state) noexcept
{
    uint8_t s = *state;
    for (int32_t i = 0; i < length; ++i)
    {
        data[i] = static_cast<uint8_t>(data[i] ^ s);
        s = static_cast<uint8_t>(s + kScrambleAddend);
        s = static_cast<uint8_t>(s ^ kScrambleMask);
    }
    *state = s;
}

} // namespace corvale
