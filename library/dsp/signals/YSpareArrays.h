#pragma once

#include "module/YGrowthTask.h"
#include "module/YSharedResources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace corvale
{

class YTaskScheduler;

// How an owner sized for its current settings meets a setting that needs more storage.
enum class YStorageGrowth : uint8_t
{
    // Not at all: the set-up sized it for every setting.
    None,
    // From the process's spares (YSpareArrays): the audio thread in real time.
    Spares,
    // By allocating on the calling thread: the set-up path, and offline rendering, where no
    // deadline applies.
    InPlace,
};

// The process's spare storage for arrays that grow on the audio thread: a few arrays of the
// longest count asked for, shared by every owner of one array type. An owner sized for what its
// settings need now swaps in a spare when a setting needs more (GrowInto) and leaves its old
// storage in a retired slot; the audio thread neither allocates nor frees. The top-up on the main
// task scheduler frees the retired storage and makes new spares. It is asked for once the spares
// run short (more than kTakesBeforeTopUp gone, or none left for a take), not at every take or
// hand-back: waking a worker is a system call in the audio thread's block, and on a core it
// shares with that thread the worker runs in the middle of the block. What is owed till then
// runs with the next top-up asked for, the next set-up's (KeepFor) or WaitForTopUp. Slots are
// atomic pointers taken and filled by exchange, so owners on several audio threads and the top-up
// never wait for each other. KeepFor on the set-up path; GrowInto on any thread.
template <typename Array> class YSpareArrays
{
public:
    // Enough for every line or window one macro of the product moves at once to grow in the same
    // block.
    static constexpr int32_t kSpareCount = 8;
    static constexpr int32_t kRetiredCount = 64;
    // Spares taken before the top-up is asked for: a product macro's lines on a full set of spares
    // grow in one block still.
    static constexpr int32_t kTakesBeforeTopUp = 2;

    // The spares of the process. Constant-initialised and trivially destroyed, so that nothing
    // is registered to run at exit or unload; YSharedResources::Release frees what they hold.
    static YSpareArrays& Get() noexcept
    {
        static_assert(std::is_trivially_destructible_v<YSpareArrays>);
        static constinit YSpareArrays spares;
        return spares;
    }

    constexpr YSpareArrays() = default;
    YSpareArrays(const YSpareArrays&) = delete;
    YSpareArrays& operator=(const YSpareArrays&) = delete;

    // Keeps spares of at least count elements (the largest count asked for so far), made here when
    // missing. Set-up path.
    void KeepFor(int32_t count)
    {
        if (topUp.load(std::memory_order_acquire) == nullptr)
        {
            // The scheduler the top-up runs on lives longer than the spares.
            (void)YSharedResources::Get();
            auto task = std::make_unique<YGrowthTask>([this] { TopUp(true); });
            YGrowthTask* expected = nullptr;
            if (topUp.compare_exchange_strong(expected, task.get(), std::memory_order_acq_rel))
                task.release();
            YSharedResources::AddReleaseHook(&ReleaseSpares);
        }
        int32_t size = spareCount.load(std::memory_order_relaxed);
        while (size < count && !spareCount.compare_exchange_weak(size, count, std::memory_order_relaxed))
        {
        }
        topUp.load(std::memory_order_acquire)->Prepare();
        TopUp();
    }

    // Gives array the storage of a spare holding at least count elements: with its elements when
    // keep is set, else empty. False, changing nothing, when no spare is left. Never allocates,
    // frees or waits. The spare's storage past the elements kept holds value-initialised
    // elements: the top-up writes the whole of it once and no owner has held it since, so an
    // owner of trivially copyable elements may take them into its count as they are
    // (AdoptCountWithinCapacity) instead of writing them again in the block that grows.
    bool GrowInto(Array& array, int32_t count, bool keep) noexcept
    {
        return GrowPlacing(array, count, [keep](const Array& old, Array& spare) noexcept {
            if (!keep)
                return;
            const int32_t n = old.Count();
            using Element = std::remove_cvref_t<decltype(old[0])>;
            if constexpr (std::is_trivially_copyable_v<Element>)
            {
                // One copy of the live span over storage that is value-initialised already.
                spare.AdoptCountWithinCapacity(n);
                if (n > 0)
                    std::copy_n(old.Data(), n, spare.Data());
            }
            else
            {
                spare.SetCountWithinCapacity(n);
                for (int32_t i = 0; i < n; ++i)
                    spare[i] = old[i];
            }
        });
    }

    // Gives array the storage of a spare holding at least count elements, empty (count 0, every
    // element value-initialised), after place(old, spare) has written into it what the owner keeps
    // of its old storage, wherever the owner wants it. False, changing nothing and calling nothing,
    // when no spare is left. Never allocates, frees or waits; place must not either.
    template <typename Place> bool GrowPlacing(Array& array, int32_t count, Place&& place) noexcept
    {
        int32_t retiredSlot = -1;
        Array* spare = Take(count, retiredSlot);
        if (spare == nullptr)
            return false;
        place(static_cast<const Array&>(array), *spare);
        std::swap(array, *spare);
        // The old storage goes to the top-up, which frees it.
        retired[retiredSlot].store(spare, std::memory_order_release);
        NoteTopUp();
        return true;
    }

    // A spare of at least count elements taken aside for an owner that fills it over several
    // blocks before it swaps it in (Adopt) or gives it up (Retire), with the retired slot claimed
    // for whichever storage goes to the top-up; null when none is left. Its elements past what the
    // owner writes are value-initialised, as with GrowPlacing. Never allocates, frees or waits.
    Array* TakeAside(int32_t count, int32_t& retiredSlot) noexcept { return Take(count, retiredSlot, false); }
    // Gives array the storage of a spare taken aside and hands the old storage to the top-up.
    void Adopt(Array& array, Array* spare, int32_t retiredSlot) noexcept
    {
        std::swap(array, *spare);
        Retire(spare, retiredSlot);
    }
    // Hands a spare taken aside (or the storage Adopt replaced) to the top-up, which frees it.
    void Retire(Array* spare, int32_t retiredSlot) noexcept
    {
        retired[retiredSlot].store(spare, std::memory_order_release);
        NoteTopUp();
    }

    // The spares there are now and the elements each holds (tests).
    int32_t CountSpares() const noexcept
    {
        int32_t count = 0;
        for (const std::atomic<Array*>& slot : spares)
            count += slot.load(std::memory_order_acquire) != nullptr ? 1 : 0;
        return count;
    }
    int32_t GetSpareSize() const noexcept { return spareCount.load(std::memory_order_relaxed); }
    // Asks for a top-up still owed, then waits until it has run (tests).
    void WaitForTopUp()
    {
        if (topUpOwed.exchange(false, std::memory_order_acq_rel))
            RequestTopUp();
        if (YGrowthTask* task = topUp.load(std::memory_order_acquire))
            task->WaitUntilIdle();
    }
    // Another scheduler than the main one for the top-up (tests); null goes back to the main one.
    void SetScheduler(YTaskScheduler* scheduler) noexcept
    {
        if (YGrowthTask* task = topUp.load(std::memory_order_acquire))
            task->SetScheduler(scheduler);
    }

private:
    // Marks a retired slot claimed by a taker before its storage is in: an address no array has.
    Array* Claimed() noexcept { return reinterpret_cast<Array*>(this); }

    void RequestTopUp() noexcept
    {
        if (YGrowthTask* task = topUp.load(std::memory_order_acquire))
            task->Request();
    }

    // A take or a hand-back leaves the top-up something to do: asked for once the spares run
    // short, else owed (see the class comment).
    void NoteTopUp() noexcept
    {
        if (CountSpares() < kSpareCount - kTakesBeforeTopUp)
        {
            topUpOwed.store(false, std::memory_order_relaxed);
            RequestTopUp();
        }
        else
            topUpOwed.store(true, std::memory_order_release);
    }

    // Cancels the top-up and frees every spare and retired array (the resources' release).
    static void ReleaseSpares()
    {
        YSpareArrays& pool = Get();
        delete pool.topUp.exchange(nullptr, std::memory_order_acq_rel);
        for (std::atomic<Array*>& slot : pool.spares)
            delete slot.exchange(nullptr);
        for (std::atomic<Array*>& slot : pool.retired)
        {
            Array* array = slot.exchange(nullptr);
            if (array != pool.Claimed())
                delete array;
        }
        pool.spareCount.store(0, std::memory_order_relaxed);
        pool.topUpOwed.store(false, std::memory_order_relaxed);
    }

    int32_t ClaimRetired() noexcept
    {
        for (int32_t i = 0; i < kRetiredCount; ++i)
        {
            Array* expected = nullptr;
            if (retired[i].compare_exchange_strong(expected, Claimed(), std::memory_order_acq_rel))
                return i;
        }
        return -1;
    }

    // A spare of at least count elements with the retired slot claimed for what it replaces, or
    // null. The top-up is asked for at once when none was found, else noted unless request is off
    // (a spare taken aside notes it when it is swapped in or given up).
    Array* Take(int32_t count, int32_t& retiredSlot, bool request = true) noexcept
    {
        Array* found = nullptr;
        retiredSlot = ClaimRetired();
        for (std::atomic<Array*>& slot : spares)
        {
            if (retiredSlot < 0)
                break;
            Array* spare = slot.exchange(nullptr, std::memory_order_acq_rel);
            if (spare == nullptr)
                continue;
            if (spare->Capacity() >= count)
            {
                found = spare;
                break;
            }
            // Made before a longer count was asked for: the top-up replaces it.
            retired[retiredSlot].store(spare, std::memory_order_release);
            retiredSlot = ClaimRetired();
        }
        if (found == nullptr && retiredSlot >= 0)
            retired[retiredSlot].store(nullptr, std::memory_order_release);
        if (found == nullptr)
            RequestTopUp();
        else if (request)
            NoteTopUp();
        return found;
    }

    // Frees the retired storage, replaces spares made before a longer count was asked for and
    // fills the empty spare slots. Worker or set-up path; paced on the worker (see TopUpAlone).
    void TopUp(bool paced = false)
    {
        // The worker's and a set-up's top-up take turns (neither runs on the audio thread).
        while (toppingUp.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
        TopUpAlone(paced);
        toppingUp.store(false, std::memory_order_release);
    }

    void TopUpAlone(bool paced)
    {
        // This run does what was owed; a take or hand-back from here on notes it again.
        topUpOwed.store(false, std::memory_order_relaxed);
        for (std::atomic<Array*>& slot : retired)
        {
            Array* array = slot.load(std::memory_order_acquire);
            if (array != nullptr && array != Claimed() &&
                slot.compare_exchange_strong(array, nullptr, std::memory_order_acq_rel))
                delete array;
        }
        const int32_t size = spareCount.load(std::memory_order_relaxed);
        if (size <= 0)
            return;
        for (std::atomic<Array*>& slot : spares)
        {
            const size_t index = size_t(&slot - spares);
            if (Array* spare = slot.load(std::memory_order_acquire))
            {
                // Sizes are only written here, one top-up at a time; a taker owns a spare only
                // once it has exchanged it out, so its storage is never read here.
                if (spareSizes[index] >= size ||
                    !slot.compare_exchange_strong(spare, nullptr, std::memory_order_acq_rel))
                    continue;
                delete spare;
            }
            auto array = std::make_unique<Array>();
            array->SetCapacity(size);
            // Written once here, off the audio thread, so that the owner growing into the spare
            // there takes no page faults on its fresh pages (a growth's worst block). The worker
            // writes it a piece at a time with pauses between: the fresh pages' zeroing in one
            // go displaced an audio thread's lines and table entries on a shared core for the
            // block that asked for the top-up (the spare is needed only at a later growth).
            const int32_t capacity = array->Capacity();
            using Element = std::remove_cvref_t<decltype((*array)[0])>;
            const int32_t piece = paced ? std::max<int32_t>(1, int32_t(kPacedPieceBytes / sizeof(Element))) : capacity;
            for (int32_t written = 0; written < capacity;)
            {
                written += std::min(piece, capacity - written);
                array->SetCountWithinCapacity(written);
                if (paced && written < capacity)
                    std::this_thread::sleep_for(std::chrono::microseconds(kPacedPauseMicroseconds));
            }
            array->SetCountWithinCapacity(0);
            spareSizes[index] = array->Capacity();
            Array* expected = nullptr;
            if (slot.compare_exchange_strong(expected, array.get(), std::memory_order_acq_rel))
                array.release();
        }
    }

    // The worker's pieces and the pause after each.
    static constexpr size_t kPacedPieceBytes = 16384;
    static constexpr int32_t kPacedPauseMicroseconds = 100;

    std::atomic<Array*> spares[kSpareCount]{};
    std::atomic<Array*> retired[kRetiredCount]{};
    std::atomic<int32_t> spareCount{0};
    std::atomic<YGrowthTask*> topUp{nullptr};
    // The capacity of each spare slot's array, and the top-up's turn.
    int32_t spareSizes[kSpareCount]{};
    std::atomic<bool> toppingUp{false};
    // A take or hand-back happened since the last top-up that did not ask for one.
    std::atomic<bool> topUpOwed{false};
};

} // namespace corvale
