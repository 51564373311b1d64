#pragma once

#include <cstdint>

namespace corvale
{

// The framework's process-wide pseudo-random sequence: one 48-bit linear congruential state,
// seeded from a millisecond clock when the library is loaded. Every draw replaces the state by
// (state * 25,214,903,917 + 11) modulo 2^48 and returns the new state. Used by preset mixing and
// parameter randomisation. Callable from any thread: a draw advances the shared state atomically,
// so concurrent draws each get a step of their own; the order of draws between threads is open.
class YRandomGenerator
{
public:
    static constexpr uint64_t kMultiplier = 25214903917ULL;
    static constexpr uint64_t kIncrement = 11;
    static constexpr uint64_t kStateMask = (uint64_t(1) << 48) - 1;

    // One step of the sequence from a given state.
    static constexpr uint64_t Step(uint64_t state) noexcept { return (state * kMultiplier + kIncrement) & kStateMask; }

    // Advances the process-wide state once and returns the new 48-bit state. Callers read their
    // bits from it (bit 16, bits 16 to 18, or the upper 32 bits as DrawUInt32 does).
    static uint64_t Draw() noexcept;
    // A draw's upper 32 bits (state bits 16 to 47).
    static uint32_t DrawUInt32() noexcept { return static_cast<uint32_t>(Draw() >> 16); }

    // The current state, and setting it (to repeat a sequence); only the low 48 bits are kept.
    static uint64_t GetState() noexcept;
    static void SetState(uint64_t state) noexcept;
};

} // namespace corvale
