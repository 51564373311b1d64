#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace corvale
{

// A value and its text (at most TextChars characters) kept for readers on any thread, in two
// copies: the one shown and the one the next store writes. A reader copies the shown one; a store
// that moves on to it meanwhile is seen by its version, and the reader copies the other one, now
// shown and complete. So a reader never waits, neither on a store (also not on one the system
// paused halfway) nor on other readers, and it finds a complete copy unless stores keep
// completing during each of kReadAttempts copies. One store at a time: the owner keeps stores
// apart.
template <typename Char, int32_t TextChars>
class YHostKeptText
{
public:
    using View = std::basic_string_view<Char>;

    // What a read found: used is false before the first store.
    struct Copy
    {
        bool used = false;
        double value = 0.0;
        int32_t length = 0;
        Char text[TextChars + 1] = {};

        View GetText() const noexcept { return View(text, size_t(length)); }
    };

    // Makes the value and the text the shown copy. The owner's storing thread only.
    void Store(double value, View text) noexcept
    {
        const int32_t written = 1 - shown.load(std::memory_order_relaxed);
        Record& record = records[written];
        const uint32_t version = record.version.load(std::memory_order_relaxed);
        record.version.store(version + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        const int32_t length = int32_t(std::min(text.size(), size_t(TextChars)));
        record.value.store(value, std::memory_order_relaxed);
        record.length.store(length, std::memory_order_relaxed);
        for (int32_t i = 0; i < length; ++i)
            record.text[i].store(text[size_t(i)], std::memory_order_relaxed);
        record.used.store(true, std::memory_order_relaxed);
        record.version.store(version + 2, std::memory_order_release);
        shown.store(written, std::memory_order_release);
    }

    // Copies the shown copy; any thread, at once. False, with an unused copy, when nothing was
    // stored or stores kept replacing what it read.
    bool Read(Copy& copy) const noexcept
    {
        for (int32_t attempt = 0; attempt < kReadAttempts; ++attempt)
        {
            const Record& record = records[shown.load(std::memory_order_acquire)];
            const uint32_t version = record.version.load(std::memory_order_acquire);
            // Odd: a store is writing this copy, so the other one is shown now.
            if ((version & 1u) != 0)
                continue;
            copy.used = record.used.load(std::memory_order_relaxed);
            copy.value = record.value.load(std::memory_order_relaxed);
            copy.length = std::clamp(record.length.load(std::memory_order_relaxed), 0, TextChars);
            for (int32_t i = 0; i < copy.length; ++i)
                copy.text[i] = record.text[i].load(std::memory_order_relaxed);
            copy.text[copy.length] = Char(0);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (record.version.load(std::memory_order_relaxed) == version)
                return copy.used;
        }
        copy = Copy();
        return false;
    }

private:
    // Every field atomic: a reader may copy a record while a store rewrites it, and then drops
    // what it copied by the version.
    struct Record
    {
        // Odd while a store writes the record.
        std::atomic<uint32_t> version{0};
        std::atomic<bool> used{false};
        std::atomic<double> value{0.0};
        std::atomic<int32_t> length{0};
        // At least one, for a text kept with no room (a value without text).
        std::atomic<Char> text[TextChars > 0 ? TextChars : 1];
    };

    // Each failed attempt means a whole store completed meanwhile.
    static constexpr int32_t kReadAttempts = 1024;
    Record records[2];
    std::atomic<int32_t> shown{0};
};

// What an adapter last showed the host of each of its parameters: the value, and for adapters
// whose texts are bounded, the name, unit and value texts. A query that finds the plug-in's table
// busy (a save or a load on another thread holds it) answers from here at once instead of waiting
// for it. Sized once, before the host's queries start; storing and reading never wait or allocate
// (a store that meets another one skips its text: this is a cache).
template <int32_t TextChars>
class YHostShownValues
{
public:
    enum Text
    {
        kName,
        kUnit,
        kDisplay,
        kTextKinds
    };

    // Room for count parameters, all at 0 with empty texts. Creating thread.
    void Reset(int32_t count)
    {
        this->count = std::max(count, 0);
        values = std::make_unique<std::atomic<double>[]>(size_t(this->count));
        for (int32_t i = 0; i < this->count; ++i)
            values[size_t(i)].store(0.0, std::memory_order_relaxed);
        texts = std::make_unique<Texts[]>(size_t(this->count));
    }
    int32_t GetCount() const noexcept { return count; }

    void StoreValue(int32_t index, double value) noexcept
    {
        if (index >= 0 && index < count)
            values[size_t(index)].store(value, std::memory_order_relaxed);
    }
    // The last value shown for the index; 0 for an index without room.
    double LoadValue(int32_t index) const noexcept
    {
        return index >= 0 && index < count ? values[size_t(index)].load(std::memory_order_relaxed) : 0.0;
    }

    // Keeps the text (at most TextChars characters) as the index's latest.
    void StoreText(Text kind, int32_t index, const char* text) noexcept
    {
        if (index < 0 || index >= count || text == nullptr || storeFlag.test_and_set(std::memory_order_acquire))
            return;
        texts[size_t(index)].text[kind].Store(0.0, std::string_view(text));
        storeFlag.clear(std::memory_order_release);
    }
    // Copies the index's latest text into the buffer (room for TextChars characters and the
    // terminator); leaves it empty without one.
    void LoadText(Text kind, int32_t index, char* text) const noexcept
    {
        text[0] = '\0';
        if (index < 0 || index >= count)
            return;
        typename Kept::Copy copy;
        if (texts[size_t(index)].text[kind].Read(copy))
            std::memcpy(text, copy.text, size_t(copy.length) + 1);
    }

private:
    using Kept = YHostKeptText<char, TextChars>;
    struct Texts
    {
        Kept text[kTextKinds];
    };

    int32_t count = 0;
    std::unique_ptr<std::atomic<double>[]> values;
    std::unique_ptr<Texts[]> texts;
    // Keeps the stores apart; readers never take it.
    std::atomic_flag storeFlag = ATOMIC_FLAG_INIT;
};

// The latest text conversions of each parameter, for an adapter whose hosts convert values to
// texts and back (VST3): a normalized value and the text shown for it, a few per parameter, the
// oldest replaced first. A text query that finds the plug-in's table busy (a save or a load on
// another thread, or the audio side, holds it) answers from here at once when the value or the
// text is one the host was shown. Values match when they round to the same float (hosts keep
// floats). Sized once, before the host's queries start; storing and reading never allocate or
// wait: a store that finds another one storing the parameter's entries skips (this is a cache),
// and readers copy the entries as YHostKeptText keeps them.
template <typename Char, int32_t TextChars, int32_t Kept = 4>
class YHostShownConversions
{
public:
    using View = std::basic_string_view<Char>;

    // Room for count parameters, none with a conversion yet. Creating thread.
    void Reset(int32_t count)
    {
        this->count = std::max(count, 0);
        entries = std::make_unique<Entries[]>(size_t(this->count));
    }
    int32_t GetCount() const noexcept { return count; }

    // Keeps the text (at most TextChars characters) as the one shown for the value: in the entry
    // of that value when there is one, else in place of the oldest.
    void Store(int32_t index, double value, View text) noexcept
    {
        if (index < 0 || index >= count)
            return;
        Entries& all = entries[size_t(index)];
        if (all.storing.test_and_set(std::memory_order_acquire))
            return;
        Copy copy;
        int32_t slot = Find(all, value, copy);
        if (slot < 0)
        {
            slot = all.next;
            all.next = (all.next + 1) % Kept;
        }
        all.entry[slot].Store(value, text);
        all.storing.clear(std::memory_order_release);
    }
    // Whether the value has a kept text.
    bool HasText(int32_t index, double value) const noexcept
    {
        Copy copy;
        return index >= 0 && index < count && Find(entries[size_t(index)], value, copy) >= 0;
    }
    // Copies the value's kept text (room for TextChars characters and the terminator); false and
    // an empty text without one.
    bool FindText(int32_t index, double value, Char* text) const noexcept
    {
        text[0] = Char(0);
        Copy copy;
        if (index < 0 || index >= count || Find(entries[size_t(index)], value, copy) < 0)
            return false;
        std::copy_n(copy.text, copy.length + 1, text);
        return true;
    }
    // The value whose kept text is the text (compared exactly); false and value untouched without
    // one.
    bool FindValue(int32_t index, View text, double& value) const noexcept
    {
        if (index < 0 || index >= count)
            return false;
        Copy copy;
        for (const Entry& entry : entries[size_t(index)].entry)
        {
            if (entry.Read(copy) && copy.GetText() == text)
            {
                value = copy.value;
                return true;
            }
        }
        return false;
    }

private:
    using Entry = YHostKeptText<Char, TextChars>;
    using Copy = typename Entry::Copy;
    struct Entries
    {
        Entry entry[Kept];
        // The entry the next new value takes; under the storing flag.
        int32_t next = 0;
        std::atomic_flag storing = ATOMIC_FLAG_INIT;
    };

    // The entry kept for the value, its copy in copy; -1 without one.
    static int32_t Find(const Entries& all, double value, Copy& copy) noexcept
    {
        for (int32_t i = 0; i < Kept; ++i)
        {
            if (all.entry[i].Read(copy) && float(copy.value) == float(value))
                return i;
        }
        return -1;
    }

    int32_t count = 0;
    std::unique_ptr<Entries[]> entries;
};

} // namespace corvale
