#pragma once

#include "gui/controls/YControl.h"
#include "presets/YPresetManager.h"
#include "gui/graphs/YValueGraph.h"
#include "gui/graphs/YWaveformGraph.h"
#include "gui/scales/YScale.h"

#include <cstdint>

namespace corvale
{

class YEdit;
class YSampleBuffer;
class YSignalGenerator;

// The audio file analysis panel of the harmonics generator: loads an audio file ("Load file"),
// analyses its pitch, shows the file and its detected period as waveforms with the analysis
// report, and derives the generator's harmonics from it. Its presets hold the harmonics-generator
// settings with the analysed file's path. The sample is the generator's loaded sample (its pitch
// analysis reads it there). The panel's owner makes the displays and controls and sets the
// pointers below; any of them may be missing. GUI thread.
class YAudioFileAnalysis : public YControl
{
public:
    YAudioFileAnalysis(YControl* parent, const YString& name, YSignalGenerator* edited, YControl* owner);
    ~YAudioFileAnalysis() override;

    // "Load file": asks for a file ("Analyse audio file"), analyses it and refreshes. Errors are
    // shown in a box and change nothing.
    void OnAnalyseFile();
    // "Averaging", "Detection mode" or "Sample" changed: analyse again and refresh.
    void OnAnalysisChange();
    // "Random seed": a new seed from the shared random sequence, then refresh.
    void OnNewSeed();
    // A harmonics-generator control changed.
    void OnGeneratorChange();
    // Recomputes the harmonics, announces them, commits when asked, shows the report and the
    // period, repaints the owner and runs its change event.
    void Refresh(bool commit);
    // Shows the displays and sample controls only with a sample, then re-lays out the panel.
    void UpdateState();

    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& presetName) override;
    // Loads the settings and the stored analysed file when it is still a regular file; a file
    // that cannot be loaded leaves the panel without a sample, silently.
    bool LoadPreset(YXMLNode& preset) override;
    // New random harmonics-generator settings and no sample.
    void RandomizePreset();

    bool HasSample() const noexcept;
    YSampleBuffer& GetSample() const noexcept;

    YSignalGenerator* generator;
    // The folder the file window opens in (empty: the window's own).
    YString browseRoot;
    YControl* ownerControl;
    YWaveformGraph sampleGraph;
    YWaveformGraph periodGraph;
    // The analysed position in the sample, a vertical line the user drags over the sample.
    YValueGraph positionMarker;
    // -100% to 100% in steps of 50: the vertical axis of both displays.
    YScale percentScale;
    YControl* sampleDisplay = nullptr;
    YControl* periodDisplay = nullptr;
    YEdit* reportEdit = nullptr;
    // Shown with a sample or while showReport is set.
    YControl* reportControl = nullptr;
    bool showReport = false;
    YControl* sampleOnlyControls[2] = {};
    // The window's own presets (its opener sets the target and builds the bar).
    YPresetManager presets;
};

} // namespace corvale
