#include "core/maps/YLinkedList.h"

namespace corvale
{

void YLinkedList::Append(YLinkedListEntry* entry) noexcept
{
    entry->previous = tail;
    entry->next = nullptr;
    if (tail != nullptr)
        tail->next = entry;
    else
        head = entry;
    tail = entry;
    ++count;
}

void YLinkedList::Remove(YLinkedListEntry* entry) noexcept
{
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    else
        head = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    else
        tail = entry->previous;
    entry->previous = entry->next = nullptr;
    --count;
}

void YLinkedList::SwapWithNext(YLinkedListEntry* entry) noexcept
{
    YLinkedListEntry* const following = entry->next;
    YLinkedListEntry* const before = entry->previous;
    YLinkedListEntry* const after = following->next;
    if (before != nullptr)
        before->next = following;
    else
        head = following;
    if (after != nullptr)
        after->previous = entry;
    else
        tail = entry;
    following->previous = before;
    following->next = entry;
    entry->previous = following;
    entry->next = after;
}

void YLinkedList::SortByName() noexcept
{
    if (head == nullptr || head->next == nullptr)
        return;
    const auto greater = [](const YLinkedListEntry* left, const YLinkedListEntry* right) {
        return CompareNoCase(left->name.GetRef(), right->name.GetRef()) > 0;
    };
    for (;;)
    {
        // Forward: a greater entry travels towards the tail.
        bool swapped = false;
        for (YLinkedListEntry* entry = head->next; entry != nullptr;)
        {
            YLinkedListEntry* const predecessor = entry->previous;
            if (greater(predecessor, entry))
            {
                SwapWithNext(predecessor);
                swapped = true;
                entry = predecessor->next;
            }
            else
                entry = entry->next;
        }
        if (!swapped)
            return;
        // Backward: a smaller entry travels towards the head.
        swapped = false;
        for (YLinkedListEntry* entry = tail->previous; entry != nullptr;)
        {
            if (greater(entry, entry->next))
            {
                YLinkedListEntry* const smaller = entry->next;
                SwapWithNext(entry);
                swapped = true;
                entry = smaller->previous;
            }
            else
                entry = entry->previous;
        }
        if (!swapped)
            return;
    }
}

} // namespace corvale
