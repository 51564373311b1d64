#pragma once

#include "core/containers/YArray.h"
#include "gui/controls/YControl.h"
#include "presets/YPresetManager.h"

#include <cstdint>

namespace corvale
{

class YSignalGenerator;

// The handlers of a signal generator's settings window: its shape switches, the "Load sample"
// and "Clear sample" buttons of the custom-sample panel, the level and phase knobs of harmonics
// 2 to 8 and the window's shape presets. The controls that make sense only with a custom sample
// are enabled while the generator holds one. The window's owner lays out its controls and binds
// them to these handlers. GUI thread.
class YSignalGeneratorSettingsWindow : public YControl
{
public:
    YSignalGeneratorSettingsWindow(YControl* parent, const YString& name, YSignalGenerator* edited);

    // A shape switch changed: commit and update the generator.
    void OnSwitchChange();
    // Asks for an audio file ("Load a custom sample") and makes it the generator's custom sample.
    // Errors are shown in a box and change nothing.
    void OnLoadSample();
    void OnClearSample();
    // A harmonic knob changed: its tag is 2 k for the level and 2 k + 1 for the phase of
    // harmonic k + 2; runs the generator's harmonic level or phase event with k at once.
    void OnHarmonicKnob(int32_t tag);

    // The shape settings into and out of a preset element.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& presetName) override;
    bool LoadPreset(YXMLNode& preset) override;

    YSignalGenerator* generator;
    // The folder the file window opens in (empty: the window's own).
    YString browseRoot;
    YArray<YControl*> customSampleControls;
    // The window's own presets (its opener sets the target and builds the bar).
    YPresetManager presets;

private:
    // Commit, update, the custom-sample controls' enabling, re-layout and the queued change event.
    void AfterShapeChange();
};

} // namespace corvale
