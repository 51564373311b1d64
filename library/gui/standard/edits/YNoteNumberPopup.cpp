/*
 * Links a piano to a text field that holds a note number. A change on the piano writes the number
 * and name into the field, and the field's leading number is parsed to mark a key when the panel
 * is built or its window state is loaded. Both directions go through the edit's text, so no
 * separate note is stored here.
 */
#include "gui/standard/edits/YNoteNumberPopup.h"

#include "core/values/YValueText.h"
#include "gui/controls/YLayout.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/containers/YPiano.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/edits/YValueTextEntry.h"

#include <algorithm>

namespace corvale
{

YNoteNumberPopup::YNoteNumberPopup(YValueTextEntry& owner)
    : YPanel(&owner, YString(kLiteral, "NoteToFrequency"), false), entry(owner)
{
    SetFlag(control_flags::kInputWhileInactive, true);
    piano = new YPiano(this, YString(kLiteral, "Piano"), YPiano::kZoomer);
    SetClientControl(this, piano);
    piano->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnPianoKey(); });
    ApplyNoteNumberText();
    owner.InsertTopLayout(0)->Add(this);
    entry.GetValueControl().Relayout();
    owner.Relayout();
}

YNoteNumberPopup::~YNoteNumberPopup() { UnsubscribeAll(); }

int32_t YNoteNumberPopup::ParseNoteNumber(const YString& text) noexcept
{
    // Any run past 128 is out of range already, so the number stops growing there.
    constexpr int64_t kSaturation = 128;
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative)
        ++i;
    int64_t number = 0;
    // "60 (C4)" stops at the space and gives 60. For "999" the value runs 9, 99, 128 and is
    // clamped to 127, while "-5" ends at 0.
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        number = std::min(number * 10 + (text[i] - u'0'), kSaturation);
    return int32_t(std::clamp<int64_t>(negative ? -number : number, 0, 127));
}

void YNoteNumberPopup::OnPianoKey()
{
    YEdit* edit = entry.GetEdit();
    if (edit == nullptr)
        return;
    const int32_t note = piano->GetSelectedKey();
    // The number has to come first, since ParseNoteNumber reads only the start of the text.
    YString text = YString::FromInteger(note);
    text.Append(" (");
    text.Append(FormatMIDINoteName(note));
    text.Append(")");
    edit->SetText(text);
}

void YNoteNumberPopup::ApplyNoteNumberText()
{
    const YEdit* edit = entry.GetEdit();
    // Without an edit field the empty text parses to 0, so note 0 is marked.
    const int32_t note = ParseNoteNumber(edit != nullptr ? edit->GetText() : YString());
    piano->SetSelectedKeys(YBoundValue<int32_t>(note), true);
    piano->pianoFlags |= YPiano::kScrollToMarkedKey;
    piano->SetFlag(control_flags::kEnableSaveState, false);
}

void YNoteNumberPopup::LoadWindowState(YXMLNode& element)
{
    YPanel::LoadWindowState(element);
    ApplyNoteNumberText();
}

} // namespace corvale
