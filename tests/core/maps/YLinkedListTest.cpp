/*
 * Checks a doubly linked list whose entries live outside it: the tests own the entries, and the
 * list only connects them. After sorting or removing, Walk follows the forward links and verifies
 * the backward links, tail and count on the way, so one call covers the whole structure.
 */
#include "core/maps/YLinkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace linked_list_test
{

// The names from head to tail, after checking that the backward links, the tail and the count
// agree with the forward walk.
std::vector<std::u16string> Walk(const YLinkedList& list)
{
    std::vector<std::u16string> names;
    // Starting from null demands that the head has no predecessor, and lets the tail check after
    // the loop hold for an empty list too.
    const YLinkedListEntry* previous = nullptr;
    for (const YLinkedListEntry* entry = list.GetHead(); entry != nullptr; entry = entry->next)
    {
        // EXPECT is used because ASSERT returns without a value, which this function's return type
        // does not allow.
        EXPECT_EQ(entry->previous, previous);
        names.push_back(entry->name.ToU16String());
        previous = entry;
    }
    EXPECT_EQ(list.GetTail(), previous);
    EXPECT_EQ(list.Count(), int32_t(names.size()));
    return names;
}

TEST(YLinkedListTest, SortByNameRelinksStablyIgnoringCaseAndAccents)
{
    struct Case
    {
        std::vector<std::u16string> names;
        std::vector<std::u16string> sorted;
    };
    // The expected names keep their original spelling. That makes entries with equal names
    // distinguishable, so "hall", "Hall", "HALL" would reveal a sort that swapped them.
    const Case cases[] = {
        {{}, {}},
        {{u"one"}, {u"one"}},
        {{u"b", u"a"}, {u"a", u"b"}},
        {{u"Zeta", u"alpha", u"Gamma", u"beta"}, {u"alpha", u"beta", u"Gamma", u"Zeta"}},
        // The smallest last and the largest first: one forward and one backward pass each.
        {{u"e", u"b", u"c", u"d", u"a"}, {u"a", u"b", u"c", u"d", u"e"}},
        // Equal names keep their order.
        {{u"hall", u"\u00C9cho", u"Hall", u"echo", u"HALL"}, {u"\u00C9cho", u"echo", u"hall", u"Hall", u"HALL"}},
        {{u"a", u"b", u"c"}, {u"a", u"b", u"c"}},
    };
    for (const Case& c : cases)
    {
        // All entries are created before the first is appended, because the list holds their
        // addresses and a growing vector would move them.
        std::vector<YLinkedListEntry> entries(c.names.size());
        YLinkedList list;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            entries[i].name = YString(c.names[i]);
            list.Append(&entries[i]);
        }
        list.SortByName();
        EXPECT_EQ(Walk(list), c.sorted) << c.names.size() << " entries";
    }
}

TEST(YLinkedListTest, RemoveKeepsHeadTailAndLinks)
{
    YLinkedListEntry entries[3];
    YLinkedList list;
    for (YLinkedListEntry& entry : entries)
    {
        // The distance from the start of the array is the entry's index, which names the three
        // entries a, b and c.
        entry.name = YString(std::u16string(1, char16_t(u'a' + (&entry - entries))));
        list.Append(&entry);
    }
    // The order of removals covers the distinct cases: first the head, then the tail, and last an
    // entry that is both at once.
    list.Remove(&entries[0]);
    EXPECT_EQ(Walk(list), (std::vector<std::u16string>{u"b", u"c"}));
    list.Remove(&entries[2]);
    EXPECT_EQ(Walk(list), (std::vector<std::u16string>{u"b"}));
    list.Remove(&entries[1]);
    EXPECT_TRUE(Walk(list).empty());
    EXPECT_EQ(list.GetHead(), nullptr);
}

} // namespace linked_list_test
} // namespace corvale
