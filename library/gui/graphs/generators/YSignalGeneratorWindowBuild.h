#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YControl;
class YSignalGenerator;
class YAudioFileAnalysis;
class YSignalGeneratorSettingsWindow;
class YPresetManager;
class YValueProperty;

// Builds the "Advanced settings" window of a signal-generator editor: a top-level window owned
// by the editor's window with the generator's switches, custom sample, shape, harmonics 1 to 8,
// post-processing and the two transformation envelopes. Every control is bound to the
// generator's own value, which is first held into the control's range (and written back so).
// The caller shows it and subscribes to its change event.
YSignalGeneratorSettingsWindow* BuildSignalGeneratorSettingsWindow(YControl* editor, YSignalGenerator* generator);

// Builds the "Harmonics generator" window: the generator and post-processor knobs, "Random
// seed", the sample analyzer with its ratio, averaging and detection mode, "Load file", the
// report and the sample and period graphs. The analysed file named by the generator is loaded
// again when it is still a regular file; otherwise the window starts without a sample.
YAudioFileAnalysis* BuildHarmonicsGeneratorWindow(YControl* editor, YSignalGenerator* generator);

// A "Random" button's click: random settings from the manager's presets; a failure's message is
// shown, and after a load the control is laid out again.
void ApplyRandomSettings(YPresetManager& presets, YControl* control);

// A percent (or, with phase, a phase) number property over the double: the value is held into
// minimum .. maximum first; steps from the range, the default and the display origin given.
YValueProperty* MakeGeneratorProperty(double* value, double minimum, double maximum, double defaultValue,
                                      double origin, bool phase);

} // namespace corvale
