#pragma once

#include "gui/standard/containers/YPanel.h"
#include "plugin/parameters/YNumberProperty.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YPiano;
class YValueButton;
class YValueTextEntry;
struct YButtonValuePayload;

// The panel that a frequency value's text entry shows above its edit field: a piano whose struck
// key writes the key's frequency at the tuning (the frequency of MIDI note 69) into the field, a
// "Tuning" value button and octave buttons that halve or double the field's frequency. The piano
// marks the key nearest to the field's frequency; for a text without a number, the key nearest to
// the end of the range where the value stands that lies inside the range. GUI thread.
class YNoteFrequencyPopup : public YPanel
{
public:
    static constexpr double kLowestFrequency = 0.00001;
    static constexpr double kHighestFrequency = 20000.0;

    // Builds the panel in the entry's window; low and high are the value's range in hertz.
    YNoteFrequencyPopup(YValueTextEntry& entry, double low, double high);
    ~YNoteFrequencyPopup() override;

    // The frequency of the edit field's text (times 1000 for "kHz"), within 0.00001 .. 20000. A
    // text without a number (the "Off" a filter shows at an end of its range) stands for the end
    // where the value stands: the range's top when the value is in the upper half of its range,
    // else its bottom.
    double GetFrequency() const;
    // The MIDI note nearest to the frequency at the tuning, within 0 .. 127.
    static int32_t GetNoteOf(double frequency, double tuning) noexcept;
    // The control's state, then the key of the field's frequency marked again.
    void LoadWindowState(YXMLNode& element) override;

    // The struck key's frequency into the field, with four decimals.
    void OnPianoKey();
    // The field's frequency doubled (direction above 0) or halved.
    void OnOctave(int64_t direction);

    YPiano* GetPiano() const noexcept { return piano; }
    YLogNumberProperty& GetTuning() noexcept { return tuning; }
    YValueButton* GetTuningButton() const noexcept { return tuningButton; }
    YButton* GetOctaveButton(bool up) const noexcept { return up ? octaveUp : octaveDown; }
    double GetLow() const noexcept { return low; }
    double GetHigh() const noexcept { return high; }

private:
    void MarkCurrentNote();
    // Whether the field's text holds no number, and the frequency that then stands for it.
    bool ShowsNoNumber() const;
    double GetEndFrequency() const;
    void WriteFrequency(double frequency);

    YValueTextEntry& entry;
    double low;
    double high;
    YPiano* piano = nullptr;
    YLogNumberProperty tuning;
    YValueButton* tuningButton = nullptr;
    YButton* octaveDown = nullptr;
    YButton* octaveUp = nullptr;
};

} // namespace corvale
