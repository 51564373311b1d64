#pragma once

#include "gui/controls/YControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YButton;
class YCharacterFilter;
class YEdit;
class YFont;
class YOnScreenKeyboard;

// The payload of an edit field's text-changed event.
struct YEditTextPayload
{
    YEventQueue* queue = nullptr;
    YEdit* edit = nullptr;
};

// The text edit field: one line, or several lines with a given number of them visible (its own
// height is that many text lines). Typing, the caret and selection keys, Ctrl+A, and copying,
// cutting and pasting through the system clipboard (Ctrl+C, Ctrl+X, Ctrl+V) edit it; a read-only
// field only selects and copies. Its text-changed event runs at once on every change of the
// text. The input filter refuses the characters it does not accept, typed, pasted or pressed on
// the on-screen keyboard. With the keyboard button it carries the button "Key" at its right end
// (hidden while the field is read-only), which opens the on-screen keyboard. GUI thread.
class YEdit : public YControl
{
public:
    YEdit(YControl* parent, const YString& name, const YString& initialText, bool keyboardButton);
    ~YEdit() override;

    static constexpr int32_t kControlTypeEdit = 17;
    static constexpr int32_t kMultilineVisibleLines = 5;

    // A copy of the text.
    YString GetText() const { return text; }
    // Replaces the text unless it equals the current one without regard to case and accents:
    // the field is marked modified, the caret keeps its position (within the new text), the
    // selection is dropped, the lines are rebuilt and the text-changed event runs.
    void SetText(const YString& newText);
    // Whether SetText replaced the text since the mark was last cleared.
    bool IsModified() const noexcept { return modified; }
    void ClearModified() noexcept { modified = false; }

    // Read-only: the text cannot be edited and the keyboard button is hidden.
    void SetReadOnly(bool on);
    bool IsReadOnly() const noexcept { return readOnly; }
    void SetMultiline(bool on);
    bool IsMultiline() const noexcept { return multiline; }
    // The number of text lines the field shows (at least 1); its own height follows it.
    void SetVisibleLineCount(int32_t count);
    int32_t GetVisibleLineCount() const noexcept { return visibleLineCount; }
    YButton* GetKeyboardButton() const noexcept { return keyboard; }
    // The input filter (null: every character); the filter is a shared constant object.
    void SetFilter(const YCharacterFilter* newFilter);
    const YCharacterFilter& GetFilter() const noexcept;
    // An on-screen keyboard named "Keyboard" in the parent that types into the edit and follows
    // its filter; the parent owns it.
    static YOnScreenKeyboard* CreateKeyboard(YEdit* edit, YControl* parent);
    // What the "Key" button does: the on-screen keyboard in a popup at the pointer, run until it
    // closes; answers its result.
    int32_t OpenKeyboard();
    // The character every character of the text is shown as ("showchar"; 0: the text itself).
    void SetShowCharacter(char16_t character);
    char16_t GetShowCharacter() const noexcept { return showCharacter; }
    // The characters from start as they are shown.
    YString GetShownText(int32_t start, int32_t count) const;

    // The caret and the selection, as character positions 0 .. length. The selection runs
    // between the anchor and the caret.
    int32_t GetCaret() const noexcept { return caret; }
    void SetCaret(int32_t position, bool extendSelection);
    int32_t GetSelectionStart() const noexcept { return anchor < caret ? anchor : caret; }
    int32_t GetSelectionEnd() const noexcept { return anchor < caret ? caret : anchor; }
    void SelectAll();
    YString GetSelectedText() const;
    // Replaces the selection by the text (line breaks dropped in a single-line field) and puts
    // the caret after it; nothing while read-only. The filter is not asked: callers hand in
    // text of their own.
    void ReplaceSelection(const YString& inserted);

    // The selection (or, with none, the whole text) to the clipboard as Unicode text; answers
    // false when there was nothing to copy or the clipboard refused it.
    bool CopyToClipboard();
    bool CutToClipboard();
    // The clipboard's text in place of the selection; false when read-only, empty or refused.
    bool PasteFromClipboard();

    // The lines of the text, split at line breaks: each line's first character position.
    int32_t GetLineCount() const noexcept { return int32_t(lineStarts.size()); }
    int32_t GetLineStart(int32_t line) const noexcept { return lineStarts[size_t(line)]; }
    // The line holding a character position.
    int32_t GetLineOf(int32_t position) const noexcept;

    // Reads the common attributes, then "text", "multiline" and "readonly".
    void LoadDefinition(const YXMLNode& definition) override;
    int32_t HandleEvent(YControlEvent& event) override;
    void BuildHelp(YXMLNode& help) override;
    // The visible lines' height; as wide as the keyboard button.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // A multi-line edit stretches both ways, a single-line one only horizontally.
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = multiline ? 3 : 1;
    }
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;

    // The "edit" and "multilineedit" element types.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
    static YControl* CreateMultilineFromDefinition(YControl* owner, const YXMLNode& element);

    YEvent<YEditTextPayload> onTextChanged;
    // Enter in an editable single-line field (posted); a field with subscribers takes the key.
    YEvent<YEditTextPayload> onEnter;

private:
    void RebuildLines();
    void TextChanged();
    YFont* GetTextFont();
    int32_t GetLineHeight();
    // The rectangle the text lines take: the client rectangle without the keyboard button.
    YRect GetTextRect() const;
    // The character position under a point in control coordinates.
    int32_t PositionAt(YPoint point);
    void ScrollToCaret();
    int32_t HandleKeyDown(const YControlEvent& event);
    // The keys the field takes (their releases stay with it too).
    bool IsEditKey(const YControlEvent& event) const noexcept;
    // The end of a line without its line break.
    int32_t GetLineEnd(int32_t line) const noexcept;

    YString text;
    std::vector<int32_t> lineStarts{0};
    int32_t caret = 0;
    int32_t anchor = 0;
    int32_t firstVisibleLine = 0;
    int32_t scrollX = 0;
    int32_t visibleLineCount = 1;
    bool multiline = false;
    bool readOnly = false;
    bool selecting = false;
    bool modified = false;
    YButton* keyboard = nullptr;
    char16_t showCharacter = 0;
    const YCharacterFilter* filter = nullptr;
};

} // namespace corvale
