/*
 * Checks that arrays with inline room keep their elements intact while storage moves from the
 * object to the heap and back, and that assigning a 32-byte-aligned heap array sizes the target
 * from the source. Plain records are compared byte by byte; a record with a nested inline array is
 * checked through its data pointer, which has to follow the record to each new place.
 */
#include "core/containers/YSmallVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace corvale
{
namespace
{

// Stand-ins for the records the signal blocks keep two of inside their arrays.
struct FilterState64
{
    double values[8];
};
// The exact size also rules out padding, so memcmp sees value bytes only.
static_assert(sizeof(FilterState64) == 64);

struct ReaderRecord48
{
    int64_t values[6];
};
static_assert(sizeof(ReaderRecord48) == 48);

// A record holding a small array that keeps up to 8 elements inside the record.
struct ChannelRecord
{
    YSmallVector<int32_t, 8> inner;
    uint8_t padding[160];
};

// Byte i holds seed * 31 + i, so seeds 1 and 2 start at 31 and 62 and differ at every offset,
// which exposes swapped or shifted records. Record must be trivially copyable.
template <typename Record>
Record Filled(int seed)
{
    Record record;
    std::memset(&record, 0, sizeof(record));
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(record); ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + static_cast<int>(i));
    return record;
}

template <typename Record>
void CheckGrowAndShrink()
{
    YSmallVector<Record, 2> array;
    array.Add(Filled<Record>(1));
    array.Add(Filled<Record>(2));
    EXPECT_TRUE(array.IsInline());

    // One more than the inline room of 2 forces the heap; the capacity is exactly 3, not rounded
    // up.
    array.SetCapacity(3);
    EXPECT_FALSE(array.IsInline());
    EXPECT_EQ(array.Capacity(), 3);
    EXPECT_EQ(array.Count(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const Record expected = Filled<Record>(i + 1);
        EXPECT_EQ(std::memcmp(&array[i], &expected, sizeof(Record)), 0);
    }

    array.Add(Filled<Record>(3));
    // Reallocates from heap to heap with three records present, before the trim drops the third.
    array.SetCapacity(4);
    array.SetCount(2); // trims back into the object
    EXPECT_TRUE(array.IsInline());
    EXPECT_EQ(array.Capacity(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const Record expected = Filled<Record>(i + 1);
        EXPECT_EQ(std::memcmp(&array[i], &expected, sizeof(Record)), 0);
    }

    // Clearing reports capacity 0 and null data, even though the object has inline room for 2.
    array.Clear();
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(YInlineStorageArrayTest, RecordsMoveBetweenInlineRoomAndHeapUnchanged)
{
    CheckGrowAndShrink<FilterState64>();
    CheckGrowAndShrink<ReaderRecord48>();
}

TEST(YInlineStorageArrayTest, MovedRecordStillReadsItsOwnInlineInnerArray)
{
    YSmallVector<ChannelRecord, 2> channels;
    for (int c = 0; c < 2; ++c)
    {
        ChannelRecord& record = channels.Add(ChannelRecord());
        // Gives the records 3 and 4 elements (0 to 2, then 100 to 103), below the inner limit of
        // 8, so both inner arrays stay inline.
        for (int i = 0; i < 3 + c; ++i)
            record.inner.Add(100 * c + i);
    }
    channels.SetCapacity(4); // inline room to heap
    channels.Add(ChannelRecord());
    channels.SetCapacity(8); // heap to a larger heap block
    channels.SetCount(2);    // back inline
    ASSERT_TRUE(channels.IsInline());
    for (int c = 0; c < 2; ++c)
    {
        const ChannelRecord& record = channels[c];
        ASSERT_TRUE(record.inner.IsInline());
        const auto* own = reinterpret_cast<const unsigned char*>(&record);
        const auto* innerData = reinterpret_cast<const unsigned char*>(record.inner.Data());
        // A pointer left at the record's earlier location would fall outside this range, even if
        // the old memory still held the right values.
        EXPECT_TRUE(innerData >= own && innerData < own + sizeof(ChannelRecord));
        ASSERT_EQ(record.inner.Count(), 3 + c);
        for (int i = 0; i < 3 + c; ++i)
            EXPECT_EQ(record.inner[i], 100 * c + i);
    }
}

TEST(YInlineStorageArrayTest, AlignedIntegerCopySizesToPowerOfTwo)
{
    using NoteList = YArray<int32_t, 0, YHeapKind::Aligned32>;
    NoteList source;
    for (int i = 0; i < 5; ++i)
        source.Add(60 + i);
    NoteList target;
    target.Add(1);
    target = source;
    EXPECT_EQ(target.Count(), 5);
    // Five elements round up to the next power of two.
    EXPECT_EQ(target.Capacity(), 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(target.Data()) % 32, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(target[i], 60 + i);

    NoteList two;
    two.Add(7);
    two.Add(8);
    target = two;
    // Capacity follows the new source down from 8 to 2 instead of keeping the larger block.
    EXPECT_EQ(target.Capacity(), 2);

    target = NoteList();
    const NoteList empty;
    // Refills the target so that assigning the empty const array has elements to drop; the
    // temporary above already covered an rvalue source.
    target = source;
    target = empty;
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.Capacity(), 0);
    EXPECT_EQ(target.Data(), nullptr);
}

} // namespace
} // namespace corvale
