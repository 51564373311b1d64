/*
 * Lets the user edit a tuner display's settings record and keeps the analysers in step with it.
 * The controls work on a copy held by the window, which ReadSettings fills from the record and
 * WriteSettings writes back whole. A control change goes through OnEdit: copy to record, then the
 * apply step which that change needs, then a repaint. A loaded preset runs the other way, from the
 * record to the analysers and into the copy. The copy must match the record before a control
 * changes, because one edit overwrites all the record's fields that the window shows.
 */
#include "gui/meters/YTunerSettingsWindow.h"

#include "dsp/spectral/YPitchDetectionSettings.h"
#include "dsp/analysis/YPitchDetector.h"
#include "dsp/analysis/YTuner.h"
#include "gui/controls/YControlFlags.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/meters/YTunerDisplay.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/containers/YSwitcher.h"
#include "gui/standard/buttons/YValueButton.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/properties/YListProperty.h"
#include "plugin/parameters/YNumberProperty.h"

#include <algorithm>
#include <memory>

namespace corvale
{

namespace
{

// Captions at the left, centred vertically on one line.
constexpr int32_t kTunerCaptionAlignment = 0x18;
constexpr int32_t kTunerTopSide = 2;

YSharedCaption TunerCaption(const YString& text)
{
    return YSharedCaption(text, kTunerCaptionAlignment);
}

// A framed panel of the window's last layout with a spacer above a two-column grid; disabled
// without the analyser it edits.
YPanel* AddTunerPanel(YControl* window, const char* caption, bool enabled)
{
    // The window must already have a layout, as the panel goes into the last one in its list; with
    // an empty list the index would be -1.
    auto* panel = new YPanel(window, YString(kLiteral, "Tuner"), true);
    panel->SetCaption(YString(caption), 1);
    window->layouts[window->layouts.Count() - 1]->Add(panel);
    // A new layout is expected at the end of the panel's list, so the spacer goes into this one
    // and the controls added later go into the grid. Another layout made in between would change
    // where they land.
    new YSideLayout(panel, kTunerTopSide);
    auto* spacer = new YControl(panel, YString());
    spacer->minimalClientSize = YSize{8, 8};
    panel->layouts[panel->layouts.Count() - 1]->Add(spacer);
    new YGridLayout(panel, 2);
    panel->SetEnabled(enabled);
    return panel;
}

} // namespace

YTunerSettingsWindow::YTunerSettingsWindow(YTunerDisplay* shown)
    : YControl(YPopupWindow::GetPopupParent(shown), YString(kLiteral, "TunerSettings")), display(shown)
{
    // A display that is itself a window container gives no owner window; any other display passes
    // the window it sits in.
    YControl* ownerWindow = !shown->HasFlag(control_flags::kWindowContainer) ? shown->GetWindow() : nullptr;
    InitTopLevelWindow(ownerWindow, YString(kLiteral, "Tuner settings"), 1, YPoint{}, YSize{1, 1}, false);
    SetFlag(control_flags::kSaveSubControlState, false);

    // The display stores and loads the record; a loaded preset reaches both analysers.
    presets.SetTarget(display, YString(kLiteral, "TunerSettings"), nullptr, YString());
    // The loaded values are in the record by now, so the analysers take them first and the
    // controls follow. Invalidate is used instead of Actualise because the latter repaints only
    // while the display is enabled, and the preset may have switched it off.
    presets.PresetLoaded.Subscribe(this, [this](const YPresetManagerEventPayload&) {
        ApplyTunerSettings();
        ReadSettings();
        display->Invalidate();
    });
    CreatePresetBar(presets, this, true, false, true, true);
    AddCloseButton(*this, YSharedCaption());

    // The record's values, held into the controls' ranges first (on the record too).
    YPitchDetectionSettings& record = *display->GetSettings();
    // A stored 500 Hz becomes 480 here and a note of 130 becomes 127. Without this the copy could
    // start outside a control's range, and the next edit of another control would write that value
    // back.
    record.BaseFrequency.store(std::clamp(record.BaseFrequency.load(), 400.0, 480.0));
    record.PitchDetectionMode.store(std::clamp(record.PitchDetectionMode.load(), 0, 2));
    for (auto& note : record.Notes)
        note.store(std::clamp(note.load(), -1, 127));
    // No control exists yet, so this call only fills the copy, and the controls built below start
    // from the record's values.
    ReadSettings();

    new YSideLayout(this, kTunerTopSide);
    // The property points into the window's copy, so that copy has to live as long as the knob.
    // The unique_ptr holds the property during its set-up and gives it up in the call that makes
    // the knob.
    auto base = std::make_unique<YNumberProperty>(YValueHolder<double>(&edited.baseFrequency), 400.0, 480.0);
    base->defaultValue = 440.0;
    base->SetFormat(YString(kLiteral, "{0.2} Hz"));
    baseKnob = AddKnobToLastLayout(*this, YString(kLiteral, "Base frequency"),
                                   YString(kLiteral, "BaseFrequency"), base.release(), true);
    baseKnob->SetHelp(YString(
        "<name>Base frequency</name> defines the pitch standard, the predefined middle A frequency, which is "
        "normally 440Hz, but you may want to define it differently for specific musical purposes."));
    // The single-pitch view reads the new standard when it names the pitch; the targets of the
    // polyphonic view are recomputed at once, so that both views follow it.
    baseKnob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnEdit([this] { ApplyTunerNotes(); }); });

    YPanel* tunerPanel = AddTunerPanel(this, "Tuner settings", display->GetDetector() != nullptr);
    auto mode = std::make_unique<YPitchDetectionModeProperty>();
    mode->holder.pointer = &edited.mode;
    modeSwitcher = new YSwitcher(tunerPanel, YString(kLiteral, "PitchDetectionMode"), mode.release(), true, false);
    AddLabel(*tunerPanel, TunerCaption(YString(kLiteral, "Pitch detection mode")), modeSwitcher);
    // A new mode needs only the detector's settings applied again; its transform stays as it is,
    // unlike after a change of accuracy.
    modeSwitcher->onChange.Subscribe(this, [this](const YControlNotifyPayload&) {
        OnEdit([this] { ApplyPitchDetectionSettings(); });
    });
    accuracyBox = new YCheckBox(tunerPanel, YString(kLiteral, "HighAccuracy"),
                                TunerCaption(YString(kLiteral, "High accuracy detector")),
                                YBoolReference::Shared(&edited.highAccuracy));
    tunerPanel->layouts[tunerPanel->layouts.Count() - 1]->Add(accuracyBox);
    accuracyBox->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnEdit([this] { ApplyTunerAccuracy(); }); });

    YPanel* chordPanel = AddTunerPanel(this, "Chordpitch settings", display->GetTuner() != nullptr);
    // Slots count from 0 but names and captions from 1: slot 0 is "Note1" with the caption "Note
    // 1", slot 7 is "Note8".
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        auto note = std::make_unique<YMIDINoteProperty>(YValueHolder<int32_t>(&edited.notes[slot]), -1, 127);
        note->fineIncrement = 1;
        note->coarseIncrement = 10;
        YString name(kLiteral, "Note");
        name.Append(YString::FromInteger(slot + 1));
        YString caption(kLiteral, "Note ");
        caption.Append(YString::FromInteger(slot + 1));
        auto* button = new YValueButton(chordPanel, name, note.release(), true);
        AddLabel(*chordPanel, TunerCaption(caption), button);
        button->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnEdit([this] { ApplyTunerNotes(); }); });
        noteButtons[slot] = button;
    }
}

template <typename Apply>
void YTunerSettingsWindow::OnEdit(Apply apply)
{
    // The analysers read the record and not the copy, so the write has to come before the apply
    // step. With the knob at 442 Hz, the record holds 442 before the tuner computes its targets.
    WriteSettings();
    apply();
    display->Actualise();
}

void YTunerSettingsWindow::ReadSettings()
{
    const YPitchDetectionSettings& record = *display->GetSettings();
    edited.baseFrequency = record.BaseFrequency.load();
    edited.highAccuracy = record.HighAccuracy.load();
    edited.mode = record.PitchDetectionMode.load();
    for (int32_t slot = 0; slot < 8; ++slot)
        edited.notes[slot] = record.Notes[slot].load();
    // The null checks serve the call from the constructor, which comes before the controls are
    // made.
    for (YControl* control : {static_cast<YControl*>(baseKnob), static_cast<YControl*>(modeSwitcher),
                              static_cast<YControl*>(accuracyBox)})
        if (control != nullptr)
            control->Actualise();
    for (YValueButton* button : noteButtons)
        if (button != nullptr)
            button->Actualise();
}

void YTunerSettingsWindow::WriteSettings()
{
    YPitchDetectionSettings& record = *display->GetSettings();
    record.BaseFrequency.store(edited.baseFrequency);
    record.HighAccuracy.store(edited.highAccuracy);
    record.PitchDetectionMode.store(edited.mode);
    for (int32_t slot = 0; slot < 8; ++slot)
        record.Notes[slot].store(edited.notes[slot]);
}

void YTunerSettingsWindow::ApplyTunerSettings()
{
    if (YPitchDetector* detector = display->GetDetector())
    {
        // Settings come first, then the sample rate is set to the value it already has, which
        // makes the detector choose its transform again for the loaded accuracy.
        detector->ApplySettings();
        detector->SetSampleRate(detector->GetSampleRate());
    }
    ApplyTunerNotes();
}

void YTunerSettingsWindow::ApplyPitchDetectionSettings()
{
    if (YPitchDetector* detector = display->GetDetector())
        detector->ApplySettings();
}

void YTunerSettingsWindow::ApplyTunerAccuracy()
{
    // Passing the detector its own rate changes no rate; it is the way to have the transform
    // rebuilt after the accuracy changed.
    if (YPitchDetector* detector = display->GetDetector())
        detector->SetSampleRate(detector->GetSampleRate());
}

void YTunerSettingsWindow::ApplyTunerNotes()
{
    // One call covers all eight notes, so a changed note and a changed base frequency can share
    // this step.
    if (YTuner* tuner = display->GetTuner())
        tuner->UpdateTargetFrequencies();
}

} // namespace corvale
