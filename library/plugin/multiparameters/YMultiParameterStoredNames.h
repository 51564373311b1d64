#pragma once

#include "core/maps/YNameIndex.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The word tables of a multiparameter's stored settings: its mode, how its value is shown, how
// the editor draws it and the panel around it. A setting is stored as the word of its row and
// read back case- and accent-insensitively; a word in no row reads as row 0. Any thread.
extern const YNameIndex<5> kMultiParameterModeIndex;
extern const YNameIndex<10> kMultiParameterValueModeIndex;
extern const YNameIndex<33> kMultiParameterEditorModeIndex;
extern const YNameIndex<19> kMultiParameterPanelTypeIndex;

// Rows of the editor-mode table that the multiparameter code acts on.
enum YMultiParameterEditorMode : int32_t
{
    kEditorModeNormal = 0,
    kEditorModeBig = 1,
    kEditorModeCheckBoxes = 9,
    kEditorModeSelectorBig = 15,
    kEditorModeXYPad1 = 18,
    kEditorModeXYPad3 = 20,
    kEditorModeSpacer = 22,
    kEditorModeOrder = 31,
    kEditorModeOrderBig = 32,
};

// Rows of the value-mode table that the multiparameter code acts on.
enum YMultiParameterValueMode : int32_t
{
    kValueModePercents = 0,
    kValueModeByBankNumber = 7,
    kValueModeExpression = 9,
};

// The row of a stored word, or row 0 for an empty text or a word in no row.
int32_t FindStoredRow(const YNameIndexBase& table, const YString& text);

// The editor mode of the older "GUIEditorMode" word: empty gives "Normal"; a word that begins
// with the capitals "XY" gives "XY-pad 3" when its first ten characters (or all of a shorter word)
// match the start of "XY-pad big" without regard to case, else "XY-pad 1"; any other word is
// looked up in the editor-mode table.
int32_t ReadOlderEditorMode(const YString& text);

} // namespace corvale
