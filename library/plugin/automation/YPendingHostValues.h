#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// The host changes that found the plug-in's locks busy: the latest value per table index in a slot
// made when the table is built, applied at the start of the next block. Keeping and taking never
// wait or allocate; resizing (at table build) waits until no thread is inside a slot array.
class YPendingHostValues
{
public:
    YPendingHostValues();
    ~YPendingHostValues();
    YPendingHostValues(const YPendingHostValues&) = delete;
    YPendingHostValues& operator=(const YPendingHostValues&) = delete;

    // New empty slots for a table of count records; what was kept is forgotten. Set-up thread.
    void Resize(int32_t count);
    // Room for at least count records (a table that grew after it was built), what was kept
    // staying kept; grows to twice the room at least, so that entries appended one by one move the
    // slots seldom. Waits, like Resize, until no thread is inside the old slots. Table thread.
    void Grow(int32_t count);
    // Keeps the value as the index's latest; false for an index without a slot. Any thread.
    bool Keep(int32_t index, double value);
    // The value the index keeps, if any, also while the block takes it: a value stays kept until
    // its apply has returned. Any thread.
    bool Peek(int32_t index, double& value);
    // Forgets what the index kept, so that an older value never lands after a newer one applied
    // directly. Any thread.
    void Drop(int32_t index);
    // Hands every kept value to apply(index, value), then empties its slot unless a newer value
    // was kept meanwhile. Until apply has returned (the parameter shows the value) a reader finds
    // the value here, so that a read after a set never answers what an earlier block showed. The
    // block's thread.
    template <typename Apply>
    void TakeAll(Apply&& apply)
    {
        if (!anyKept.exchange(false, std::memory_order_acq_rel))
            return;
        Enter();
        Slots* current = slots.load(std::memory_order_acquire);
        for (int32_t index = 0; index < current->count; ++index)
        {
            double value = current->values[index].load(std::memory_order_acquire);
            if (value != value) // the empty mark
                continue;
            apply(index, value);
            // A newer value kept during the apply stays for the next block, its mark raised.
            current->values[index].compare_exchange_strong(value, kNone, std::memory_order_acq_rel);
        }
        Leave();
    }
    bool HasKept() const { return anyKept.load(std::memory_order_acquire); }
    int32_t GetCount() const { return slots.load(std::memory_order_acquire)->count; }

private:
    static constexpr double kNone = __builtin_nan("");

    struct Slots
    {
        explicit Slots(int32_t count);
        int32_t count;
        std::atomic<double>* values;
        ~Slots();
    };

    void Enter() { users.fetch_add(1, std::memory_order_seq_cst); }
    void Leave() { users.fetch_sub(1, std::memory_order_seq_cst); }
    // Puts fresh slots in place and waits until no thread is inside the old ones; answers them.
    Slots* Replace(Slots* fresh);

    std::atomic<Slots*> slots;
    std::atomic<int32_t> users{0};
    std::atomic<bool> anyKept{false};
};

} // namespace corvale
