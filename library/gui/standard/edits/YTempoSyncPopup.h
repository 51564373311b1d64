#pragma once

#include "gui/standard/containers/YPanel.h"
#include "plugin/properties/YListProperty.h"

#include <cstdint>
#include <functional>

namespace corvale
{

class YButton;
class YSelector;
class YValueControl;
class YValueTextEntry;

// The panel that a time value's text entry shows above its edit field: a note-value selector
// that writes the note's length at the host tempo, and a tap button that writes the average
// interval of the taps, both as text into the entry's edit field. GUI thread.
class YTempoSyncPopup : public YPanel
{
public:
    // The note values, straight, triplet ("T") and dotted ("D") for each length.
    static constexpr int32_t kNoteValueCount = 39;
    static constexpr int32_t kDefaultNoteValue = 16; // "1/4"
    // Taps further apart than this start a new run; closer than kBounceMilliseconds they bounce.
    static constexpr int64_t kTapRunMilliseconds = 2000;
    static constexpr int64_t kBounceMilliseconds = 10;

    // The milliseconds of the system's multimedia clock (a 32-bit count); tests put a fake here.
    using Clock = std::function<uint32_t()>;

    // Builds the panel in the entry's window, above its edit field.
    explicit YTempoSyncPopup(YValueTextEntry& entry);
    ~YTempoSyncPopup() override;

    // Whether a value text names a time in milliseconds: its last word is "ms".
    static bool IsTimeText(const YString& text);
    static const char* GetNoteValueName(int32_t index) noexcept;
    // The length of a note value in milliseconds at the tempo (beats per minute).
    static double GetNoteMilliseconds(int32_t index, double tempo) noexcept;

    // The note value's length at the host tempo into the edit field; nothing without a tempo
    // above 0 or without a selected note value.
    void OnSync();
    // One tap: the average interval of the run so far into the edit field, as "N ms".
    void OnTap();

    YListProperty& GetNoteValue() noexcept { return noteValue; }
    YSelector* GetSelector() const noexcept { return selector; }
    YButton* GetTapButton() const noexcept { return tap; }

    Clock clock;

private:
    void WriteText(const YString& text);

    YValueTextEntry& entry;
    YListProperty noteValue;
    YSelector* selector = nullptr;
    YButton* tap = nullptr;
    int64_t lastTap = 0;
    int64_t firstTap = 0;
    int32_t tapCount = 0;
};

} // namespace corvale
