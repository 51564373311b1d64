/*
 * Turns an audio sample and the generator's settings into harmonics, and keeps the panel's graphs,
 * report and visibility matched to them. The sample and the extracted period live in the
 * generator; the graphs only point at them. Each user action or preset load changes the generator
 * first and then calls Refresh, which regenerates and announces the harmonics. UpdateState is also
 * called where a sample may have appeared or gone.
 */
#include "gui/graphs/generators/YAudioFileAnalysis.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "core/numbers/YRandomGenerator.h"
#include "generators/YSignalGenerator.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/standard/edits/YEdit.h"
#include "io/store/YStoreContext.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace corvale
{

namespace
{
// Ties the global critical section to a scope, so it is left on an exception too. Copying is
// deleted because a copy would leave the section a second time.
struct AnalysisSectionHold
{
    AnalysisSectionHold() { EnterGlobalCriticalSection(); }
    ~AnalysisSectionHold() { LeaveGlobalCriticalSection(); }
    AnalysisSectionHold(const AnalysisSectionHold&) = delete;
    AnalysisSectionHold& operator=(const AnalysisSectionHold&) = delete;
};

// Accepts null so that callers can pass the optional display pointers directly, and calls
// SetVisible only when the state really changes.
void ShowIf(YControl* control, bool shown)
{
    if (control != nullptr && control->IsVisible() != shown)
        control->SetVisible(shown);
}

void Repaint(YControl* control)
{
    if (control != nullptr)
        control->Invalidate();
}

// A stored path is loaded only when it names a regular file: a folder, a device or a pipe named
// in a preset is never opened.
// Copies a loaded file over the panel's sample.
void TakeSample(YSampleBuffer& target, const YSampleBuffer& loaded)
{
    const int32_t channels = loaded.GetStoredChannelCount();
    // The format is set before the copy so that the target's channels match the loaded length.
    // With 2 channels of 1000 samples, the loop then copies 4000 bytes twice.
    target.SetFormat(channels, loaded.sampleRate, loaded.GetLength(), false);
    for (int32_t c = 0; c < channels; ++c)
        std::memcpy(target.GetChannel(c), loaded.GetChannel(c), sizeof(float) * size_t(loaded.GetLength()));
    target.bitsPerSample = loaded.bitsPerSample;
    target.scale = loaded.scale;
    target.fileName = loaded.fileName;
}

bool IsRegularFile(const YString& path)
{
    std::error_code ignored;
    // With the error_code overload, a missing or unreadable path gives false instead of a
    // filesystem exception.
    return std::filesystem::is_regular_file(std::filesystem::path(path.ToU16String()), ignored);
}
} // namespace

YAudioFileAnalysis::YAudioFileAnalysis(YControl* parent, const YString& name, YSignalGenerator* edited,
                                       YControl* owner)
    : YControl(parent, name), generator(edited), ownerControl(owner)
{
}

YAudioFileAnalysis::~YAudioFileAnalysis()
{
    sampleGraph.SetSample(nullptr);
    periodGraph.SetSample(nullptr);
}

YSampleBuffer& YAudioFileAnalysis::GetSample() const noexcept
{
    return generator->GetLoadedSample();
}

bool YAudioFileAnalysis::HasSample() const noexcept
{
    const YSampleBuffer& sample = GetSample();
    return sample.GetStoredChannelCount() > 0 && sample.GetLength() > 0;
}

void YAudioFileAnalysis::Refresh(bool commit)
{
    // The harmonics are generated before the two flags are raised, so whoever sees a flag set
    // finds the new values.
    generator->GenerateHarmonics(generator->editedHarmonics);
    generator->harmonicsDirty.store(true);
    generator->changed.store(true);
    {
        // One delivery at a time: the test and the post under the section that guards the payloads.
        AnalysisSectionHold hold;
        YSignalGeneratorEvent& announce = generator->changedEvent;
        // A delivery still pending is not posted again: three quick refreshes can share one. The
        // payload carries the generator pointer rather than a copy of the harmonics, so the late
        // delivery still leads to the current state.
        if (announce.HasSubscribers() && announce.GetPendingCount() == 0)
            announce.ExecuteLater(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, generator});
    }
    if (commit)
        generator->CommitState();
    if (reportEdit != nullptr)
        reportEdit->SetText(generator->GetStatusText());
    periodGraph.SetSample(&generator->GetExtractedPeriod());
    Repaint(periodDisplay);
    if (ownerControl != nullptr)
    {
        ownerControl->Invalidate();
        // The owner's change event runs last, when the report text and period graph are already up
        // to date.
        ownerControl->ExecuteOnChange();
    }
}

void YAudioFileAnalysis::UpdateState()
{
    const bool loaded = HasSample();
    // With showReport set and no sample, this control is visible while reportEdit stays hidden.
    ShowIf(reportControl, loaded || showReport);
    ShowIf(sampleDisplay, loaded);
    ShowIf(periodDisplay, loaded);
    ShowIf(reportEdit, loaded);
    for (YControl* control : sampleOnlyControls)
        ShowIf(control, loaded);
    // Nothing is detached here when no sample is loaded; LoadPreset and RandomizePreset clear the
    // graph's pointer themselves before they touch the sample.
    if (loaded)
        sampleGraph.SetSample(&GetSample());
    const YSampleBuffer& period = generator->GetExtractedPeriod();
    if (period.GetStoredChannelCount() > 0 && period.GetLength() > 0)
        periodGraph.SetSample(&period);
    Relayout();
}

void YAudioFileAnalysis::OnAnalyseFile()
{
    try
    {
        // A file that fails to load leaves the panel's sample as it was.
        YSampleBuffer loaded;
        // A false result skips the block and leaves the sample, path and harmonics alone;
        // UpdateState still runs at the end.
        if (SelectAndLoadAudioFile(this, loaded, YString("Analyse audio file"), YString("AudioFileAnalysis"), nullptr,
                                   browseRoot))
        {
            YSampleBuffer& sample = GetSample();
            TakeSample(sample, loaded);
            // This path is what a preset carries, and LoadPreset reopens the file from it.
            generator->SampleFilePath = sample.fileName;
            sampleGraph.SetSample(&sample);
            Repaint(sampleDisplay);
            // A new file replaces the previous file's analysis.
            generator->AnalyzeSamplePitch();
            Refresh(true);
        }
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), 0x18));
    }
    UpdateState();
}

void YAudioFileAnalysis::OnAnalysisChange()
{
    generator->AnalyzeSamplePitch();
    Refresh(true);
}

void YAudioFileAnalysis::OnNewSeed()
{
    const uint64_t state = YRandomGenerator::Draw();
    // The shift drops the low 16 bits: a state of 0x123456789ABC gives the seed 0x12345678. A
    // state of 0xFFFFFFFF1234 would give 0xFFFFFFFF, which is replaced by 0.
    uint64_t seed = state >> 16;
    if (seed == 0xFFFFFFFFu)
        seed = 0;
    generator->Seed = seed;
    Refresh(true);
}

void YAudioFileAnalysis::OnGeneratorChange()
{
    Refresh(true);
}

bool YAudioFileAnalysis::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet,
                                    const YString& presetName)
{
    // The base class goes first, and if it fails no generator settings are written to the node.
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, presetName))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    generator->StoreHarmonicsGenerator(context);
    return true;
}

bool YAudioFileAnalysis::LoadPreset(YXMLNode& preset)
{
    // Mode 0 makes the same StoreHarmonicsGenerator call read the node that SavePreset wrote,
    // which also replaces SampleFilePath before it is used below.
    YStoreContext context(0, &preset);
    generator->StoreHarmonicsGenerator(context);
    YSampleBuffer& sample = GetSample();
    const YString path = generator->SampleFilePath;
    // The graph lets go of the sample before it is cleared or reloaded; UpdateState attaches it
    // again only if a sample is present.
    sampleGraph.SetSample(nullptr);
    if (path.IsEmpty() || !IsRegularFile(path))
        sample.Clear();
    else
    {
        try
        {
            sample.LoadFile(path);
        }
        catch (...)
        {
            // Clearing drops whatever a failed load left behind, so HasSample does not see a
            // partial file. The preset still counts as loaded.
            sample.Clear();
        }
    }
    Refresh(true);
    UpdateState();
    Relayout();
    return true;
}

void YAudioFileAnalysis::RandomizePreset()
{
    generator->Randomize(1.0);
    generator->GenerateHarmonics(generator->editedHarmonics);
    // Detach first, then clear, as in LoadPreset; UpdateState can then hide the sample controls.
    sampleGraph.SetSample(nullptr);
    GetSample().Clear();
    UpdateState();
    Refresh(true);
    Relayout();
}

} // namespace corvale
