#pragma once

#include "core/strings/YString.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvale
{

// Turns a stored enumeration name ("Sines", "Mode 2", an icon or style metric name) into its
// index in a constant table of names, case- and accent-insensitively; the store and load
// routines of settings, presets and GUI definitions use one static table per enumeration. The
// lookup structure (a hash over a short prefix, chains that fill all slots) is built once, on the
// first lookup; lookups may come from any thread.
class YNameIndexBase
{
public:
    YNameIndexBase(const YNameIndexBase&) = delete;
    YNameIndexBase& operator=(const YNameIndexBase&) = delete;

    // The index (0 .. count - 1) of the table entry equal to the name, or -1 when there is none;
    // callers substitute their own default for -1. Builds the table first when needed.
    int32_t Find(const YString& name) const;
    // Fills the slots, the chains and the prefix length; only the first call does anything.
    void Build() const;

    int32_t GetCount() const noexcept { return count; }
    const char* GetName(int32_t index) const noexcept { return names[index]; }
    // The table itself, for lists that show its names as options.
    const char* const* GetNames() const noexcept { return names; }
    bool IsBuilt() const noexcept { return built.load(std::memory_order_acquire); }
    // The layout, for inspection once built: the name index held by each slot, the slot that
    // follows each slot in its chain (count ends a chain), and the hashed prefix length.
    int32_t GetSlot(int32_t slotIndex) const noexcept { return slot[slotIndex]; }
    int32_t GetNext(int32_t slotIndex) const noexcept { return next[slotIndex]; }
    int32_t GetPrefixLength() const noexcept { return prefixLength; }

    // The slot a text hashes to for a prefix length, among count slots.
    static int32_t GetHomeSlot(const YTextRef& text, int32_t prefixLength, int32_t count) noexcept;

protected:
    constexpr YNameIndexBase(const char* const* tableNames, int32_t tableCount, int32_t* slotStorage,
                             int32_t* nextStorage) noexcept
        : names(tableNames), count(tableCount), slot(slotStorage), next(nextStorage)
    {
    }
    ~YNameIndexBase() = default;

private:
    void BuildNow() const;

    const char* const* names;
    int32_t count;
    int32_t* slot;
    int32_t* next;
    mutable int32_t prefixLength = 1;
    mutable std::atomic<bool> built{false};
    mutable std::once_flag buildOnce;
};

// A name index over a constant array of N zero-terminated 8-bit names, which must outlive it.
// Construction is a constant initialisation, so a table may live at namespace scope:
//     constinit const YNameIndex kSmoothingIndex(kSmoothingNames);
template <int32_t N>
class YNameIndex final : public YNameIndexBase
{
    static_assert(N >= 1, "A name index needs at least one name.");

public:
    constexpr explicit YNameIndex(const char* const (&tableNames)[N]) noexcept
        : YNameIndexBase(tableNames, N, slotStorage, nextStorage)
    {
    }

private:
    int32_t slotStorage[N] = {};
    int32_t nextStorage[N] = {};
};

} // namespace corvale
