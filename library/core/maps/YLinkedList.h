#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// An entry of a YLinkedList: its links and its name. Entries are owned by whoever made them; the
// list only links them.
struct YLinkedListEntry
{
    YLinkedListEntry* previous = nullptr;
    YLinkedListEntry* next = nullptr;
    YString name;
};

// The framework's doubly linked list of named entries: head, tail and count. An entry is in at
// most one list at a time. Not thread-safe: its owner guards it.
class YLinkedList
{
public:
    YLinkedList() noexcept = default;
    YLinkedList(const YLinkedList&) = delete;
    YLinkedList& operator=(const YLinkedList&) = delete;

    YLinkedListEntry* GetHead() const noexcept { return head; }
    YLinkedListEntry* GetTail() const noexcept { return tail; }
    int32_t Count() const noexcept { return count; }

    // Links the entry in at the tail.
    void Append(YLinkedListEntry* entry) noexcept;
    // Unlinks an entry of this list.
    void Remove(YLinkedListEntry* entry) noexcept;
    // Sorts the entries stably by name, case- and accent-insensitively, by relinking them: a
    // cocktail sort (short lists, mostly in order already).
    void SortByName() noexcept;

private:
    // Swaps the entry with its successor, which it must have.
    void SwapWithNext(YLinkedListEntry* entry) noexcept;

    YLinkedListEntry* head = nullptr;
    YLinkedListEntry* tail = nullptr;
    int32_t count = 0;
};

} // namespace corvale
