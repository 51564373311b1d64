#pragma once

#include <cstdint>

namespace corvale
{

// The byte scrambler used by compressed streams and stored buffers: every byte is XORed with a
// one-byte running state that then advances by a fixed addition and a fixed XOR. It hides bytes
// from casual view only; it is obfuscation, not encryption, and protects nothing from anyone
// who has the code. The keystream depends only on the start state and the byte's position, so
// running it again from the same start state restores the data. Callable from any thread; two
// calls must not share one state byte at the same time. Allocates nothing, raises nothing.
void XorScrambleBytes(uint8_t* data, int32_t length, uint8_t* state) noexcept;

// The same operation two bytes per round (then an odd last byte) and four bytes per round (then
// the rest one at a time): the bodies of the kernel table's XorScrambleBytes entry. Every form
// gives the same bytes and the same final state.
void XorScrambleBytesByTwo(uint8_t* data, int32_t length, uint8_t* state) noexcept;
void XorScrambleBytesByFour(uint8_t* data, int32_t length, uint8_t* state) noexcept;

// The state every scrambled stream starts from.
inline constexpr uint8_t kXorScrambleStartState = 0xA7;

} // namespace corvale
