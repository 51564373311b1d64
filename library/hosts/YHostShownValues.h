#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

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

} // namespace corvale
