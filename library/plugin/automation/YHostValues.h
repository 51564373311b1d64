#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// What the host holds of each table index, and the host changes that wait for the next block.
//
// The held value is the value the host holds: it is recorded where a host change arrives, whether
// the change then reaches the parameter at once, at its offset or with a later block, and where
// the plug-in tells the host a value. An edit that differs from it is news to the host, and the
// edit's undo step comes back to it.
//
// A kept change is a host change that found the plug-in's locks busy or blocks running on another
// thread: the latest per index, applied at the start of the next block (or by the GUI tick once no
// block comes) unless a newer change of the plug-in's own replaces it first. Beside it, the value
// the plug-in plays and shows while it waits: an edit to the kept value still changes what plays.
//
// Both live in slots made when the table is built. Holding, keeping and taking never wait or
// allocate and may run on any thread; resizing (at table build) waits until no thread is inside a
// slot array.
class YHostValues
{
public:
    // The empty mark of a slot.
    static constexpr double kNone = __builtin_nan("");

    YHostValues();
    ~YHostValues();
    YHostValues(const YHostValues&) = delete;
    YHostValues& operator=(const YHostValues&) = delete;

    // New slots for a table of count records, each holding 0; what was kept is forgotten. Set-up
    // thread.
    void Resize(int32_t count);
    // Room for at least count records (a table that grew after it was built), what was held and
    // kept staying so, a new index holding 0; grows to twice the room at least, so that entries
    // appended one by one move the slots seldom. Waits, like Resize, until no thread is inside the
    // old slots. Table thread.
    void Grow(int32_t count);
    // Records the value the host holds for the index; false for an index without a slot. Any
    // thread.
    bool Hold(int32_t index, double value);
    // The value the host holds for the index, or fallback for an index without a slot. Any thread.
    double GetHeld(int32_t index, double fallback = 0.0);
    // Keeps the value as the index's latest; false for an index without a slot. played is the
    // value the plug-in plays meanwhile (NaN: not known); only the first change kept into an empty
    // slot records it, the later ones replace a change that never played. Any thread.
    bool Keep(int32_t index, double value, double played = kNone);
    // The value the index keeps, if any, also while the block takes it: a value stays kept until
    // its apply has returned. With played, also the value the plug-in plays meanwhile (NaN when not
    // known). Any thread.
    bool Peek(int32_t index, double& value, double* played = nullptr);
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
    // How many changes the process's instances kept so far: the GUI tick looks at the instances'
    // kept changes only after it moved, and while some wait.
    static uint32_t GetKeepCount() noexcept { return keepCount.load(std::memory_order_acquire); }
    int32_t GetCount() const { return slots.load(std::memory_order_acquire)->count; }

private:

    struct Slots
    {
        explicit Slots(int32_t count);
        int32_t count;
        std::atomic<double>* values;
        std::atomic<double>* held;
        std::atomic<double>* played;
        ~Slots();
    };

    void Enter() { users.fetch_add(1, std::memory_order_seq_cst); }
    void Leave() { users.fetch_sub(1, std::memory_order_seq_cst); }
    // Puts fresh slots in place and waits until no thread is inside the old ones; answers them.
    Slots* Replace(Slots* fresh);

    std::atomic<Slots*> slots;
    std::atomic<int32_t> users{0};
    std::atomic<bool> anyKept{false};
    static inline std::atomic<uint32_t> keepCount{0};
};

} // namespace corvale
