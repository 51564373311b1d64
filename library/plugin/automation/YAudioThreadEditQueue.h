#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// Parameter changes made on the audio thread (MIDI controllers) on their way to the GUI thread,
// which sends them to the host inside a gesture and records them for undo. One producer (the
// block's thread) and one consumer (the GUI tick); a fixed ring, so neither side waits or
// allocates. A full ring drops the change: the GUI sends all values again when it catches up.
class YAudioThreadEditQueue
{
public:
    static constexpr int32_t kCapacity = 256;

    struct Edit
    {
        int32_t index = 0;
        double value = 0.0; // the new normalised value
        double oldValue = 0.0; // the value the host and the undo history knew before
    };

    // Producer side; false when the ring is full.
    bool Push(const Edit& edit)
    {
        const uint32_t tail = writeIndex.load(std::memory_order_relaxed);
        if (tail - readIndex.load(std::memory_order_acquire) >= uint32_t(kCapacity))
        {
            overflowed.store(true, std::memory_order_release);
            CountPush();
            return false;
        }
        edits[tail % kCapacity] = edit;
        writeIndex.store(tail + 1, std::memory_order_release);
        CountPush();
        return true;
    }

    // Counts every push (kept or dropped) of every queue of the process, after its edit is in: a
    // consumer that finds the count where it was at its last drain has nothing to drain, and
    // idle instances cost its tick nothing. Any thread.
    static uint32_t GetPushCount() noexcept { return PushCount().load(std::memory_order_acquire); }

    // Consumer side: hands every queued edit to handle(edit), oldest first; answers whether edits
    // were lost to a full ring since the last drain.
    template <typename Handle>
    bool Drain(Handle&& handle)
    {
        uint32_t head = readIndex.load(std::memory_order_relaxed);
        const uint32_t tail = writeIndex.load(std::memory_order_acquire);
        while (head != tail)
        {
            const Edit edit = edits[head % kCapacity];
            readIndex.store(++head, std::memory_order_release);
            handle(edit);
        }
        // A read first: the exchange of an idle queue's flag would be a write on every tick.
        return overflowed.load(std::memory_order_acquire) && overflowed.exchange(false, std::memory_order_acq_rel);
    }

    bool IsEmpty() const
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

private:
    static std::atomic<uint32_t>& PushCount() noexcept
    {
        static std::atomic<uint32_t> count{0};
        return count;
    }
    static void CountPush() noexcept { PushCount().fetch_add(1, std::memory_order_acq_rel); }

    Edit edits[kCapacity];
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
    std::atomic<bool> overflowed{false};
};

} // namespace corvale
