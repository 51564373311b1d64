/*
 * Checks the tables that turn stored words into row numbers, and the two readers built on them.
 * Find looks a word up in one table, FindStoredRow does the same but takes an unknown word as row
 * 0, and ReadOlderEditorMode first handles the older XY-pad words. The row number is the value the
 * program works with, so the tests pin the order of the rows as well as their words.
 */
#include "plugin/multiparameters/YMultiParameterStoredNames.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

TEST(YMultiParameterStoredNamesTest, EveryRowFindsItselfInAnyCase)
{
    // Looking up every row's own word also shows that no table holds a word twice, since a lookup
    // gives one row and the other would fail.
    const YNameIndexBase* tables[] = {&kMultiParameterModeIndex, &kMultiParameterValueModeIndex,
                                      &kMultiParameterEditorModeIndex, &kMultiParameterPanelTypeIndex};
    for (const YNameIndexBase* table : tables)
    {
        for (int32_t row = 0; row < table->GetCount(); ++row)
        {
            YString word(table->GetName(row));
            SCOPED_TRACE(table->GetName(row));
            EXPECT_EQ(table->Find(word), row);
            word.MakeLower();
            EXPECT_EQ(FindStoredRow(*table, word), row);
        }
    }
}

TEST(YMultiParameterStoredNamesTest, TablesHoldTheirRowsInOrder)
{
    struct Case
    {
        const YNameIndexBase& table;
        const char* word;
        int32_t row;
    };
    // Sample rows far down each table: a row put in or taken out above them would shift these
    // numbers, and stored words would then read as other modes. The counts below catch a row added
    // at the end.
    const Case cases[] = {
        {kMultiParameterModeIndex, "Meter", 4},
        {kMultiParameterModeIndex, "banks", 3},
        {kMultiParameterValueModeIndex, "Expression", 9},
        {kMultiParameterValueModeIndex, "By bank number", 7},
        {kMultiParameterEditorModeIndex, "XY-pad 3", 20},
        {kMultiParameterEditorModeIndex, "Spacer", 22},
        {kMultiParameterEditorModeIndex, "Order big", 32},
        {kMultiParameterPanelTypeIndex, "Edit no title", 15},
        {kMultiParameterPanelTypeIndex, "None", 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.table.Find(YString(c.word)), c.row);
    }
    EXPECT_EQ(kMultiParameterModeIndex.GetCount(), 5);
    EXPECT_EQ(kMultiParameterValueModeIndex.GetCount(), 10);
    EXPECT_EQ(kMultiParameterEditorModeIndex.GetCount(), 33);
    EXPECT_EQ(kMultiParameterPanelTypeIndex.GetCount(), 19);
}

TEST(YMultiParameterStoredNamesTest, EmptyAndUnknownWordsReadAsRowZero)
{
    // Near misses: a word cut short, one with a letter or a blank too many, and a number the table
    // does not have. None may match in part.
    const char* words[] = {"", "Bank", "Normalx", "Meter ", "XY-pad 5"};
    for (const char* word : words)
    {
        SCOPED_TRACE(word);
        EXPECT_EQ(FindStoredRow(kMultiParameterModeIndex, YString(word)), 0);
        EXPECT_EQ(FindStoredRow(kMultiParameterEditorModeIndex, YString(word)), 0);
    }
}

TEST(YMultiParameterStoredNamesTest, OlderEditorModeWords)
{
    struct Case
    {
        const char* word;
        int32_t mode;
    };
    // A word that starts with upper-case "XY" gives XYPad3 if it agrees with "XY-pad big", in any
    // case, as far as the shorter of the two goes, and XYPad1 if not. So "XY" gives XYPad3 and
    // "XYZ" gives XYPad1. Other words go through the table.
    const Case cases[] = {
        {"", kEditorModeNormal},
        {"XY-pad big", kEditorModeXYPad3},
        {"XY-PAD BIG", kEditorModeXYPad3},
        {"XY", kEditorModeXYPad3},
        {"XY-pad", kEditorModeXYPad3},
        // Only the first ten characters are compared.
        {"XY-pad bigger", kEditorModeXYPad3},
        {"XY-pad 2", kEditorModeXYPad1},
        {"XYZ", kEditorModeXYPad1},
        // Lower-case "xy" is an ordinary word, and matches no row.
        {"xy-pad big", kEditorModeNormal},
        {"xy-pad 3", kEditorModeXYPad3},
        {"Spacer", kEditorModeSpacer},
        {"check-boxes", kEditorModeCheckBoxes},
        {"Knob", kEditorModeNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ReadOlderEditorMode(YString(c.word)), c.mode);
    }
}

} // namespace
} // namespace corvale
