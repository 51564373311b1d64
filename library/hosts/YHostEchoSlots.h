#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace corvale
{

// The indices of the values an adapter is sending to the host right now, so that the host's echo
// of each is told apart from the host's own changes. Up to kSlots values travel marked at once; a
// value sent while every slot is taken goes out unmarked. Lock-free: the sending thread claims a
// slot, the thread the host's changes arrive on reads them.
class YHostEchoSlots
{
public:
    static constexpr int32_t kSlots = 8;

    // Marks one index for its lifetime; holds nothing when every slot was taken.
    class YClaim
    {
    public:
        explicit YClaim(std::atomic<int32_t>* slot) noexcept : slot(slot) {}
        ~YClaim()
        {
            if (slot != nullptr)
                slot->store(kFree, std::memory_order_release);
        }
        YClaim(YClaim&& other) noexcept : slot(other.slot) { other.slot = nullptr; }
        YClaim(const YClaim&) = delete;
        YClaim& operator=(const YClaim&) = delete;

    private:
        std::atomic<int32_t>* slot;
    };

    YHostEchoSlots() noexcept
    {
        for (std::atomic<int32_t>& slot : slots)
            slot.store(kFree, std::memory_order_relaxed);
    }
    YHostEchoSlots(const YHostEchoSlots&) = delete;
    YHostEchoSlots& operator=(const YHostEchoSlots&) = delete;

    // Marks index as travelling until the claim ends. Indices are anything but -1.
    [[nodiscard]] YClaim Claim(int32_t index) noexcept
    {
        for (std::atomic<int32_t>& slot : slots)
        {
            int32_t expected = kFree;
            if (slot.compare_exchange_strong(expected, index, std::memory_order_acq_rel))
                return YClaim(&slot);
        }
        return YClaim(nullptr);
    }

    // Whether a value of index is on its way to the host.
    bool Contains(int32_t index) const noexcept
    {
        for (const std::atomic<int32_t>& slot : slots)
        {
            if (slot.load(std::memory_order_acquire) == index)
                return true;
        }
        return false;
    }

private:
    static constexpr int32_t kFree = -1;
    std::array<std::atomic<int32_t>, kSlots> slots;
};

} // namespace corvale
