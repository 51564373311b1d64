/*
 * Ties the words a document holds for a multiparameter's settings to the row numbers the program
 * works with. Each word array is wrapped in an index object that the storing code uses in both
 * directions. FindStoredRow does the tolerant lookup, and ReadOlderEditorMode puts a rule for XY
 * pads in front of it.
 */
#include "plugin/multiparameters/YMultiParameterStoredNames.h"

#include <algorithm>

namespace corvale
{

namespace
{

const char* const kModeNames[] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};

// GetValueText and ParseValueText switch on these positions as bare numbers, such as 5 for "By
// bank name interpolated" and 9 for "Expression", so a row inserted in the middle would change how
// values are shown and parsed.
const char* const kValueModeNames[] = {"Percents",
                                       "Percents (-100% to 100%)",
                                       "By first parameter",
                                       "By bank name",
                                       "By bank names with percents",
                                       "By bank name interpolated",
                                       "By bank name interpolated log",
                                       "By bank number",
                                       "By bank number and name",
                                       "Expression"};

// The enumerators in the header repeat positions from this list, and IsContinuous tests the run
// from "Check-boxes" (9) to "Selector (big)" (15), so new rows belong at the end. A reworded entry
// no longer matches documents that hold the old word, which then load as "Normal".
const char* const kEditorModeNames[] = {"Normal",
                                        "Big",
                                        "Button",
                                        "Button (label next to it)",
                                        "Button (label aligned)",
                                        "Slider",
                                        "Slider (label next to it)",
                                        "Slider (label aligned)",
                                        "Check-box",
                                        "Check-boxes",
                                        "Check-boxes horiz",
                                        "Check-boxes horiz below",
                                        "Switcher",
                                        "Switcher (no arrows)",
                                        "Selector",
                                        "Selector (big)",
                                        "Title button",
                                        "Title enable button",
                                        "XY-pad 1",
                                        "XY-pad 2",
                                        "XY-pad 3",
                                        "XY-pad 4",
                                        "Spacer",
                                        "Delimiter",
                                        "Meter up horizontal",
                                        "Meter down horizontal",
                                        "Meter up",
                                        "Meter down",
                                        "Bars start",
                                        "Bars start horizontal",
                                        "Bars end",
                                        "Order",
                                        "Order big"};

const char* const kPanelTypeNames[] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",   "Control 1",
                                       "Control 2", "Control 3", "Control no title", "Display 1", "Display 2",
                                       "Display 3", "Display no title", "Edit 1", "Edit 2",     "Edit 3",
                                       "Edit no title", "Color",   "Rectangle", "None"};

} // namespace

// The row count is part of each type and is repeated in the header's extern declaration, so adding
// a row means changing both. The constinit keyword guarantees that the tables are ready before any
// dynamic initialiser runs.
constinit const YNameIndex<5> kMultiParameterModeIndex(kModeNames);
constinit const YNameIndex<10> kMultiParameterValueModeIndex(kValueModeNames);
constinit const YNameIndex<33> kMultiParameterEditorModeIndex(kEditorModeNames);
constinit const YNameIndex<19> kMultiParameterPanelTypeIndex(kPanelTypeNames);

int32_t FindStoredRow(const YNameIndexBase& table, const YString& text)
{
    if (text.IsEmpty())
        return 0;
    const int32_t row = table.Find(text);
    return row >= 0 ? row : 0;
}

int32_t ReadOlderEditorMode(const YString& text)
{
    if (text.IsEmpty())
        return kEditorModeNormal;
    if (text.GetLength() >= 2 && text[0] == u'X' && text[1] == u'Y')
    {
        // Older documents named the big XY pad by any start of its word.
        const YString bigPad = YString::Literal("XY-pad big");
        // The limit is the length of "XY-pad big", and a shorter word is compared over its own
        // length: "XY-pad" matches and gives row 20, while "XY-pad small" differs at the eighth
        // character and gives row 18.
        const int32_t compared = std::min(text.GetLength(), int32_t(10));
        return text.CompareNoCase(0, bigPad.GetRef(), 0, compared) == 0 ? kEditorModeXYPad3 : kEditorModeXYPad1;
    }
    return FindStoredRow(kMultiParameterEditorModeIndex, text);
}

} // namespace corvale
