/*
 * Counts heap allocations to pin down which string operations need a block: a 60-unit text takes
 * one, while texts of up to 59 units, literal views and small edits take none. The first test
 * proves that the checker notices string blocks, without which the zero in the second would mean
 * nothing. Both build their standard string inputs before the checker, so that those allocations
 * stay out of the count.
 */
#include "core/maps/YHashedName.h"
#include "core/strings/YString.h"

#include "support/YRealtimeChecker.h"

#include <string>

using namespace corvale;

TEST(YStringAllocationTest, CounterSeesStringBlocks)
{
    // The checker counts: a 60-unit text needs a block.
    const std::string sixty(60, 'x');
    test::YRealtimeChecker checker;
    const YString text(sixty.c_str());
    EXPECT_EQ(checker.GetAllocationCount(), 1);
}

TEST(YStringAllocationTest, ShortTextsAndViewsNeverAllocate)
{
    const std::string fiftyNine(59, 'x');
    const std::u16string fiftyNineUnits(59, u'y');
    // Static, because a view refers to these characters instead of copying them.
    static const char longLiteral[] =
        "a constant text well beyond the fifty-nine units that fit inline into the string object";

    test::YRealtimeChecker checker;
    {
        // Construction.
        YString empty;
        YString bytes(fiftyNine.c_str());
        YString units(fiftyNineUnits);
        YString view = YString::Literal(longLiteral);
        YString tagged(kLiteral, longLiteral);
        YShortString shortText(u"twenty-three units long");
        YTinyString tinyText("abc");

        // Copies.
        YString bytesCopy(bytes);
        YString unitsCopy(units);
        YString viewCopy(view);
        YShortString shortCopy(shortText);
        YShortString shortView(view);
        YTinyString tinyCopy(tinyText);
        YString fromShort(shortText);

        // Assignments.
        empty = bytes;
        bytesCopy = units;
        unitsCopy = view;
        viewCopy = tagged;
        shortCopy = shortView;
        tinyCopy = YTinyString("xyz");
        empty.AssignAnsi(fiftyNine.c_str());
        empty.AssignWide(fiftyNineUnits.c_str());
        empty.AssignLiteral(longLiteral);
        // units may be left empty by the move, so nothing below reads it again.
        bytes = std::move(units);

        // Edits within the inline room.
        YString edited(u"abc");
        edited.Append(u"def");
        edited.Replace(1, 1, "XY");
        edited.Delete(0, 2);
        const YString part = view.Mid(2, 40);

        // Number texts and hashed names by constant names.
        const YString number = YString::FromInteger(-123456789, 10, 20, u' ');
        const YString decimal = YString::FromDouble(3.14159, 4);
        const YHashedName key("name");
        const YHashedName precomputed(0x1E720953, "value");
        EXPECT_EQ(key.Compare(precomputed) != 0, true);
    }
    // Read after the inner block has closed, so the destructors of the strings have run under the
    // checker too.
    EXPECT_EQ(checker.GetAllocationCount(), 0);
}
