/*
 * Turns control changes in the settings window into generator updates. A switch commits and
 * updates the generator directly, while loading or clearing a sample and loading a preset go
 * through AfterShapeChange, which also refreshes the enabled controls and the layout and queues
 * the change event. Harmonic knobs instead run the generator's indexed setting event.
 */
#include "gui/graphs/generators/YSignalGeneratorSettingsWindow.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "generators/YSignalGenerator.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "io/store/YStoreContext.h"

namespace corvale
{

YSignalGeneratorSettingsWindow::YSignalGeneratorSettingsWindow(YControl* parent, const YString& name,
                                                               YSignalGenerator* edited)
    : YControl(parent, name), generator(edited)
{
}

void YSignalGeneratorSettingsWindow::OnSwitchChange()
{
    generator->CommitState();
    generator->Update();
}

void YSignalGeneratorSettingsWindow::AfterShapeChange()
{
    generator->CommitState();
    generator->Update();
    for (YControl* control : customSampleControls)
        control->SetEnabled(generator->hasCustomSample);
    Relayout();
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YSignalGeneratorSettingsWindow::OnLoadSample()
{
    // A cancelled dialog or a caught exception returns before AfterShapeChange, so neither commits
    // the state nor queues a change event.
    try
    {
        YSampleBuffer sample;
        if (!SelectAndLoadAudioFile(this, sample, YString("Load a custom sample"), YString("AudioFileAnalysis"),
                                    nullptr, browseRoot))
            return;
        generator->SetCustomSample(sample);
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), 0x18));
        return;
    }
    AfterShapeChange();
}

void YSignalGeneratorSettingsWindow::OnClearSample()
{
    try
    {
        generator->ClearCustomSample();
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), 0x18));
        return;
    }
    AfterShapeChange();
}

void YSignalGeneratorSettingsWindow::OnHarmonicKnob(int32_t tag)
{
    if (tag < 0 || tag >= 2 * YSignalGenerator::kAddedHarmonics)
        return;
    // Tag 5 is odd, so it selects the phases, and 5 / 2 = 2 addresses harmonic 4.
    const auto setting = tag % 2 == 0 ? YSignalGenerator::kIndexedHarmonicLevels : YSignalGenerator::kIndexedHarmonicPhases;
    generator->indexedSettingChanged[setting].ExecuteImmediately(
        YSignalGeneratorSettingPayload{nullptr, generator, tag / 2});
}

bool YSignalGeneratorSettingsWindow::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet,
                                                const YString& presetName)
{
    // The base class must accept the preset first; if it refuses, the shape is not written.
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, presetName))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    generator->StoreShape(context);
    return true;
}

bool YSignalGeneratorSettingsWindow::LoadPreset(YXMLNode& preset)
{
    // StoreShape works in both directions: a context made with 0 reads the settings from the
    // preset, one made with kStoring writes them.
    YStoreContext context(0, &preset);
    generator->StoreShape(context);
    AfterShapeChange();
    return true;
}

} // namespace corvale
