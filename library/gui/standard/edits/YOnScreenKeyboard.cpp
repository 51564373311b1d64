/*
 * Lays out rows of buttons that type into an edit field by sending it key and character events.
 * The keys are built once in the constructor; afterwards the field's filter only decides which of
 * them are visible. Measuring and placing both apply that filter first and then work from the
 * visible keys, so the two agree on rows and widths. Shift is a state shared between its
 * switchable button and PressCharacter.
 */
#include "gui/standard/edits/YOnScreenKeyboard.h"

#include "gui/controls/YButton.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/standard/edits/YEdit.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr uint8_t kKeyCaption = kTextCentreVertically | kTextSingleLine;
// The rows: numbers and signs, three rows of letters, then Shift, Space and Backspace.
constexpr const char* kNumberRow = "1234567890-,.";
constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// Row 0 holds numbers and signs and rows 1 to 3 the letters, which makes this the fifth row.
// ApplyFilter tells the groups apart by these indices.
constexpr int32_t kLastRow = 4;
// A key is this much wider and higher than a line of its font.
constexpr int32_t kKeyPadding = 8;
constexpr int32_t kKeyGap = 2;

} // namespace

// The field must not be null and has to outlive the keyboard's use: ApplyFilter already reads its
// filter here, and each click other than Shift reaches it through the stored pointer. The Shift
// key is looked up by name, so it must be added before MakeSwitchable is called on it.
YOnScreenKeyboard::YOnScreenKeyboard(YControl* parent, const YString& name, YEdit* field)
    : YControl(parent, name), edit(field)
{
    for (const char* c = kNumberRow; *c != 0; ++c)
        AddKey(char16_t(*c), nullptr, 0, 1);
    for (int32_t row = 0; row < 3; ++row)
        for (const char* c = kLetterRows[row]; *c != 0; ++c)
            AddKey(char16_t(*c), nullptr, row + 1, 1);
    AddKey(0, "Shift", kLastRow, 2);
    AddKey(u' ', "Space", kLastRow, 4);
    AddKey(0, "Backspace", kLastRow, 4);
    FindKey(YString(kLiteral, "Shift"))->MakeSwitchable(YBoolReference::Shared(&shift));
    ApplyFilter();
}

YOnScreenKeyboard::~YOnScreenKeyboard()
{
    UnsubscribeAll();
}

// A null name means a character key, named after its character and captioned with the capital
// letter. Named keys use the name for both. A character of 0 marks a key that types nothing
// itself, and span is its width in key units.
void YOnScreenKeyboard::AddKey(char16_t character, const char* name, int32_t row, int32_t span)
{
    YString caption;
    YString keyName;
    if (name != nullptr)
    {
        keyName = YString(name);
        caption = keyName;
    }
    else
    {
        const char16_t own[2] = {character, 0};
        keyName = YString(own);
        const char16_t shown[2] = {character >= u'a' && character <= u'z' ? char16_t(character - 32) : character, 0};
        caption = YString(shown);
    }
    auto* button = new YButton(this, keyName, YSharedCaption(caption, kKeyCaption));
    button->Initialize();
    // The field keeps the focus: Enter still confirms the field's window.
    button->SetFlag(cf::kTabStop, false);
    button->SetFlag(cf::kSizePassSetsSize, false);
    keys.push_back(Key{button, character, row, span});
    const bool backspace = name != nullptr && keyName == YString(kLiteral, "Backspace");
    const bool isShift = name != nullptr && keyName == YString(kLiteral, "Shift");
    // The handler captures plain values and not a reference to the Key, because later push_back
    // calls may move the vector's elements.
    button->onClick.Subscribe(this, [this, character, backspace, isShift](const YButtonValuePayload&) {
        // The switchable button already carries the shift state, so a click on it sends nothing to
        // the field.
        if (isShift)
            return;
        if (backspace)
        {
            // Backspace has no character to type, so it travels as a key press and the field
            // applies its own editing rules, including those for a selection or a read-only state.
            YControlEvent event;
            event.target = edit;
            event.kind = YControlEvent::kKeyDown;
            event.key = virtual_keys::kBackspace;
            edit->HandleEvent(event);
        }
        else
            PressCharacter(character);
        // In the field's own window the field keeps the focus (a popup keyboard leaves it be).
        if (edit->GetWindow() == GetWindow())
            edit->SetFocus();
    });
}

YButton* YOnScreenKeyboard::FindKey(char16_t character) const noexcept
{
    // Keys are stored unshifted, so a search for 'a' finds the letter key and one for 'A' finds
    // nothing. Zero is excluded because Shift and Backspace both carry it.
    for (const Key& key : keys)
        if (key.character == character && character != 0)
            return key.button;
    return nullptr;
}

YButton* YOnScreenKeyboard::FindKey(const YString& keyName) const noexcept
{
    for (const Key& key : keys)
        if (key.button->GetName() == keyName)
            return key.button;
    return nullptr;
}

// Visibility needs both the key group and the single character to be accepted. Space counts with
// the letters, Shift appears only where a capital 'A' would be accepted, and Backspace stays
// visible under every filter.
void YOnScreenKeyboard::ApplyFilter()
{
    const YCharacterFilter& filter = edit->GetFilter();
    const uint8_t groups = filter.GetKeyGroups();
    const bool letters = (groups & kLetterGroups) != 0;
    const bool numbers = (groups & kNumberGroups) != 0;
    for (const Key& key : keys)
    {
        bool shown = false;
        if (key.row == 0)
            shown = numbers && filter.Accept(key.character);
        else if (key.row < kLastRow)
            shown = letters && filter.Accept(key.character);
        else if (key.character != 0)
            shown = letters && filter.Accept(key.character);
        else if (key.button->GetName() == YString(kLiteral, "Shift"))
            shown = letters && filter.Accept(u'A');
        else
            shown = true;
        // Only real changes reach SetVisible, since this runs on every measuring and placing pass.
        if (key.button->IsVisible() != shown)
            key.button->SetVisible(shown);
    }
}

void YOnScreenKeyboard::PressCharacter(char16_t character)
{
    // Lower-case ASCII letters lie 32 above their capitals. Digits, signs and the space pass
    // unchanged, and shift is not reset here, so it holds for the following letters too.
    if (shift && character >= u'a' && character <= u'z')
        character = char16_t(character - 32);
    // Sent as a character event, so the field's filter still has its say on the shifted character,
    // which ApplyFilter did not test for each letter.
    YControlEvent event;
    event.target = edit;
    event.kind = YControlEvent::kCharacter;
    event.character = uint16_t(character);
    edit->HandleEvent(event);
}

int32_t YOnScreenKeyboard::GetKeySide()
{
    YFont* font = GetFont();
    // Without a font face a line height of 12 is assumed, giving a key side of 20.
    const int32_t line = font != nullptr && font->GetFace() != nullptr ? font->GetFace()->lineHeight : 12;
    return std::max(line, 1) + kKeyPadding;
}

// Each row index appears once, in ascending order. The list may have gaps: if only numbers are
// accepted, it is 0 and 4.
std::vector<int32_t> YOnScreenKeyboard::VisibleRows() const
{
    std::vector<int32_t> rows;
    for (const Key& key : keys)
        if (key.button->IsVisible() && std::find(rows.begin(), rows.end(), key.row) == rows.end())
            rows.push_back(key.row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void YOnScreenKeyboard::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // Visibility has to be current before counting, or the size would follow an earlier filter.
    ApplyFilter();
    const int32_t side = GetKeySide();
    int32_t widest = 0;
    for (const int32_t row : VisibleRows())
    {
        int32_t units = 0;
        for (const Key& key : keys)
            if (key.row == row && key.button->IsVisible())
                units += key.span;
        widest = std::max(widest, units);
    }
    const int32_t rows = int32_t(VisibleRows().size());
    // The last key and row have no gap after them, hence the subtraction. With all keys visible
    // and a side of 20, the number row is widest at 13 units: 13 * 22 - 2 = 284 wide, and five
    // rows give 5 * 22 - 2 = 108 high.
    width = widest > 0 ? widest * (side + kKeyGap) - kKeyGap : 0;
    height = rows > 0 ? rows * (side + kKeyGap) - kKeyGap : 0;
}

void YOnScreenKeyboard::UpdatePlacement()
{
    YControl::UpdatePlacement();
    ApplyFilter();
    const int32_t side = GetKeySide();
    const std::vector<int32_t> rows = VisibleRows();
    int32_t units = 0;
    for (const int32_t row : rows)
    {
        int32_t rowUnits = 0;
        for (const Key& key : keys)
            if (key.row == row && key.button->IsVisible())
                rowUnits += key.span;
        units = std::max(units, rowUnits);
    }
    // With no visible key there is nothing to place, and the division by units below would be by
    // zero.
    if (units == 0)
        return;
    // The keys share the client width; rows are centred.
    const int32_t clientWidth = clientRect.right - clientRect.left + 1;
    // One gap is added because the last key needs none: a width of 284 with 13 units gives 286 /
    // 13 = 22. The minimum of 1 keeps the step positive in a very narrow client area.
    const int32_t unit = std::max((clientWidth + kKeyGap) / units, 1);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        int32_t rowUnits = 0;
        for (const Key& key : keys)
            if (key.row == rows[r] && key.button->IsVisible())
                rowUnits += key.span;
        // A row of 7 units in that width starts at (284 - 154 + 2) / 2 = 66 from the left edge.
        int32_t x = clientRect.left + (clientWidth - rowUnits * unit + kKeyGap) / 2;
        // Uses the position among the visible rows, not the row's own index, so hidden rows leave
        // no empty band.
        const int32_t y = clientRect.top + int32_t(r) * (side + kKeyGap);
        for (const Key& key : keys)
        {
            if (key.row != rows[r] || !key.button->IsVisible())
                continue;
            // Right and bottom edges are inclusive, hence the - 1. A one-unit key at step 22
            // covers x to x + 19, followed by the two-pixel gap.
            key.button->PlaceInRect(YRect{x, y, x + key.span * unit - kKeyGap - 1, y + side - 1});
            x += key.span * unit;
        }
    }
}

} // namespace corvale
