#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace corvale
{

// What an adapter last showed the host of each of its parameters: the value, and for adapters
// whose texts are bounded, the name, unit and value texts. A query that finds the plug-in's table
// busy (a save or a load on another thread holds it) answers from here at once instead of waiting
// for it. Sized once, before the host's queries start; storing and reading never wait or allocate
// (the texts sit behind a flag that is only tried: a text query meeting another one copying
// answers empty, as one meeting a busy table did).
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

    // Keeps the text (at most TextChars characters and its terminator) as the index's latest.
    void StoreText(Text kind, int32_t index, const char* text) noexcept
    {
        if (index < 0 || index >= count || text == nullptr || textFlag.test_and_set(std::memory_order_acquire))
            return;
        char* slot = texts[size_t(index)].text[kind];
        const size_t length = std::min(std::strlen(text), size_t(TextChars));
        std::memcpy(slot, text, length);
        slot[length] = '\0';
        textFlag.clear(std::memory_order_release);
    }
    // Copies the index's latest text into the buffer (room for TextChars characters and the
    // terminator); leaves it empty without one.
    void LoadText(Text kind, int32_t index, char* text) const noexcept
    {
        text[0] = '\0';
        if (index < 0 || index >= count || textFlag.test_and_set(std::memory_order_acquire))
            return;
        std::memcpy(text, texts[size_t(index)].text[kind], size_t(TextChars) + 1);
        textFlag.clear(std::memory_order_release);
    }

private:
    struct Texts
    {
        char text[kTextKinds][TextChars + 1] = {};
    };

    int32_t count = 0;
    std::unique_ptr<std::atomic<double>[]> values;
    std::unique_ptr<Texts[]> texts;
    mutable std::atomic_flag textFlag = ATOMIC_FLAG_INIT;
};

// The latest text conversions of each parameter, for an adapter whose hosts convert values to
// texts and back (VST3): a normalized value and the text shown for it, a few per parameter, the
// oldest replaced first. A text query that finds the plug-in's table busy (a save or a load on
// another thread, or the audio side, holds it) answers from here at once when the value or the
// text is one the host was shown. Values match when they round to the same float (hosts keep
// floats). Sized once, before the host's queries start; storing and reading never allocate, and
// never wait on anything but another query's copy: a store that finds a parameter's entries in
// use skips them (this is a cache), a read tries for at most 20 ms (see Read).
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
        if (all.flag.test_and_set(std::memory_order_acquire))
            return;
        int32_t slot = Find(all, value);
        if (slot < 0)
        {
            slot = all.next;
            all.next = (all.next + 1) % Kept;
        }
        Entry& entry = all.entry[slot];
        entry.used = true;
        entry.value = value;
        entry.length = int32_t(std::min(text.size(), size_t(TextChars)));
        std::copy_n(text.data(), entry.length, entry.text);
        entry.text[entry.length] = Char(0);
        all.flag.clear(std::memory_order_release);
    }
    // Whether the value has a kept text.
    bool HasText(int32_t index, double value) const noexcept
    {
        bool found = false;
        Read(index, [&](const Entries& all) { found = Find(all, value) >= 0; });
        return found;
    }
    // Copies the value's kept text (room for TextChars characters and the terminator); false and
    // an empty text without one.
    bool FindText(int32_t index, double value, Char* text) const noexcept
    {
        text[0] = Char(0);
        bool found = false;
        Read(index, [&](const Entries& all) {
            const int32_t slot = Find(all, value);
            if (slot < 0)
                return;
            const Entry& entry = all.entry[slot];
            std::copy_n(entry.text, entry.length + 1, text);
            found = true;
        });
        return found;
    }
    // The value whose kept text is the text (compared exactly); false and value untouched without
    // one.
    bool FindValue(int32_t index, View text, double& value) const noexcept
    {
        bool found = false;
        Read(index, [&](const Entries& all) {
            for (const Entry& entry : all.entry)
            {
                if (entry.used && View(entry.text, size_t(entry.length)) == text)
                {
                    value = entry.value;
                    found = true;
                    return;
                }
            }
        });
        return found;
    }

private:
    struct Entry
    {
        bool used = false;
        double value = 0.0;
        int32_t length = 0;
        Char text[TextChars + 1] = {};
    };
    struct Entries
    {
        Entry entry[Kept];
        int32_t next = 0;
        mutable std::atomic_flag flag = ATOMIC_FLAG_INIT;
    };

    static int32_t Find(const Entries& all, double value) noexcept
    {
        for (int32_t i = 0; i < Kept; ++i)
        {
            if (all.entry[i].used && float(all.entry[i].value) == float(value))
                return i;
        }
        return -1;
    }
    // Runs the body on the index's entries when their flag is free; does nothing when it stays
    // held. Another query holds it only while it copies one text (well under a microsecond), so
    // the reader first spins kSpinAttempts times; a holder still in after that is one the system
    // paused, and the reader gives the processor up between tries until the holder is back. The
    // wait ends after kReadAttempts tries or kMostWait, whichever comes first: a reader never
    // waits longer than that (plus the system's time slice in which it was paused), and then
    // answers as a query without a kept text. (On a busy machine a yield may cost the reader a
    // time slice of a few milliseconds; a shorter limit would turn such waits into answers
    // without a text.)
    template <typename Body>
    void Read(int32_t index, const Body& body) const noexcept
    {
        if (index < 0 || index >= count)
            return;
        const Entries& all = entries[size_t(index)];
        std::chrono::steady_clock::time_point giveUp{};
        for (int32_t attempt = 0; attempt < kReadAttempts; ++attempt)
        {
            if (!all.flag.test_and_set(std::memory_order_acquire))
            {
                body(all);
                all.flag.clear(std::memory_order_release);
                return;
            }
            if (attempt < kSpinAttempts)
                continue;
            const auto now = std::chrono::steady_clock::now();
            if (attempt == kSpinAttempts)
                giveUp = now + kMostWait;
            else if (now >= giveUp)
                return;
            std::this_thread::yield();
        }
    }

    static constexpr int32_t kSpinAttempts = 64;
    static constexpr int32_t kReadAttempts = 4096;
    // About a frame of a host's drawing.
    static constexpr std::chrono::milliseconds kMostWait{20};
    int32_t count = 0;
    std::unique_ptr<Entries[]> entries;
};

} // namespace corvale
