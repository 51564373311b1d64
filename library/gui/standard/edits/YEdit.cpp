/*
 * Holds a text with a caret and a selection anchor, edits it by keyboard, mouse and clipboard, and
 * draws it on one or several lines. The line index lineStarts is derived from the text and is read
 * by scrolling, hit testing and painting, so a text change must rebuild it before those run. User
 * edits go through ReplaceSelection, which refuses a read-only field, while SetText replaces the
 * whole text for the program. Both end in TextChanged, which rebuilds the lines, scrolls, repaints
 * and notifies. Hit testing and painting share the same text rectangle and scroll, so a click
 * finds the character drawn under it.
 */
#include "gui/standard/edits/YEdit.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YClipboard.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/look/YLook.h"
#include "gui/look/YLookIds.h"
#include "gui/standard/YAlternateColors.h"
#include "gui/standard/edits/YOnScreenKeyboard.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Masking with these bits drops whatever else the modifiers byte carries, so that a test such as
// held == 0 really means that no modifier key is down.
constexpr uint8_t kModifierKeys =
    YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;
// The caret line's width at scale 1.
constexpr int32_t kCaretWidth = 1;

// Null when the element lacks the attribute, so the caller can leave the present setting alone.
const YVariant* FindEditAttribute(const YXMLNode& element, const char* name) noexcept
{
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

} // namespace

// The initial text goes straight into the member, not through SetText: nothing is notified and the
// field does not count as modified.
YEdit::YEdit(YControl* parent, const YString& name, const YString& initialText, bool keyboardButton)
    : YControl(parent, name), text(initialText)
{
    controlType = kControlTypeEdit;
    SetFlag(cf::kTabStop, true);
    // Must come before any use of the caret's line: the line lookups need at least one entry in
    // lineStarts.
    RebuildLines();
    caret = anchor = text.GetLength();
    if (keyboardButton)
    {
        YSharedCaption icon;
        icon.Edit().SetIcon(YStandardNames::FindIcon(YString(kLiteral, "keyboard")));
        keyboard = new YButton(this, YString(kLiteral, "Key"), icon);
        keyboard->ShowBackground(false);
        keyboard->SetFlag(cf::kTabStop, false);
        // Placed by the field itself, at its right end; the field's own size holds its room. The
        // minimal size covers no place of it: the button stands at the field's last width, and
        // each layout would widen the field (and its window) to that width and more.
        keyboard->SetFlag(cf::kSizePassSetsSize, false);
        SetFlag(cf::kMinimalCoversFreeChildren, false);
        // The focus goes to the field first, since the click was on the button and the keyboard is
        // opened to edit this field.
        keyboard->onClick.Subscribe(this, [this](const YButtonValuePayload&) {
            SetFocus();
            OpenKeyboard();
        });
    }
}

YEdit::~YEdit() = default;

// Null removes the filter. The text already in the field is not checked again; the filter applies
// to typed characters and pasted text.
void YEdit::SetFilter(const YCharacterFilter* newFilter)
{
    filter = newFilter;
}

const YCharacterFilter& YEdit::GetFilter() const noexcept
{
    return filter != nullptr ? *filter : kAnyCharacterFilter;
}

YOnScreenKeyboard* YEdit::CreateKeyboard(YEdit* edit, YControl* parent)
{
    return new YOnScreenKeyboard(parent, YString(kLiteral, "Keyboard"), edit);
}

// Returns 0 without opening anything when the field is read-only, otherwise the popup's result.
// The popup is a local object, so it is gone when this method returns.
int32_t YEdit::OpenKeyboard()
{
    if (readOnly)
        return 0;
    YPopupWindow popup(this, YString(kLiteral, "KeyboardPopup"));
    YControl::SetClientControl(&popup, CreateKeyboard(this, &popup));
    return popup.PlaceAtCursor();
}

// Entry 0 is always present, so even an empty text has one line. "ab\ncd" gives the starts 0 and
// 3; a text that ends in a line feed gets an empty last line. A carriage return does not split a
// line.
void YEdit::RebuildLines()
{
    lineStarts.assign(1, 0);
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        if (text[i] == u'\n')
            lineStarts.push_back(i + 1);
    }
}

int32_t YEdit::GetLineOf(int32_t position) const noexcept
{
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), position);
    return int32_t(after - lineStarts.begin()) - 1;
}

int32_t YEdit::GetLineEnd(int32_t line) const noexcept
{
    if (line + 1 < GetLineCount())
        return lineStarts[size_t(line + 1)] - 1;
    return text.GetLength();
}

// The caret must already lie within the new text. The lines are rebuilt first because scrolling
// indexes them by the caret's line. Subscribers run before this returns and so see the text, caret
// and scroll in their final state.
void YEdit::TextChanged()
{
    RebuildLines();
    ScrollToCaret();
    Invalidate();
    onTextChanged.ExecuteImmediately(YEditTextPayload{nullptr, this});
}

void YEdit::SetText(const YString& newText)
{
    // A text that differs only in letter case or accents is the same text.
    if (text.GetLength() == newText.GetLength() && text.CompareNoCase(0, newText, 0, text.GetLength()) == 0)
        return;
    text = newText;
    modified = true;
    // The caret keeps its place (within the new text); the selection is dropped.
    caret = std::clamp(caret, 0, text.GetLength());
    anchor = caret;
    // The view goes back to the top left; the scroll to the caret in TextChanged then moves it
    // only as far as needed to show the caret.
    firstVisibleLine = 0;
    scrollX = 0;
    TextChanged();
}

// Hiding the key button also widens the text rectangle, which leaves room for the button only
// while it is visible. SetText still works on a read-only field.
void YEdit::SetReadOnly(bool on)
{
    readOnly = on;
    if (keyboard != nullptr)
        keyboard->SetVisible(!on);
    Invalidate();
}

void YEdit::SetMultiline(bool on)
{
    if (multiline == on)
        return;
    multiline = on;
    Relayout();
}

void YEdit::SetVisibleLineCount(int32_t count)
{
    count = std::max(count, 1);
    if (visibleLineCount == count)
        return;
    visibleLineCount = count;
    Relayout();
}

// The clamp lets callers pass a position one step beyond either end, as the arrow keys do. When
// the selection is extended the anchor stays, and the selection is what lies between it and the
// caret.
void YEdit::SetCaret(int32_t position, bool extendSelection)
{
    caret = std::clamp(position, 0, text.GetLength());
    if (!extendSelection)
        anchor = caret;
    ScrollToCaret();
    Invalidate();
}

void YEdit::SetShowCharacter(char16_t character)
{
    showCharacter = character;
    Invalidate();
}

// With a show character set, each character is replaced by exactly one other, so positions in the
// shown text equal positions in the real one. Measuring, hit testing and painting must all use
// this text, or the caret would stand beside the wrong character.
YString YEdit::GetShownText(int32_t start, int32_t count) const
{
    const YString part = text.Mid(start, count);
    if (showCharacter == 0)
        return part;
    std::u16string shown(size_t(part.GetLength()), showCharacter);
    return YString(shown.c_str());
}

// Leaves the scroll as it is, although the caret moves to the end of the text.
void YEdit::SelectAll()
{
    anchor = 0;
    caret = text.GetLength();
    Invalidate();
}

YString YEdit::GetSelectedText() const
{
    return text.Mid(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

// The common path of typing, pasting, cutting, deleting and Enter. With "abcdef", the selection 1
// to 3 and "XY\n" inserted in a single-line field, the line feed is dropped, the text becomes
// "aXYdef" and the caret stands at 3.
void YEdit::ReplaceSelection(const YString& inserted)
{
    if (readOnly)
        return;
    YString piece = inserted;
    // Line breaks are removed before the length is taken, so the caret lands behind what was
    // really inserted.
    if (!multiline)
    {
        piece.ReplaceAll(u'\r', YString().GetRef());
        piece.ReplaceAll(u'\n', YString().GetRef());
    }
    const int32_t start = GetSelectionStart();
    const int32_t count = GetSelectionEnd() - start;
    // Nothing to remove and nothing to insert: subscribers are not told of a change.
    if (count == 0 && piece.IsEmpty())
        return;
    text.Replace(start, count, piece.GetRef());
    caret = anchor = start + piece.GetLength();
    TextChanged();
}

// Without a selection the whole text is copied. False means that there was nothing to copy or that
// the clipboard call threw.
bool YEdit::CopyToClipboard()
{
    const YString copied = GetSelectionEnd() > GetSelectionStart() ? GetSelectedText() : text;
    if (copied.IsEmpty())
        return false;
    try
    {
        CopyTextToClipboard(copied);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

bool YEdit::CutToClipboard()
{
    // The copy is tested last, so text is removed only once it is on the clipboard. The test for
    // an empty selection comes before it because CopyToClipboard would otherwise take the whole
    // text.
    if (readOnly || GetSelectionEnd() == GetSelectionStart() || !CopyToClipboard())
        return false;
    ReplaceSelection(YString());
    return true;
}

bool YEdit::PasteFromClipboard()
{
    if (readOnly)
        return false;
    YString pasted;
    try
    {
        pasted = GetClipboardText();
    }
    catch (const YException&)
    {
        return false;
    }
    if (filter != nullptr)
        pasted.Filter(*filter);
    // When the clipboard is empty or the filter leaves nothing, the selection stays instead of
    // being replaced by nothing.
    if (pasted.IsEmpty())
        return false;
    ReplaceSelection(pasted);
    return true;
}

// Null when the control has no look; the callers then measure and draw nothing.
YFont* YEdit::GetTextFont()
{
    YLook* look = GetLook();
    return look != nullptr ? look->GetFont(fontIndex, this, GetControlState()) : nullptr;
}

// Never below 1, because PositionAt divides by it.
int32_t YEdit::GetLineHeight()
{
    YFont* font = GetTextFont();
    if (font == nullptr || font->GetFace() == nullptr)
        return 1;
    return std::max(font->GetFace()->lineHeight + font->extraLineSpacing, 1);
}

// Rectangles include their right and bottom edges: with the button at x 84 the text ends at 83.
// The button's place is read here, so it must be placed before this result is used.
YRect YEdit::GetTextRect() const
{
    YRect rect = clientRect;
    if (keyboard != nullptr && keyboard->IsVisible())
        rect.right = std::min(rect.right, keyboard->position.x - 1);
    return rect;
}

// Only the button's room counts as width, a square of one line height; the text itself asks for
// none. Three visible lines of height 16 give a height of 48 and a width of 16, or 0 without a
// visible button.
void YEdit::ComputeOwnSize(int32_t& width, int32_t& height)
{
    const int32_t lineHeight = GetLineHeight();
    height = visibleLineCount * lineHeight;
    width = keyboard != nullptr && keyboard->IsVisible() ? lineHeight : 0;
}

void YEdit::UpdatePlacement()
{
    // The base class goes first, as the button is placed from the client rectangle.
    YControl::UpdatePlacement();
    if (keyboard != nullptr)
    {
        // A square as high as one line at the right end of the client rectangle, at the top.
        const int32_t side = std::min(GetLineHeight(), std::max(clientRect.bottom - clientRect.top + 1, 0));
        keyboard->PlaceInRect(
            YRect{clientRect.right - side + 1, clientRect.top, clientRect.right, clientRect.top + side - 1});
    }
    // A field that changed width keeps its caret in view and, grown, shows as much of the line as
    // now fits: the scroll was set for the old width (the text rectangle ends at the key button).
    ScrollToCaret();
}

void YEdit::ScrollToCaret()
{
    YFont* font = GetTextFont();
    const int32_t line = GetLineOf(caret);
    const int32_t visible = multiline ? visibleLineCount : 1;
    if (line < firstVisibleLine)
        firstVisibleLine = line;
    else if (line >= firstVisibleLine + visible)
        firstVisibleLine = line - visible + 1;
    firstVisibleLine = std::clamp(firstVisibleLine, 0, std::max(GetLineCount() - 1, 0));
    // Without a font widths cannot be measured, so only the line scroll is brought up to date.
    if (font == nullptr)
        return;
    const YRect area = GetTextRect();
    // The caret's own width is kept free, so that a caret behind the last character still fits. In
    // an area from 0 to 99 the width is 99, and a caret at pixel 150 scrolls the line by 51.
    const int32_t width = std::max(area.right - area.left + 1 - kCaretWidth, 1);
    const int32_t x =
        font->GetTextWidth(GetShownText(lineStarts[size_t(line)], caret - lineStarts[size_t(line)]));
    if (x < scrollX)
        scrollX = x;
    else if (x - scrollX > width)
        scrollX = x - width;
    // A line that became shorter (a long text replaced by a short one) is shown from as far left
    // as the caret allows: no scroll that leaves room after the line's end.
    const int32_t start = lineStarts[size_t(line)];
    const int32_t lineWidth = font->GetTextWidth(GetShownText(start, GetLineEnd(line) - start));
    // If the line now measures 120 pixels and 99 fit, a scroll of 51 is cut to 21; a line that
    // fits whole is not scrolled at all.
    scrollX = std::clamp(scrollX, 0, std::max(lineWidth - width, 0));
}

int32_t YEdit::PositionAt(YPoint point)
{
    const YRect area = GetTextRect();
    const int32_t lineHeight = GetLineHeight();
    const int32_t row = point.y < area.top ? 0 : (point.y - area.top) / lineHeight;
    const int32_t line = std::clamp(firstVisibleLine + row, 0, GetLineCount() - 1);
    const int32_t start = lineStarts[size_t(line)];
    const int32_t end = GetLineEnd(line);
    YFont* font = GetTextFont();
    if (font == nullptr)
        return end;
    int32_t left = 0;
    const int32_t index =
        font->GetCharIndexAtX(GetShownText(start, end - start), point.x - area.left + scrollX, left);
    return start + index;
}

// Answers for key releases what HandleKeyDown does for presses, so a key added there needs its
// place here too.
bool YEdit::IsEditKey(const YControlEvent& event) const noexcept
{
    const uint8_t held = uint8_t(event.modifiers & kModifierKeys);
    if ((held & YControlEvent::kControlKey) != 0 && (held & YControlEvent::kAltKey) == 0 &&
        (event.key == virtual_keys::kA || event.key == virtual_keys::kC || event.key == virtual_keys::kX ||
         event.key == virtual_keys::kV))
        return true;
    switch (event.key)
    {
    case virtual_keys::kLeft:
    case virtual_keys::kRight:
    case virtual_keys::kHome:
    case virtual_keys::kEnd:
    case virtual_keys::kBackspace:
    case virtual_keys::kDelete:
        return true;
    case virtual_keys::kUp:
    case virtual_keys::kDown:
        return multiline;
    case virtual_keys::kEnter:
        return multiline && held == 0;
    default:
        return false;
    }
}

// Returns 1 when the key is used up and 0 when the base class should get it. A key that has no
// effect, such as Up on the first line or Delete in a read-only field, is still used up.
int32_t YEdit::HandleKeyDown(const YControlEvent& event)
{
    const uint8_t held = uint8_t(event.modifiers & kModifierKeys);
    const bool ctrl = (held & YControlEvent::kControlKey) != 0;
    const bool shift = (held & YControlEvent::kShiftKey) != 0;
    // Shift may be held as well, but not Alt: Ctrl with Alt is how Windows reports AltGr, which
    // types characters. Other keys held with Ctrl go on to the second switch, where Home and End
    // look at it.
    if (ctrl && (held & ~(YControlEvent::kControlKey | YControlEvent::kShiftKey)) == 0)
    {
        switch (event.key)
        {
        case virtual_keys::kA:
            SelectAll();
            return 1;
        case virtual_keys::kC:
            CopyToClipboard();
            return 1;
        case virtual_keys::kX:
            CutToClipboard();
            return 1;
        case virtual_keys::kV:
            PasteFromClipboard();
            return 1;
        default:
            break;
        }
    }
    const int32_t line = GetLineOf(caret);
    switch (event.key)
    {
    case virtual_keys::kLeft:
        // Without Shift, an existing selection collapses to its edge instead of moving the caret
        // by one: from the selection 2 to 5, Left goes to 2 and Right to 5.
        SetCaret(!shift && GetSelectionEnd() > GetSelectionStart() ? GetSelectionStart() : caret - 1, shift);
        return 1;
    case virtual_keys::kRight:
        SetCaret(!shift && GetSelectionEnd() > GetSelectionStart() ? GetSelectionEnd() : caret + 1, shift);
        return 1;
    case virtual_keys::kHome:
        SetCaret(ctrl ? 0 : lineStarts[size_t(line)], shift);
        return 1;
    case virtual_keys::kEnd:
        SetCaret(ctrl ? text.GetLength() : GetLineEnd(line), shift);
        return 1;
    case virtual_keys::kUp:
    case virtual_keys::kDown:
    {
        if (!multiline)
            return 0;
        const int32_t target = event.key == virtual_keys::kUp ? line - 1 : line + 1;
        if (target < 0 || target >= GetLineCount())
            return 1;
        // The column is counted in characters, not pixels, and is not remembered: from column 8
        // onto a line of 3 characters the caret goes to that line's end, and the next step starts
        // from column 3.
        const int32_t column = caret - lineStarts[size_t(line)];
        SetCaret(std::min(lineStarts[size_t(target)] + column, GetLineEnd(target)), shift);
        return 1;
    }
    case virtual_keys::kBackspace:
    case virtual_keys::kDelete:
        // Tested before the anchor moves, since ReplaceSelection would refuse the edit and leave a
        // one-character selection behind.
        if (readOnly)
            return 1;
        if (GetSelectionEnd() == GetSelectionStart())
        {
            const int32_t other = event.key == virtual_keys::kBackspace ? caret - 1 : caret + 1;
            if (other < 0 || other > text.GetLength())
                return 1;
            // Selects the neighbouring character so that ReplaceSelection removes it. With the
            // caret at 3, Backspace removes the character at 2 and leaves the caret there; Delete
            // removes the one at 3 and the caret stays.
            anchor = other;
        }
        ReplaceSelection(YString());
        return 1;
    case virtual_keys::kEnter:
        // A single-line field posts its Enter event; without subscribers it leaves Enter to the
        // window's default button.
        if (!multiline && held == 0 && !readOnly && onEnter.HasSubscribers())
        {
            // Posted to the queue rather than run here, so subscribers run after this key has been
            // dealt with.
            onEnter.ExecuteLater(&GetGlobalEventQueue(), YEditTextPayload{nullptr, this});
            return 1;
        }
        if (!multiline || held != 0)
            return 0;
        if (!readOnly)
            ReplaceSelection(YString(kLiteral, "\n"));
        return 1;
    default:
        return 0;
    }
}

int32_t YEdit::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kKeyDown:
        if (const int32_t handled = HandleKeyDown(event))
            return handled;
        return YControl::HandleEvent(event);
    case YControlEvent::kKeyUp:
        // The releases of the keys the field takes stay with it.
        return IsEditKey(event) ? 1 : YControl::HandleEvent(event);
    case YControlEvent::kCharacter:
        // Control characters are refused, as Enter and Backspace do their work on key down. Ctrl
        // alone is refused too, but Ctrl with Alt passes, because AltGr characters arrive with
        // both.
        if (event.character < 32 ||
            (event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey)) ==
                YControlEvent::kControlKey)
            return 0;
        if (!readOnly && GetFilter().Accept(char16_t(event.character)))
        {
            const char16_t typed[2] = {char16_t(event.character), 0};
            ReplaceSelection(YString(typed));
        }
        // A character that the filter or the read-only state refuses is used up all the same.
        return 1;
    case YControlEvent::kLeftDown:
    {
        // The event's position is relative to the window, while PositionAt expects the field's own
        // coordinates.
        const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
        SetCaret(PositionAt(local), (event.modifiers & YControlEvent::kShiftKey) != 0);
        selecting = true;
        return 1;
    }
    case YControlEvent::kMouseMove:
        // A drag needs both a press that began in this field and the button still down; a plain
        // move over the field selects nothing.
        if (selecting && HasFlag(cf::kLeftPressed))
        {
            const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
            SetCaret(PositionAt(local), true);
            return 1;
        }
        return 0;
    case YControlEvent::kLeftUp:
        selecting = false;
        return 1;
    case YControlEvent::kLeftDoubleClick:
        // The drag mark is not set here, so moving the pointer afterwards does not shrink the
        // selection.
        SelectAll();
        return 1;
    default:
        return YControl::HandleEvent(event);
    }
}

void YEdit::Paint(YDrawer& drawer)
{
    YFont* font = GetTextFont();
    const YRect area = GetTextRect();
    if (font == nullptr || area.right < area.left || area.bottom < area.top)
        return;
    YLook* look = GetLook();
    const uint8_t state = GetControlState();
    // The text takes the alternate colours over a bright well (the paint copy of the
    // background-brightness flag says which the look hands out); the selection's own painter
    // answers them for the selected part.
    const bool copy = HasFlag(cf::kBackgroundBrightPaint);
    const int32_t caretWidth = std::max(kCaretWidth, look != nullptr ? look->ScaleValue(kCaretWidth) : kCaretWidth);
    const auto textColorNow = [&] {
        uint32_t color = 0xFF000000u;
        if (look != nullptr)
            look->GetColor(color, 0, this, state);
        return color;
    };
    // The field's own colour is read with the flag off. It is cleared again after each selection
    // band, so that one line's selection colours do not carry over, and the value saved above is
    // put back at the end.
    SetFlag(cf::kBackgroundBrightPaint, false);
    const uint32_t textColor = textColorNow();
    uint32_t selectedColor = textColor;
    YRect saved;
    drawer.GetClipRect(saved);
    const int32_t lineHeight = GetLineHeight();
    const int32_t shown = multiline ? visibleLineCount : 1;
    const bool focused = IsFocused();
    // Cuts the rectangle to the clip that was set when painting began. On false the drawer's clip
    // is unchanged, so the caller must not draw.
    const auto clipTo = [&](const YRect& rect) {
        const YRect clip{std::max(rect.left, saved.left), std::max(rect.top, saved.top),
                         std::min(rect.right, saved.right), std::min(rect.bottom, saved.bottom)};
        if (clip.IsEmpty())
            return false;
        drawer.SetClipRect(clip);
        return true;
    };
    for (int32_t row = 0; row < shown; ++row)
    {
        const int32_t line = firstVisibleLine + row;
        if (line >= GetLineCount())
            break;
        const int32_t top = area.top + row * lineHeight;
        if (top > area.bottom)
            break;
        const int32_t start = lineStarts[size_t(line)];
        const int32_t end = GetLineEnd(line);
        const YString lineText = GetShownText(start, end - start);
        const int32_t bottom = std::min(top + lineHeight - 1, area.bottom);
        const int32_t from = std::max(GetSelectionStart(), start);
        const int32_t to = std::min(GetSelectionEnd(), end);
        // A right edge left of the left edge means that there is no band. A selection scrolled
        // wholly out of view ends up the same way after the cut to the area.
        YRect band{0, 0, -1, -1};
        // A disabled field shows no selection: nothing of it can be edited.
        if (to > from && (state & paint_state::kEnabled) != 0)
        {
            const int32_t x0 = area.left - scrollX + font->GetTextWidth(lineText.Left(from - start));
            const int32_t x1 = area.left - scrollX + font->GetTextWidth(lineText.Left(to - start)) - 1;
            band = YRect{std::max(x0, area.left), top, std::min(x1, area.right), bottom};
        }
        const YRect lineRect{area.left - scrollX, top, area.right, bottom};
        // The text entry moves the rectangle it is given: a fresh copy each time.
        const auto drawText = [&](const uint32_t& color) {
            YRect rect = lineRect;
            drawer.AlignedTextOut(*font, rect, lineText, kTextSingleLine, &color, 1);
        };
        if (band.right >= band.left && look != nullptr)
        {
            PaintTextSelectionAndTakeColors(*look, drawer, this, band, focused);
            selectedColor = textColorNow();
            SetFlag(cf::kBackgroundBrightPaint, false);
        }
        // The text scrolled past the field's sides is cut at them, not drawn over its frame.
        if (band.right < band.left)
        {
            if (clipTo(YRect{area.left, top, area.right, bottom}))
                drawText(textColor);
            drawer.SetClipRect(saved);
        }
        else
        {
            // The text before and after the selection in the field's colour, the selected part in
            // the selection's.
            if (clipTo(YRect{area.left, top, band.left - 1, bottom}))
                drawText(textColor);
            if (clipTo(YRect{band.right + 1, top, area.right, bottom}))
                drawText(textColor);
            if (clipTo(band))
                drawText(selectedColor);
            drawer.SetClipRect(saved);
        }
        // A line's end belongs to it and the next line starts one position later, so the caret is
        // drawn on one line only.
        if (focused && caret >= start && caret <= end)
        {
            const int32_t x = area.left - scrollX + font->GetTextWidth(lineText.Left(caret - start));
            const bool inBand = x >= band.left && x <= band.right;
            if (x >= area.left && x <= area.right)
                drawer.FillRectangle(YRect{x, top, x + caretWidth - 1, bottom}, inBand ? selectedColor : textColor, 1);
        }
    }
    SetFlag(cf::kBackgroundBrightPaint, copy);
}

// A missing attribute leaves the setting as it is. The text goes through SetText, so a text that
// differs from the present one marks the field as modified and notifies.
void YEdit::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    if (const YVariant* value = FindEditAttribute(definition, "multiline"))
        SetMultiline(value->GetBool());
    if (const YVariant* value = FindEditAttribute(definition, "text"))
        SetText(value->GetString());
    if (const YVariant* value = FindEditAttribute(definition, "readonly"))
        SetReadOnly(value->GetBool());
}

void YEdit::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    const char* const lines[] = {
        "<control>Type</control> to edit the text; <control>arrow keys</control>, "
        "<control>Home</control> and <control>End</control> move the cursor, with "
        "<control>Shift</control> they select.",
        "<control>Ctrl+C</control> copies the selection (or the whole text), <control>Ctrl+X</control> "
        "cuts it and <control>Ctrl+V</control> pastes the clipboard's text. <control>Ctrl+A</control> "
        "or a <control>double-click</control> selects everything."};
    for (const char* line : lines)
        help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(YString(line)));
}

YControl* YEdit::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YEdit(owner, YString(), YString(), true);
    control->LoadDefinition(element);
    return control;
}

// The members are set directly, without the layout pass that the setters start. The definition is
// loaded last, so its attributes can still override these presets.
YControl* YEdit::CreateMultilineFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YEdit(owner, YString(), YString(), true);
    control->multiline = true;
    control->layoutRatio.y = 100;
    control->visibleLineCount = kMultilineVisibleLines;
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
