#include "core/maps/YNameIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace corvale
{

int32_t YNameIndexBase::GetHomeSlot(const YTextRef& text, int32_t length, int32_t slotCount) noexcept
{
    uint32_t hash = 1;
    const int32_t end = std::min(text.length, length);
    for (int32_t i = 0; i < end; ++i)
    {
        // Accents are folded as the comparison folds them, so that a name written with accents
        // reaches the chain of its table entry.
        uint32_t code = RemoveAccent(text[i]);
        if (code >= 'A' && code <= 'Z')
            code += 32;
        const int32_t folded = static_cast<int8_t>(static_cast<uint8_t>(code & 0xFF));
        hash ^= static_cast<uint32_t>(folded * (i + 5));
    }
    return static_cast<int32_t>(hash % static_cast<uint32_t>(slotCount));
}

int32_t YNameIndexBase::Find(const YString& name) const
{
    Build();
    const YTextRef text = name.GetRef();
    int32_t s = GetHomeSlot(text, prefixLength, count);
    while (s != count)
    {
        const int32_t index = slot[s];
        if (CompareNoCase(text, YTextRef::FromBytes(names[index])) == 0)
            return index;
        s = next[s];
    }
    return -1;
}

void YNameIndexBase::Build() const
{
    std::call_once(buildOnce, [this] { BuildNow(); });
}

void YNameIndexBase::BuildNow() const
{
    std::vector<YTextRef> texts;
    texts.reserve(static_cast<size_t>(count));
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        texts.push_back(YTextRef::FromBytes(names[i]));
        longest = std::max(longest, texts.back().length);
    }

    // Choose the prefix length: few names beyond the first in a slot, short chains, and a short
    // prefix, in that order of weight. A length whose chains stay below three is taken at once.
    std::vector<int32_t> perSlot(static_cast<size_t>(count));
    int32_t chosen = 1;
    int64_t best = std::numeric_limits<int32_t>::max();
    for (int32_t length = 1; length <= longest; ++length)
    {
        std::fill(perSlot.begin(), perSlot.end(), 0);
        for (const YTextRef& text : texts)
            ++perSlot[static_cast<size_t>(GetHomeSlot(text, length, count))];
        int64_t longestChain = 0;
        int64_t occupied = 0;
        for (const int32_t namesInSlot : perSlot)
        {
            longestChain = std::max<int64_t>(longestChain, namesInSlot);
            occupied += std::max(namesInSlot, 1);
        }
        const int64_t score = (occupied - count) * longestChain;
        if (score + length < best)
        {
            if (longestChain < 3)
            {
                chosen = length;
                break;
            }
            best = score + length / 4;
            chosen = length;
        }
    }

    // Placement: every name whose home slot is free takes it; the others fill the remaining free
    // slots in order and are linked into their home slot's chain right after its head.
    std::vector<bool> taken(static_cast<size_t>(count), false);
    for (int32_t s = 0; s < count; ++s)
        next[s] = count;
    std::vector<int32_t> homes(static_cast<size_t>(count));
    std::vector<int32_t> waiting;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t home = GetHomeSlot(texts[static_cast<size_t>(i)], chosen, count);
        homes[static_cast<size_t>(i)] = home;
        if (!taken[static_cast<size_t>(home)])
        {
            taken[static_cast<size_t>(home)] = true;
            slot[home] = i;
        }
        else
        {
            waiting.push_back(i);
        }
    }
    int32_t start = 0;
    for (const int32_t i : waiting)
    {
        int32_t free = start;
        while (taken[static_cast<size_t>(free)])
            ++free;
        taken[static_cast<size_t>(free)] = true;
        const int32_t home = homes[static_cast<size_t>(i)];
        slot[free] = i;
        next[free] = next[home];
        next[home] = free;
        start = free + 1;
    }

    prefixLength = chosen;
    built.store(true, std::memory_order_release);
}

} // namespace corvale
