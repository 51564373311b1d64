/*
 * Exercises sorting and sorted lookup on the array containers: Sort, FindSorted and InsertSorted,
 * plus the comparers and the envelope and file-list sorts that go with them. The tests fill a
 * container, run the operation and compare with std::stable_sort or a hand-written order; many
 * carry an insertion index or the original address along, so that stability is checked as well as
 * order. Comparers return a negative, zero or positive int, not a bool. FindSorted and
 * InsertSorted depend on the array already being in the order of the comparer they are given.
 */
#include "core/strings/YSort.h"
#include "core/containers/YSmallVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvale
{
namespace sort_test
{
namespace
{

// In the stability test order holds the insertion index, so records with equal keys can still be
// told apart after sorting.
struct Entry
{
    int key;
    int order;
};

// The plain difference cannot overflow for the keys used here, which lie between 0 and 39; keys
// near the int limits would need real comparisons.
int CompareKeys(const Entry& left, const Entry& right)
{
    return left.key - right.key;
}

// Copies through the container's own iteration into a std::vector, so one EXPECT_EQ can check
// length, order and contents together.
template <typename Array>
std::vector<int> Values(const Array& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(element);
    return values;
}

TEST(YSort, SortIsStableAndMatchesStableSortAtEverySize)
{
    // The fixed seed gives the same records on every run, so a failing size can be reproduced.
    std::mt19937 random(7);
    // Sizes around the run widths, and beyond the stack scratch limit (25,600 8-byte records).
    for (int32_t n : {0, 1, 2, 3, 7, 8, 9, 31, 32, 33, 1000, 25599, 30000})
    {
        SCOPED_TRACE(n);
        YArray<Entry> array;
        std::vector<Entry> expected;
        for (int32_t i = 0; i < n; ++i)
        {
            // There are 16 possible keys, so from 31 records on duplicates are certain and the
            // order check below has ties to look at.
            const Entry e{static_cast<int>(random() % 16), i};
            array.Add(e);
            expected.push_back(e);
        }
        // Taken before the sort, because the check below is that the elements come back to this
        // same block even when a scratch area was used.
        const Entry* storage = array.Data();
        array.Sort(CompareKeys);
        // std::stable_sort wants a less-than result, so the key order is restated as a bool
        // instead of passing CompareKeys.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        EXPECT_EQ(array.Data(), storage) << "sorting keeps the array's own block";
        // A fatal check, since the loop below indexes both arrays up to n.
        ASSERT_EQ(array.Count(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(array[i].key, expected[static_cast<size_t>(i)].key) << i;
            ASSERT_EQ(array[i].order, expected[static_cast<size_t>(i)].order) << i;
        }
    }
}

TEST(YSort, LargePointerListsSortWithAHeapScratchArea)
{
    // 30,000 pointers take more than the stack scratch limit; the heap area must be freed again
    // (the leak checker watches this).
    std::vector<int> values(30000);
    std::mt19937 random(3);
    for (int& v : values)
        v = static_cast<int>(random() % 1000);
    // The array holds addresses into values, so values must not be resized from here on.
    YPointerArray<int> pointers;
    for (int& v : values)
        pointers.Add(&v);
    // The comparer is handed the pointers themselves and has to dereference them; comparing the
    // arguments directly would sort by address.
    pointers.Sort([](const int* a, const int* b) { return *a - *b; });
    for (int32_t i = 1; i < pointers.Count(); ++i)
    {
        ASSERT_LE(*pointers[i - 1], *pointers[i]);
        // The pointers were added in rising address order, so among equal values a smaller address
        // means an earlier insertion. With 1000 possible values for 30,000 pointers, such ties are
        // certain to occur.
        if (*pointers[i - 1] == *pointers[i])
        {
            ASSERT_LT(pointers[i - 1], pointers[i]) << "equal keys keep their order";
        }
    }
}

TEST(YSort, DefaultOrderAndCallerOrder)
{
    YSmallVector<int, 4> numbers;
    for (int v : {5, -2, 9, 0, 3})
        numbers.Add(v);
    numbers.Sort();
    EXPECT_EQ(Values(numbers), (std::vector<int>{-2, 0, 3, 5, 9}));
    // Swapping the operands reverses the order: for 9 and 5 the result is 5 - 9 = -4, so 9 goes
    // first.
    numbers.Sort([](int a, int b) { return b - a; });
    EXPECT_EQ(Values(numbers), (std::vector<int>{9, 5, 3, 0, -2}));
}

TEST(YSort, ThrowingCompareLosesNoElement)
{
    // This many comparisons finish before one throws: 0 fails on the first call, 150 on the 151st.
    // Sort therefore has to make at least 151 calls for the 50 strings, or EXPECT_THROW fails.
    for (int throwAfter : {0, 5, 40, 150})
    {
        SCOPED_TRACE(throwAfter);
        YArray<std::string> strings;
        // Each string is 20 copies of a letter followed by its index, so substr(20) gives the
        // index back. The step of 7 mixes the letters: i = 3 gives 21, the letter 'v', and i = 4
        // gives 28 % 26 = 2, the letter 'c'.
        for (int i = 0; i < 50; ++i)
            strings.Add(std::string(20, static_cast<char>('a' + (i * 7) % 26)) + std::to_string(i));
        int calls = 0;
        EXPECT_THROW(strings.Sort([&](const std::string& a, const std::string& b) {
                         if (calls++ == throwAfter)
                             throw std::runtime_error("compare failed");
                         return a.compare(b);
                     }),
                     std::runtime_error);
        ASSERT_EQ(strings.Count(), 50);
        // One counter per index: a string lost during unwinding leaves a 0, a duplicated one a 2.
        // The order after a failed sort is not checked.
        std::vector<int> seen(50, 0);
        for (const std::string& s : strings)
            ++seen[static_cast<size_t>(std::stoi(s.substr(20)))];
        EXPECT_EQ(seen, std::vector<int>(50, 1));
    }
}

TEST(YSort, SortMovesSmallVectorElementsHome)
{
    YArray<YSmallVector<int, 2>> lists;
    for (int v : {3, 1, 2, 0})
    {
        lists.Add(YSmallVector<int, 2>());
        // The new list is reached through its index after the Add, so no reference has to survive
        // a growth of the outer array.
        lists[lists.Count() - 1].Add(v);
        lists[lists.Count() - 1].Add(v);
    }
    lists.Sort([](const YSmallVector<int, 2>& a, const YSmallVector<int, 2>& b) { return a[0] - b[0]; });
    for (int32_t i = 0; i < lists.Count(); ++i)
    {
        EXPECT_EQ(lists[i][0], i);
        EXPECT_EQ(lists[i][1], i);
        EXPECT_TRUE(lists[i].IsInline());
        // Compares addresses as bytes: the data pointer must lie within the sizeof bytes of the
        // element itself. An element moved as raw bytes without correcting that pointer would
        // still point into the place it came from.
        const auto* object = reinterpret_cast<const char*>(&lists[i]);
        const auto* data = reinterpret_cast<const char*>(lists[i].Data());
        EXPECT_TRUE(data >= object && data < object + sizeof(lists[i])) << "points at its own inline area";
    }
}

TEST(YSort, FindSortedFindsPresentKeysOnly)
{
    YArray<int> empty;
    EXPECT_EQ(empty.FindSorted(3), -1);

    YArray<int> one;
    one.Add(4);
    EXPECT_EQ(one.FindSorted(4), 0);
    EXPECT_EQ(one.FindSorted(3), -1);
    EXPECT_EQ(one.FindSorted(5), -1);

    // The values are even, so each odd key is missing. For n = 4 the array is 0, 2, 4, 6: key 5
    // falls between two neighbours, 7 lies above the last, and -1 below the first. Trying every
    // length from 2 to 17 covers odd and even splits of the range.
    for (int32_t n = 2; n <= 17; ++n)
    {
        SCOPED_TRACE(n);
        YArray<int> array;
        for (int32_t i = 0; i < n; ++i)
            array.Add(i * 2);
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(array.FindSorted(i * 2), i);
            EXPECT_EQ(array.FindSorted(i * 2 + 1), -1);
        }
        EXPECT_EQ(array.FindSorted(-1), -1);
    }
}

TEST(YSort, FindSortedWithAKeyOfAnotherType)
{
    YArray<Entry> entries;
    for (int k : {1, 4, 9, 16})
        entries.Add(Entry{k, k * 10});
    // The element comes first and the key second, and the key need not have the element's type.
    const auto byKey = [](const Entry& e, int key) { return e.key - key; };
    EXPECT_EQ(entries.FindSorted(9, byKey), 2);
    EXPECT_EQ(entries.FindSorted(10, byKey), -1);
}

TEST(YSort, InsertSortedPositions)
{
    // The list in before must already be ascending; index is both the expected return value and
    // the place where the key has to appear.
    struct Case { const char* what; std::vector<int> before; int key; int32_t index; };
    // Where a key lands among its equals depends on the length. With seven entries, 9 goes before
    // the 9 at the end and gets index 6; with eight entries, 7 goes after the 7 at the end and
    // gets index 8.
    const Case cases[] = {
        {"empty", {}, 5, 0},
        {"small: before the equal element", {1, 3, 5}, 3, 1},
        {"small: before the equal last element", {1, 3, 5, 5, 5, 7, 9}, 9, 6},
        {"small: append", {1, 3}, 4, 2},
        {"large: equal to the last appends", {0, 1, 2, 3, 4, 5, 6, 7}, 7, 8},
        {"large: above the last appends", {0, 1, 2, 3, 4, 5, 6, 7}, 70, 8},
        {"large: below the first goes first", {0, 1, 2, 3, 4, 5, 6, 7}, -1, 0},
        {"large: equal to the first goes first", {0, 1, 2, 3, 4, 5, 6, 7}, 0, 0},
        {"large: at an equal middle element", {0, 2, 4, 6, 8, 10, 12, 14}, 6, 3},
        {"large: between neighbours", {0, 2, 4, 6, 8, 10, 12, 14}, 9, 5},
        {"large: between the last two", {0, 2, 4, 6, 8, 10, 12, 14}, 13, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        YArray<int> array;
        for (int v : c.before)
            array.Add(v);
        EXPECT_EQ(array.InsertSorted(c.key), c.index);
        // The expected list is built by an ordinary vector insert at the given index, so a wrong
        // shift of the later elements shows up too.
        std::vector<int> expected = c.before;
        expected.insert(expected.begin() + c.index, c.key);
        EXPECT_EQ(Values(array), expected);
    }
}

TEST(YSort, InsertSortedKeepsRecordsSortedAndNeverReplaces)
{
    std::mt19937 random(11);
    YSmallVector<Entry, 4> entries;
    // With 40 possible keys for 300 inserts, equal keys are certain, and a full count of 300
    // proves that none replaced another. Only keys are compared afterwards, because the place
    // among equals is not fixed.
    for (int i = 0; i < 300; ++i)
        entries.InsertSorted(Entry{static_cast<int>(random() % 40), i}, CompareKeys);
    ASSERT_EQ(entries.Count(), 300);
    for (int32_t i = 1; i < entries.Count(); ++i)
        ASSERT_LE(entries[i - 1].key, entries[i].key);
}

// What the envelope sorts by: its points and the evaluator's segment records both have a position
// and the flags.
struct PointRecord
{
    double x = 0.0;
    uint8_t flags = 0;
};

PointRecord Point(double x, uint8_t flags) { return PointRecord{x, flags}; }

TEST(YSort, EnvelopePointsAtTheSamePositionOrderedByLeadFlags)
{
    struct Case { uint8_t firstFlags; uint8_t secondFlags; bool swapped; };
    // Positions tie in these cases, so the flags decide. The pair swaps where the first has flags
    // 0 and the second has both low bits set: 0x83 acts like 3, while 1 or 2 alone changes
    // nothing.
    const Case cases[] = {
        {0, 0, false}, {0, 3, true}, {3, 0, false}, {3, 3, false},
        {0, 1, false}, {0, 2, false}, {0, 0x83, true}, {1, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.firstFlags) << " " << int(c.secondFlags));
        YObjectArray<PointRecord, 8> points;
        PointRecord* first = points.Add(new PointRecord(Point(0.5, c.firstFlags)));
        // 5e-11 is half the tolerance of 1e-10, so the positions count as equal. The second is the
        // larger, so a plain comparison by x would never swap them.
        PointRecord* second = points.Add(new PointRecord(Point(0.5 + 5e-11, c.secondFlags)));
        SortEnvelopePoints(points);
        EXPECT_EQ(points[0], c.swapped ? second : first);
        EXPECT_EQ(points[1], c.swapped ? first : second);
    }
}

TEST(YSort, EnvelopePointsSortByPositionBeyondTheTolerance)
{
    // Records as the envelope evaluator keeps them: the order is by x, the flags only matter for
    // positions within 1e-10.
    YAlignedSmallVector<PointRecord, 8> segments;
    const double positions[] = {1.0, 0.25, 0.5 + 2e-10, 0.5, 0.0, 0.75};
    // Flags 3 go to the record at exactly 0.5 and 0 to the others; the exact comparison works
    // because the same literal is used.
    for (double x : positions)
        segments.Add(Point(x, 3 * (x == 0.5)));
    // Shares its x with an earlier record that has flags 0. It is added last but must come out
    // ahead of that one, which is why expectedFlags has 3 before 0 at indexes 3 and 4.
    segments.Add(Point(0.5 + 2e-10, 3));
    SortEnvelopePoints(segments);
    const double expectedX[] = {0.0, 0.25, 0.5, 0.5 + 2e-10, 0.5 + 2e-10, 0.75, 1.0};
    const uint8_t expectedFlags[] = {0, 0, 3, 3, 0, 0, 0};
    ASSERT_EQ(segments.Count(), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(segments[i].x, expectedX[i]) << i;
        EXPECT_EQ(segments[i].flags, expectedFlags[i]) << i;
    }
    // The flags are chosen against the positions here: 3 would win a tie, but 0.2 and 0.3 are far
    // apart, so position alone decides.
    EXPECT_LT(CompareEnvelopeOrder(0.2, 0, 0.3, 3), 0);
    EXPECT_GT(CompareEnvelopeOrder(0.3, 3, 0.2, 0), 0);
}

TEST(YSort, NamesCompareCaseAndAccentInsensitively)
{
    YArray<YString> names;
    for (const char* name : {"beta", "Alpha", "ALPHA", "alpha", "Gamma"})
        names.Add(YString(name));
    // The three spellings of alpha compare equal, so they stay in the order they were added.
    names.Sort(YCompareNames());
    const char* expected[] = {"Alpha", "ALPHA", "alpha", "beta", "Gamma"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(names[i], expected[i]) << i;

    // The keys are plain char and char16_t literals, so the comparer has to accept those next to a
    // YString.
    EXPECT_EQ(names.FindSorted("GAMMA", YCompareNames()), 4);
    EXPECT_EQ(names.FindSorted(u"B\u00C9TA", YCompareNames()), 3);
    EXPECT_EQ(names.FindSorted("delta", YCompareNames()), -1);
    // "Delta" belongs between "beta" at 3 and "Gamma" at 4, so it takes index 4 and moves "Gamma"
    // up.
    EXPECT_EQ(names.InsertSorted(YString("Delta"), YCompareNames()), 4);
}

struct Preset
{
    YString name;
    int slot;
};

TEST(YSort, RecordsByNameInValueAndOwnedLists)
{
    // The member to compare is a template argument, and the same comparer object serves arrays of
    // values and arrays of pointers.
    const YCompareByName<&Preset::name> byName;
    YArray<Preset> presets;
    // slot takes Count() before the Add: Plate 0, hall 1, Room 2, HALL 3. The checks below read
    // the original positions from it.
    for (const char* name : {"Plate", "hall", "Room", "HALL"})
        presets.Add(Preset{YString(name), presets.Count()});
    presets.Sort(byName);
    EXPECT_EQ(presets[0].slot, 1);
    EXPECT_EQ(presets[1].slot, 3) << "equal names keep their order";
    EXPECT_EQ(presets[2].slot, 0);
    EXPECT_EQ(presets[3].slot, 2);
    EXPECT_EQ(presets.FindSorted(YString("room"), byName), 3);

    YObjectArray<Preset> owned;
    for (const char* name : {"Spring", "chamber", "Cathedral"})
        owned.InsertSorted(new Preset{YString(name), owned.Count()}, byName);
    EXPECT_EQ(owned[0]->name, "Cathedral");
    EXPECT_EQ(owned[1]->name, "chamber");
    EXPECT_EQ(owned[2]->name, "Spring");
    EXPECT_EQ(owned.FindSorted("SPRING", byName), 2);
    EXPECT_EQ(owned.FindSorted("Tunnel", byName), -1);
}

// An entry of a file list: bit 0 of the flags marks a folder.
struct FileEntry
{
    uint8_t flags;
    YString name;
};

TEST(YSort, FileEntriesPutFilesBeforeFoldersEachInNaturalOrder)
{
    struct Case
    {
        std::vector<std::pair<const char16_t*, bool>> entries; // name, folder
        std::vector<const char16_t*> sorted;
    };
    const Case cases[] = {
        // Numbers compare by value where they begin a name or follow a blank ...
        {{{u"file 10", false}, {u"file 2", false}, {u"File 1", false}}, {u"File 1", u"file 2", u"file 10"}},
        // ... and inside a name, whatever their length or leading zeros.
        {{{u"file10", false}, {u"file2", false}, {u"File1", false}}, {u"File1", u"file2", u"file10"}},
        {{{u"take 007b", false}, {u"take 7a", false}, {u"mix99999999999999999999", false}, {u"mix100000000000000000000", false}},
         {u"mix99999999999999999999", u"mix100000000000000000000", u"take 7a", u"take 007b"}},
        {{{u"Zeta", true}, {u"b.wav", false}, {u"Alpha 10", true}, {u"10 a.wav", false}, {u"9 a.wav", false},
          {u"Alpha 9", true}},
         {u"9 a.wav", u"10 a.wav", u"b.wav", u"Alpha 9", u"Alpha 10", u"Zeta"}},
        // Equal names keep their order; accents and case do not count.
        {{{u"\u00C9t\u00E9 2", false}, {u"ete 2", false}, {u"ETE 1", false}}, {u"ETE 1", u"\u00C9t\u00E9 2", u"ete 2"}},
        {{{u"x", true}}, {u"x"}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        YArray<FileEntry> entries;
        // 0x80 is set on files and folders alike, so the folder bit has to be tested by itself;
        // checking the flags for non-zero would make everything a folder.
        for (const auto& [name, folder] : c.entries)
            entries.Add(FileEntry{uint8_t(folder ? kFileEntryFolder | 0x80 : 0x80), YString(name)});
        // The pointers refer to this unsorted copy, so sorting entries cannot move the records
        // under them and both sorts start from the same order.
        const YArray<FileEntry> listed = entries;
        YArray<const FileEntry*> pointers;
        for (const FileEntry& entry : listed)
            pointers.Add(&entry);
        SortFileEntries(pointers);
        SortFileEntries(entries);
        ASSERT_EQ(entries.Count(), int32_t(c.sorted.size()));
        for (int32_t i = 0; i < entries.Count(); ++i)
        {
            EXPECT_EQ(entries[i].name, YString(c.sorted[size_t(i)])) << i;
            EXPECT_EQ(pointers[i]->name, YString(c.sorted[size_t(i)])) << i;
        }
    }
}

TEST(YSort, NearDoublesKeepTheirOrderAndInsertBeforeTheirEquals)
{
    // Within 1e-10 two values keep their order even when the first is the larger.
    YArray<double> values;
    for (double v : {3.0, 1.0 + 5e-11, 1.0, 2.0, 1.0 - 2e-10})
        values.Add(v);
    // 1.0 + 5e-11 and 1.0 count as equal and keep their order, the larger one first. 1.0 - 2e-10
    // is beyond the tolerance from both and moves to the front.
    values.Sort(YCompareNearDoubles());
    const std::vector<double> sorted = {1.0 - 2e-10, 1.0 + 5e-11, 1.0, 2.0, 3.0};
    for (int32_t i = 0; i < values.Count(); ++i)
        EXPECT_EQ(values[i], sorted[size_t(i)]) << i;

    // Pointers ordered by a double key: a new key goes before the first key at or above it
    // within 1e-10, scanned up to 7 entries and searched beyond.
    struct Label
    {
        double pixel;
    };
    struct Case
    {
        int32_t count; // labels at pixels 0, 10, 20 ...
        double key;
        int32_t index;
    };
    // With 3 labels a key of 10 + 5e-11 matches the label at 10 and goes before it, index 1. With
    // 10 labels a key of 90 - 5e-11 matches the last label and is appended at 10, although it is
    // slightly smaller.
    const Case cases[] = {
        {3, 10.0, 1},          {3, 10.0 + 5e-11, 1}, {3, 10.0 + 2e-10, 2}, {3, -5.0, 0},  {3, 99.0, 3},
        {0, 1.0, 0},           {10, 40.0, 4},        {10, 40.0 - 5e-11, 4}, {10, 45.0, 5}, {10, 0.0, 0},
        {10, 90.0 + 5e-11, 10}, {10, 90.0 - 5e-11, 10}, {10, 89.0, 9}, {10, 200.0, 10},
    };
    for (const Case& c : cases)
    {
        // One slot more than count holds the added label. The vector gets its full size at once,
        // because the array stores addresses into it.
        std::vector<Label> labels(size_t(c.count) + 1);
        YArray<Label*> placed;
        for (int32_t i = 0; i < c.count; ++i)
        {
            labels[size_t(i)].pixel = 10.0 * i;
            placed.Add(&labels[size_t(i)]);
        }
        Label* added = &labels.back();
        added->pixel = c.key;
        EXPECT_EQ(placed.InsertSorted(added, YCompareByNearDouble<&Label::pixel>()), c.index)
            << c.count << " labels, key " << c.key;
        EXPECT_EQ(placed[c.index], added);
    }
}

} // namespace
} // namespace sort_test
} // namespace corvale
