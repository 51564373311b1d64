#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "core/YException.h"
#include "generators/YSignalGenerator.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/generators/YAudioFileAnalysis.h"
#include "gui/graphs/generators/YSignalGeneratorCustomShapeEditor.h"
#include "gui/graphs/generators/YSignalGeneratorSettingsWindow.h"
#include "gui/graphs/generators/YSignalGeneratorWindowBuild.h"
#include "gui/graphs/envelopes/YStepSequenceEditor.h"
#include "presets/YPresetManager.h"

#include <memory>

namespace corvale
{

// The sub-windows of the signal-generator editor: the custom shape editor, the step sequencer,
// the advanced settings and the harmonics generator.

namespace
{

constexpr const char* kStepSequencerHelp =
    "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have various "
    "numbers of steps each with a different value and shape. Note that for classic rectangular shapes the output can "
    "be very rough, hence it may be worth considering using <reference>Smoothness</reference> parameter to smooth out "
    "the resulting shape. This will use additional CPU power of course, but that should be negligible unless you "
    "modulate any of the signal generator parameters.";

constexpr const char* kCustomShapeHelp =
    "<name>Signal generator custom shape editor</name> controls the custom shape. You can edit virtually any shape "
    "that you can imagine and then blend it with the standard shapes, the step sequencer etc.";

// The musical axis text: the value with two decimals.
YString FormatBarPosition(const void*, double value)
{
    return YString::FromDouble(value, 2);
}

// A window of positive requested size that is shown counts as open.
bool IsOpenWindow(const YControl* window)
{
    return window != nullptr && window->size.width > 0 && window->size.height > 0 && window->IsShown();
}

} // namespace

YSignalGeneratorCustomShapeEditor::YSignalGeneratorCustomShapeEditor(YControl* owner, YSignalGenerator* edited)
    : YCustomShapeEditor(owner, YString(kLiteral, "SignalGenerator_EnvelopeEditor"),
                         YString(kLiteral, "Edit the signal shape"), edited->customShape),
      generator(edited)
{
    musicalScale.BuildMusicalSteps();
    SetHelp(YString(kLiteral, kCustomShapeHelp));
    GetPresets().SetTarget(&GetGraph(), YString(kLiteral, "YOscillatorCustomShape"), this, YString());
    YGraphEditor* graphs = GetGraphEditor();
    graphs->scaleX = &musicalScale;
    graphs->SetXTextFunction(&FormatBarPosition);
    graphs->rangeX[0] = 1.0;
    graphs->rangeX[1] = 5.0;
}

YSignalGeneratorCustomShapeEditor::~YSignalGeneratorCustomShapeEditor()
{
    // The graph editor is a child and goes with the control base after the scale: unhook it.
    if (YGraphEditor* graphs = GetGraphEditor(); graphs != nullptr && graphs->scaleX == &musicalScale)
        graphs->scaleX = nullptr;
}

// Both edit windows toggle the same way: a click on an open window closes and deletes it; any
// other click replaces whatever window is left (hidden or empty) by a fresh one, so a window
// never comes back with stale contents.
template <typename Create> static void ToggleEditWindow(YSignalGeneratorEditor& editor, YControl*& slot, Create create)
{
    const bool open = IsOpenWindow(slot);
    if (slot != nullptr)
    {
        YControl* window = slot;
        slot = nullptr;
        window->HideWindow();
        delete window;
    }
    if (open)
        return;
    std::unique_ptr<YControl> window;
    try
    {
        window = create();
    }
    catch (const YException&)
    {
        // The partly built window is gone; the click has no further effect.
        return;
    }
    window->onChange.Subscribe(&editor, [&editor](const YControlNotifyPayload&) { editor.OnValueChanged(); });
    slot = window.release();
    slot->ShowWindow();
}

void YSignalGeneratorEditor::ToggleCustomShapeEditor()
{
    ToggleEditWindow(*this, subWindows[kCustomShapeWindow],
                     [this] { return std::make_unique<YSignalGeneratorCustomShapeEditor>(this, generator); });
}

// Documentation export writes nothing while the control base has no export path.
void YSignalGeneratorEditor::ExportCustomShapeEditor() {}

void YSignalGeneratorEditor::ToggleStepSequencer()
{
    ToggleEditWindow(*this, subWindows[kStepSequencerWindow], [this] {
        auto window = std::make_unique<YStepSequenceEditor>(
            this, YString(kLiteral, "SignalGenerator_StepSequencer"), YString(kLiteral, "Step sequencer"),
            &generator->StepCount, generator->editedShape.steps, generator);
        window->SetHelp(YString(kLiteral, kStepSequencerHelp));
        return window;
    });
}

void YSignalGeneratorEditor::ExportStepSequencer() {}

// The settings and harmonics generator windows are kept when closed: the button hides an open
// window, shows a hidden one again, and builds one only when there is none.
template <typename Build> static void ToggleKeptWindow(YSignalGeneratorEditor& editor, YControl*& slot, Build build)
{
    if (slot != nullptr)
    {
        if (IsOpenWindow(slot))
            slot->HideWindow();
        else
            slot->ShowWindow();
        return;
    }
    std::unique_ptr<YControl> window;
    try
    {
        window.reset(build());
    }
    catch (const YException&)
    {
        return;
    }
    window->onChange.Subscribe(&editor, [&editor](const YControlNotifyPayload&) { editor.OnValueChanged(); });
    slot = window.release();
    slot->ShowWindow();
}

void YSignalGeneratorEditor::OpenSettings()
{
    ToggleKeptWindow(*this, subWindows[kSettingsWindow],
                     [this] { return BuildSignalGeneratorSettingsWindow(this, generator); });
}

void YSignalGeneratorEditor::ExportSettingsWindow() {}

void YSignalGeneratorEditor::OpenHarmonicsGenerator()
{
    ToggleKeptWindow(*this, subWindows[kHarmonicsGeneratorWindow],
                     [this] { return BuildHarmonicsGeneratorWindow(this, generator); });
}

void YSignalGeneratorEditor::ExportHarmonicsGenerator() {}

void YSignalGeneratorEditor::RandomizeHarmonics()
{
    // Ctrl: a random walk from the current settings; otherwise a new set.
    const bool walk = (GetKeyState() & 0x10) != 0;
    generator->Randomize(walk ? 0.1 : 1.0);
    generator->GenerateHarmonics(generator->editedHarmonics);
    generator->changed.store(true, std::memory_order_release);
    generator->harmonicsDirty.store(true, std::memory_order_release);
    CommitAndUpdate();
    Invalidate();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::DeleteSubWindow(SubWindow slot)
{
    YControl* window = subWindows[slot];
    subWindows[slot] = nullptr;
    if (window == nullptr)
        return;
    window->HideWindow();
    delete window;
}

void YSignalGeneratorEditor::RebuildSubWindows() {}

} // namespace corvale
