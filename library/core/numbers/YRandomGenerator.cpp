#include "core/numbers/YRandomGenerator.h"

#include <atomic>
#include <chrono>

namespace corvale
{

namespace
{

// The shared state, created and seeded by its first use; the load-time initialiser below makes
// that first use happen when the library is loaded, before any caller draws.
std::atomic<uint64_t>& GetSharedState() noexcept
{
    static std::atomic<uint64_t> state{[] {
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint64_t>(milliseconds.count()) & YRandomGenerator::kStateMask;
    }()};
    return state;
}

[[maybe_unused]] const bool seededAtLoad = (GetSharedState(), true);

} // namespace

uint64_t YRandomGenerator::Draw() noexcept
{
    std::atomic<uint64_t>& state = GetSharedState();
    uint64_t current = state.load(std::memory_order_relaxed);
    uint64_t next = Step(current);
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed))
        next = Step(current);
    return next;
}

uint64_t YRandomGenerator::GetState() noexcept
{
    return GetSharedState().load(std::memory_order_relaxed);
}

void YRandomGenerator::SetState(uint64_t state) noexcept
{
    GetSharedState().store(state & kStateMask, std::memory_order_relaxed);
}

} // namespace corvale
