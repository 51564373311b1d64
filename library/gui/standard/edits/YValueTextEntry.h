#pragma once

#include "gui/controls/YPopupWindow.h"

namespace corvale
{

class YButton;
class YEdit;
class YLabel;
class YLayout;
class YValueControl;
class YValueProperty;

// The popup in which the user types a value control's value (or its upper value) as text: a title,
// an edit field holding the value's text, all selected, and "Ok" (the default, Enter) and
// "Cancel". Ok hands the text to the value as one edit, framed by the control's gesture event.
// A text the value does not read ("abc" for a time) is refused: the entry stays open with the
// text selected, its title saying what the value takes, and the value is not touched.
// The value's kind may add a panel above the field: tempo sync for a time, a piano for a frequency
// or a MIDI note.
// GUI thread.
class YValueTextEntry : public YPopupWindow
{
public:
    YValueTextEntry(YValueControl& control, bool second);
    ~YValueTextEntry() override;

    // Opens the popup at the pointer and runs it; answers whether the value changed. Nothing
    // without that value.
    static bool Run(YValueControl& control, bool second);
    // The edit field's text to the value; answers whether it changed. A text the value refuses
    // changes nothing and frames no edit.
    bool Apply();
    // Whether the value reads the edit field's text.
    bool AcceptsText() const;
    // Ok and Enter: closes the entry with the result 1 when the value reads the text; otherwise
    // the entry stays open, the title says what the value takes and the text is selected.
    void Confirm();

    // "Enter new value", or "Enter new maximum value" for the upper value.
    static const char* GetTitle(bool second) noexcept;
    // The title over a refused text: "Not a value: enter one like {0}", {0} an example the value
    // reads (the text of its current value).
    static YString FormatRefusal(const YString& example);

    YLabel* GetTitleLabel() const noexcept { return title; }
    YEdit* GetEdit() const noexcept { return edit; }
    YButton* GetOkButton() const noexcept { return ok; }
    YValueControl& GetValueControl() const noexcept { return valueControl; }
    // The value the entry edits: the control's value, or its upper value.
    YValueProperty* GetEditedValue() const noexcept;
    // The extra panel the value's kind asks for (the tempo-sync panel of a time value), or null.
    YControl* GetValuePanel() const noexcept { return valuePanel; }
    // A new top side layout placed at the index among the entry's layouts: the layouts before the
    // field's take the top of the window first, in their order.
    YLayout* InsertTopLayout(int32_t index);

private:
    YValueControl& valueControl;
    bool upper;
    YLabel* title = nullptr;
    YEdit* edit = nullptr;
    YButton* ok = nullptr;
    YControl* valuePanel = nullptr;
};

} // namespace corvale
