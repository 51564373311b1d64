/*
 * Builds a piano and a tuning row above a value's edit field and translates between notes and
 * frequencies in both directions. The field's text is the shared state: marking a key reads a
 * frequency from it, while piano clicks and octave buttons write a new frequency back through
 * WriteFrequency. The tuning held here scales both directions, so the same key stands for another
 * frequency once it changes. Text without a digit is replaced by one end of the value's range
 * before any calculation.
 */
#include "gui/standard/edits/YNoteFrequencyPopup.h"

#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/containers/YPiano.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/edits/YValueTextEntry.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace note_frequency_popup
{

// 12 / ln 2: semitones per natural-log unit of frequency.
constexpr double kSemitonesPerLogUnit = 17.31234049066756;
constexpr int32_t kReferenceNote = 69;
constexpr double kDefaultTuning = 440.0;
constexpr uint8_t kRowCaptionAlignment = 0x18;
constexpr int32_t kDirectionKey = 0;
constexpr int32_t kFrequencyPanelTopSide = 2;

YValueHolder<double> DefaultTuning()
{
    YValueHolder<double> holder;
    holder.local = kDefaultTuning;
    holder.changed = true;
    return holder;
}

// Whether the text holds "kHz" in any ASCII letter case.
bool SaysKilohertz(const YString& text)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // The bound leaves room for three characters, so a text shorter than that never enters the
    // loop and gives false.
    for (int32_t i = 0; i + 3 <= text.GetLength(); ++i)
        if (lower(text[i]) == u'k' && lower(text[i + 1]) == u'h' && lower(text[i + 2]) == u'z')
            return true;
    return false;
}

} // namespace note_frequency_popup

using namespace note_frequency_popup;

YNoteFrequencyPopup::YNoteFrequencyPopup(YValueTextEntry& owner, double lowHertz, double highHertz)
    : YPanel(&owner, YString(kLiteral, "NoteToFrequency"), false), entry(owner), low(lowHertz), high(highHertz),
      tuning(DefaultTuning(), 400.0, 480.0)
{
    SetFlag(control_flags::kInputWhileInactive, true);
    piano = new YPiano(this, YString(kLiteral, "Piano"), YPiano::kZoomer);
    SetClientControl(this, piano);
    piano->onLeftClick.Subscribe(this, [this](const YControlClickPayload&) { OnPianoKey(); });
    MarkCurrentNote();

    // The tuning row under the piano: the label, the value button and both octave buttons.
    auto* row = new YSideLayout(&owner, kFrequencyPanelTopSide);
    tuningButton = new YValueButton(&owner, YString(kLiteral, "Tuning"), &tuning, false);
    // Clears the pointer if the button is destroyed before this panel, so that the destructor's
    // delete then acts on null.
    tuningButton->onDestroy.Subscribe(this, [this](const YControlNotifyPayload&) { tuningButton = nullptr; });
    AddLabel(owner, YSharedCaption("Tuning", kRowCaptionAlignment), tuningButton);
    const auto addOctaveButton = [&](const char* text, int64_t direction)
    {
        auto* button = new YButton(&owner, YString(), YSharedCaption(text, kRowCaptionAlignment));
        button->AttachValue(kDirectionKey, direction);
        button->onClick.Subscribe(this, [this](const YButtonValuePayload& payload) {
            OnOctave(payload.button != nullptr ? payload.button->GetAttached().GetValue(kDirectionKey) : 0);
        });
        row->Add(button);
        return button;
    };
    octaveDown = addOctaveButton("Octave down", -1);
    octaveUp = addOctaveButton("Octave up", 1);
    // Moves the row from the end of the owner's layout list to its front, which relies on the row
    // being the last entry at this point. The InsertTopLayout(0) call below then puts the piano's
    // band ahead of it.
    owner.layouts.RemoveAt(owner.layouts.Count() - 1);
    owner.layouts.InsertAt(0, row);

    // The piano's band above the row.
    owner.InsertTopLayout(0)->Add(this);
    entry.GetValueControl().Relayout();
    owner.Relayout();
}

YNoteFrequencyPopup::~YNoteFrequencyPopup()
{
    // Must precede the delete, so that destroying the button no longer calls back into this panel.
    // The tuning member itself outlives this body, so the button's pointer to it stays valid until
    // the button is gone.
    UnsubscribeAll();
    // The button reads the tuning held here; the window would delete it after this panel.
    delete tuningButton;
}

// A single ASCII digit anywhere counts as a number. A missing edit field gives an empty text and
// therefore true.
bool YNoteFrequencyPopup::ShowsNoNumber() const
{
    const YEdit* edit = entry.GetEdit();
    const YString text = edit != nullptr ? edit->GetText() : YString();
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9')
            return false;
    return true;
}

double YNoteFrequencyPopup::GetEndFrequency() const
{
    const YValueProperty* value = entry.GetEditedValue();
    const bool top = value != nullptr && value->GetNormalized() >= 0.5;
    const double end = top ? high : low;
    // NaN needs its own test because std::clamp would hand it back unchanged. A low end of 0
    // becomes 0.00001, which keeps the logarithm in GetNoteOf finite.
    return std::isnan(end) ? kLowestFrequency : std::clamp(end, kLowestFrequency, kHighestFrequency);
}

double YNoteFrequencyPopup::GetFrequency() const
{
    if (ShowsNoNumber())
        return GetEndFrequency();
    const YEdit* edit = entry.GetEdit();
    const YString text = edit != nullptr ? edit->GetText() : YString();
    double frequency = text.ToDouble();
    // Scaling comes before the clamp: 1.5 read from "1.5 kHz" gives 1500, and 25 kHz gives 25000,
    // which is then limited to 20000.
    if (SaysKilohertz(text))
        frequency *= 1000.0;
    return std::isnan(frequency) ? kLowestFrequency : std::clamp(frequency, kLowestFrequency, kHighestFrequency);
}

int32_t YNoteFrequencyPopup::GetNoteOf(double frequency, double reference) noexcept
{
    // Twice the reference is twelve semitones up: 880 Hz at 440 gives ln 2 * 17.3123 + 69 = 81.
    const double note = std::log(frequency / reference) * kSemitonesPerLogUnit + kReferenceNote;
    // Written as a negated comparison so that NaN, like the minus infinity of a zero frequency,
    // also ends at note 0 and never reaches the integer conversion.
    if (!(note > 0.0))
        return 0;
    return int32_t(std::min(std::lround(note), 127L));
}

void YNoteFrequencyPopup::MarkCurrentNote()
{
    const double reference = tuning.Get();
    int32_t key = GetNoteOf(GetFrequency(), reference);
    if (ShowsNoNumber())
    {
        // At an end of the range the nearest key may lie just outside it (19.4 Hz for 20 Hz): the
        // next key inwards is the one a press would keep inside the range.
        const auto keyFrequency = [reference](int32_t k) {
            return std::exp2(double(k - kReferenceNote) / 12.0) * reference;
        };
        // The step inwards is taken only if the neighbouring key does not cross the opposite end;
        // a range too narrow to hold a key keeps the nearest one. With high at 1030 Hz and tuning
        // 440, the nearest key is 84 (1046.5 Hz), so key 83 (987.8 Hz) is marked.
        if (key < 127 && keyFrequency(key) < low && keyFrequency(key + 1) <= high)
            ++key;
        else if (key > 0 && keyFrequency(key) > high && keyFrequency(key - 1) >= low)
            --key;
    }
    piano->SetSelectedKeys(YBoundValue<int32_t>(key), true);
    piano->pianoFlags |= YPiano::kScrollToMarkedKey;
    piano->SetFlag(control_flags::kEnableSaveState, false);
}

void YNoteFrequencyPopup::LoadWindowState(YXMLNode& element)
{
    YPanel::LoadWindowState(element);
    MarkCurrentNote();
}

void YNoteFrequencyPopup::OnPianoKey()
{
    // Inverse of GetNoteOf: key 57 at tuning 440 is 2^(-12/12) * 440 = 220 Hz.
    WriteFrequency(std::exp2(double(piano->GetSelectedKey() - kReferenceNote) / 12.0) * tuning.Get());
}

void YNoteFrequencyPopup::OnOctave(int64_t direction)
{
    // Starts from the interpreted frequency, not the raw text: with no number in the field and the
    // value at a bottom end of 20 Hz, octave up writes 40.
    WriteFrequency(GetFrequency() * (direction > 0 ? 2.0 : 0.5));
}

// The number goes in as plain hertz without a unit, so a field reading "1.5 kHz" becomes 3000
// after octave up and the next read does not multiply by 1000.
void YNoteFrequencyPopup::WriteFrequency(double frequency)
{
    if (YEdit* edit = entry.GetEdit())
        edit->SetText(YString::FromDouble(frequency, 4));
}

} // namespace corvale
