/*
 * Fills a text entry's edit field with a duration, taken either from a chosen note value at the
 * current tempo or from the user's taps. Both paths end in WriteText, which touches just the
 * field's text; the value itself changes later, when the entry is confirmed. The constructor
 * inserts its band in front of the entry's layouts, so the entry's field and buttons should be in
 * place by then. The tap state carries over from one click to the next.
 */
#include "gui/standard/edits/YTempoSyncPopup.h"

#include "core/values/YValueText.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "platform/MonotonicClock.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

namespace
{

const char* const kNoteValueNames[YTempoSyncPopup::kNoteValueCount] = {
    "1/128 T", "1/128", "1/128 D", "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T",
    "1/16",    "1/16 D", "1/8 T",  "1/8",    "1/8 D", "1/4 T", "1/4",   "1/4 D", "1/2 T", "1/2",
    "1/2 D",   "1 T",    "1",      "1 D",    "2 T",   "2",     "2 D",   "4 T",   "4",     "4 D",
    "8 T",     "8",      "8 D",    "16 T",   "16",    "16 D",  "32 T",  "32",    "32 D"};

// Notes per whole note for each group of three note values.
constexpr double kNotesPerWhole[13] = {128, 64, 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125};

// Vertically centred on one line.
constexpr uint8_t kPanelCaptionAlignment = 0x18;
constexpr int32_t kTempoPanelTopSide = 2;
constexpr int32_t kTapMinimumClientWidth = 150;
constexpr int32_t kTapFont = 4; // "large1"

} // namespace

YTempoSyncPopup::YTempoSyncPopup(YValueTextEntry& owner)
    : YPanel(&owner, YString(kLiteral, "NoteToFrequency"), false), entry(owner)
{
    SetFlag(control_flags::kInputWhileInactive, true);
    clock = [] { return uint32_t(platform::GetMonotonicMilliseconds()); };
    noteValue.SetOptions(kNoteValueNames, kNoteValueCount);
    noteValue.defaultIndex = kDefaultNoteValue;
    // Written before the selector exists and OnSync is subscribed, so the default choice does not
    // overwrite the text the entry opened with.
    noteValue.Write(kDefaultNoteValue);

    new YSideLayout(this, kTempoPanelTopSide);
    selector = new YSelector(this, YString(kLiteral, "Sync"), &noteValue, true);
    selector->selectorFlags |= YSelector::kGrid;
    selector->columnCount = 3;
    AddLabel(*this, YSharedCaption("Sync", kPanelCaptionAlignment), selector);
    selector->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnSync(); });

    tap = new YButton(this, YString(kLiteral, "Tap"), YSharedCaption("Tap", kPanelCaptionAlignment));
    tap->layoutRatio.x = 0;
    tap->minimalClientSize.width = kTapMinimumClientWidth;
    tap->SetFont(kTapFont);
    tap->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnTap(); });
    GetLayouts()[GetLayouts().Count() - 1]->Add(tap);

    // The band goes first among the entry's layouts, so it takes the top before the field and
    // the buttons share out the rest.
    owner.InsertTopLayout(0)->Add(this);
    entry.GetValueControl().Relayout();
    owner.Relayout();
}

YTempoSyncPopup::~YTempoSyncPopup() { UnsubscribeAll(); }

bool YTempoSyncPopup::IsTimeText(const YString& text) { return GetValueUnit(text) == "ms"; }

const char* YTempoSyncPopup::GetNoteValueName(int32_t index) noexcept
{
    return index >= 0 && index < kNoteValueCount ? kNoteValueNames[index] : "";
}

// The index must lie in 0 to 38 and the tempo above 0; OnSync checks both first. At tempo 120,
// index 16 ("1/4") gives 240000 / (4 * 1 * 120) = 500 ms, index 15 ("1/4 T") 333.3 ms and index 17
// ("1/4 D") 750 ms.
double YTempoSyncPopup::GetNoteMilliseconds(int32_t index, double tempo) noexcept
{
    const double notes = kNotesPerWhole[index / 3];
    // A triplet is two thirds of the straight length, a dotted value one and a half times it.
    const double factor = index % 3 == 0 ? 1.5 : index % 3 == 2 ? 2.0 / 3.0 : 1.0;
    return 240000.0 / (notes * factor * tempo);
}

void YTempoSyncPopup::OnSync()
{
    // The tempo is read once, so the test and the computation use the same number even if a new
    // one is published meanwhile.
    const double tempo = GetPublishedTempo().load(std::memory_order_relaxed);
    // No tempo yet (or a stopped transport reporting 0): nothing to write.
    if (!(tempo > 0.0))
        return;
    const int32_t index = selector->GetSelection();
    if (index < 0 || index >= kNoteValueCount)
        return;
    WriteText(YString::FromDouble(GetNoteMilliseconds(index, tempo), 4));
}

void YTempoSyncPopup::OnTap()
{
    const int64_t now = int64_t(clock());
    // The clock is a 32-bit count that can wrap to 0. The absolute distance is then huge, so the
    // tap starts a new run instead of giving a negative interval.
    const int64_t d = now > lastTap ? now - lastTap : lastTap - now;
    if (d > kTapRunMilliseconds)
    {
        firstTap = now;
        tapCount = 0;
        lastTap = now;
        return;
    }
    // A bounce moves lastTap but adds no interval. Taps at 10000, 10500 and 11010 give tapCount 2
    // and (11010 - 10000) / 2 = 505, written as "505 ms".
    if (d >= kBounceMilliseconds)
        ++tapCount;
    lastTap = now;
    if (tapCount > 0)
    {
        YString text = YString::FromInteger(int64_t(uint64_t(now - firstTap) / uint64_t(tapCount)));
        text.Append(" ms");
        WriteText(text);
    }
}

void YTempoSyncPopup::WriteText(const YString& text)
{
    if (YEdit* edit = entry.GetEdit())
        edit->SetText(text);
}

} // namespace corvale
