#pragma once

#include "gui/controls/YControl.h"
#include "presets/YPresetManager.h"

#include <cstdint>

namespace corvale
{

class YCheckBox;
class YKnob;
class YSwitcher;
class YTunerDisplay;
class YValueButton;

// The "Tuner settings" window of a tuner display: presets of the type "TunerSettings" (the display
// is their target) with a preset bar and a "Close" button, the "Base frequency" knob, the
// detector's panel (mode and accuracy) and the polyphonic tuner's panel (eight target notes). The
// controls edit values of the window that each change writes into the display's settings record
// before it re-applies that record to the analysers; a loaded preset re-applies the whole record
// and the controls show it. Made and owned by the display. GUI thread.
class YTunerSettingsWindow : public YControl
{
public:
    explicit YTunerSettingsWindow(YTunerDisplay* shown);

    YTunerDisplay* GetDisplay() const noexcept { return display; }
    YKnob* GetBaseFrequencyKnob() const noexcept { return baseKnob; }
    YSwitcher* GetModeSwitcher() const noexcept { return modeSwitcher; }
    YCheckBox* GetAccuracyBox() const noexcept { return accuracyBox; }
    YValueButton* GetNoteButton(int32_t slot) const noexcept { return noteButtons[slot]; }

    // After a preset was loaded: the detector's range, stabilisation and mode, its transform for
    // its current rate, and the tuner's targets.
    void ApplyTunerSettings();
    // The detector's range, stabilisation and mode only.
    void ApplyPitchDetectionSettings();
    // The detector's transform for its current rate (the accuracy chooses its length).
    void ApplyTunerAccuracy();
    // The tuner's target frequencies from the notes and the base frequency.
    void ApplyTunerNotes();
    // The controls' values taken from the record again, and shown.
    void ReadSettings();

    YPresetManager presets;

private:
    // The values the controls edit; each change writes its value into the record.
    struct Edited
    {
        double baseFrequency = 440.0;
        bool highAccuracy = true;
        int32_t mode = 0;
        int32_t notes[8] = {};
    };

    // The edited values written into the record.
    void WriteSettings();
    // A control changed: the record takes the values, then the apply step runs and the display
    // repaints.
    template <typename Apply>
    void OnEdit(Apply apply);

    YTunerDisplay* display;
    Edited edited;
    YKnob* baseKnob = nullptr;
    YSwitcher* modeSwitcher = nullptr;
    YCheckBox* accuracyBox = nullptr;
    YValueButton* noteButtons[8] = {};
};

} // namespace corvale
