/*
 * Builds the two windows of a signal generator, the advanced settings and the harmonics generator,
 * out of controls that edit the generator's own fields through pointers. Change events then tell
 * the window, run the generator's setting events or commit its state, depending on the helper that
 * made the control. Controls go into the last layout of their panel, so the order in which layouts
 * and controls are created decides the result. Both entry points own the window in a unique_ptr
 * while building, subscribe it to the generator's changed event and release it to the caller. The
 * generator has to outlive both windows.
 */
#include "gui/graphs/generators/YSignalGeneratorWindowBuild.h"

#include "generators/YSignalGenerator.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YControlFlags.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "audiofiles/YSampleBuffer.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/graphs/generators/YAudioFileAnalysis.h"
#include "gui/graphs/generators/YEnableSwitchItem.h"
#include "gui/graphs/envelopes/YEnvelopeEditor.h"
#include "gui/graphs/YGraphEditor.h"
#include "core/threads/YScopedLock.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/containers/YSwitcher.h"
#include "plugin/properties/YListProperty.h"
#include "gui/graphs/generators/YSignalGeneratorSettingsWindow.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/containers/YPresetBarItem.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/drawing/YStandardNames.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPhaseParameter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace corvale
{

namespace
{

// Shared by the captions of switches, buttons, labels and the error box in this code. The settings
// window's own handlers pass the literal 0x18 for their error boxes, so a change here does not
// reach those.
constexpr int32_t kSettingsCaptionAlignment = 0x18;
constexpr int32_t kTopSide = 2;
constexpr int32_t kBottomSide = 3;

YSharedCaption SettingsCaption(const char* text)
{
    return YSharedCaption(YString(text), kSettingsCaptionAlignment);
}

// A framed panel stacked at the top of its column.
YPanel* AddColumnPanel(YControl* column, const char* name, const char* caption, const char* help)
{
    auto* panel = new YPanel(column, YString(name), true);
    panel->SetCaption(YString(caption), 1);
    panel->SetHelp(YString(help));
    // Being a child of the column does not place the panel; the column's last layout does. The
    // column therefore needs a layout before this call, since with none the index would be -1.
    column->layouts[column->layouts.Count() - 1]->Add(panel);
    return panel;
}

// A change of the control also runs the window's change event with the same payload.
void ForwardToWindow(YControl* control, YControl* window)
{
    // The window's listeners run inside the control's own change event, unlike the event that
    // AfterShapeChange puts into the global queue. A slow listener therefore holds up the control
    // that is being dragged.
    control->onChange.Subscribe(window, [window](const YControlNotifyPayload& payload) {
        window->onChange.ExecuteImmediately(payload);
    });
}

// A change of the control also runs the generator's event of that setting.
void ForwardToSetting(YControl* control, YControl* window, YSignalGenerator* generator,
                      YSignalGenerator::Setting setting)
{
    // The index -1 stands for a setting that has no index. The harmonic events sent by
    // OnHarmonicKnob carry 0 to 6 in the same field.
    control->onChange.Subscribe(window, [generator, setting](const YControlNotifyPayload&) {
        generator->settingChanged[setting].ExecuteImmediately(YSignalGeneratorSettingPayload{nullptr, generator, -1});
    });
}

// A header item's change runs the window's change event with the item's value, then commits and
// updates the generator.
void ForwardItemChange(YControlItem* item, YSignalGeneratorSettingsWindow* window)
{
    // Header items deliver their own payload type, so a control payload is put together from its
    // queue and value with the window as the control. The window's listeners run before the
    // generator commits. Check boxes made by AddSwitch take a shorter way and go straight to
    // OnSwitchChange.
    item->onChange.Subscribe(window, [window](const YControlItemPayload& payload) {
        window->onChange.ExecuteImmediately(YControlNotifyPayload{payload.queue, window, payload.value});
        window->OnSwitchChange();
    });
}

// The generator's switches are bools; the items share them as bytes holding 0 or 1.
uint8_t* FlagCell(bool* flag)
{
    // This relies on bool taking one byte. Writing anything but 0 or 1 through the returned
    // pointer would make a later read of the bool undefined.
    return reinterpret_cast<uint8_t*>(flag);
}

// The "Enable" header item of a panel or editor, bound to the generator's switch; it keeps the
// control's active look equal to the switch.
YEnableSwitchItem* AddEnableItem(YControl* control, YSignalGeneratorSettingsWindow* window, bool* flag)
{
    YSharedCaption caption("Enable", YStandardNames::FindIcon(YString(kLiteral, "enable")), YCaption::kImageLeft);
    // The constructor used here takes an icon and its side but no alignment, so the alignment is
    // set afterwards through Edit, before the caption goes to the item.
    caption.Edit().alignment = kSettingsCaptionAlignment;
    auto* item = new YEnableSwitchItem(control, control, caption, true, FlagCell(flag));
    control->AddItem(item);
    ForwardItemChange(item, window);
    return item;
}

// One row of a knob table: the names, the field to edit, its range and the event to run. Tables of
// these rows hold no generator pointer, so AddGeneratorKnob can apply them to the generator it is
// given.
struct KnobRow
{
    const char* name;
    const char* caption;
    // A pointer to a member, resolved against editedShape when the knob is made. The knob then
    // edits that field in place.
    double YSignalGenerator::ShapeSettings::*value;
    double minimum;
    double maximum;
    double defaultValue;
    // Matches the place of 0 within the range as a fraction: rows from -1 to 1 use 0.5, and rows
    // that start at 0 use 0.0. Changing a range means checking this value too.
    double origin;
    // True selects YPhaseProperty for the value, false YPercentProperty.
    bool phase;
    YSignalGenerator::Setting setting;
};

// Needs a layout on the panel first. A knob made here runs the window's event and the event of its
// setting, but in contrast to a switch it calls neither CommitState nor Update. Creating it can
// already change the generator, because MakeGeneratorProperty limits the stored value to the row's
// range.
YKnob* AddGeneratorKnob(YControl* panel, YControl* window, YSignalGenerator* generator, const KnobRow& row)
{
    YKnob* knob = AddKnobToLastLayout(*panel, YString(row.caption), YString(row.name),
                                      MakeGeneratorProperty(&(generator->editedShape.*row.value), row.minimum,
                                                            row.maximum, row.defaultValue, row.origin,
                                                            row.phase),
                                      true);
    ForwardToWindow(knob, window);
    ForwardToSetting(knob, window, generator, row.setting);
    return knob;
}

YCheckBox* AddSwitch(YControl* panel, YSignalGeneratorSettingsWindow* window, const char* name, const char* caption,
                     bool* value, const char* help)
{
    // The box shares the bool itself, so the generator's field changes with the box and
    // OnSwitchChange needs no value. The pointer must stay valid as long as the box exists.
    auto* box = new YCheckBox(panel, YString(name), SettingsCaption(caption), YBoolReference::Shared(value));
    box->SetHelp(YString(help));
    box->onChange.Subscribe(window, [window](const YControlNotifyPayload&) { window->OnSwitchChange(); });
    panel->layouts[panel->layouts.Count() - 1]->Add(box);
    return box;
}

// Connects nothing: the caller has to subscribe to onClick on the returned button. Both windows
// use this helper, and as with switches the panel must already have a layout.
YButton* AddPanelButton(YControl* panel, const char* name, const char* caption, const char* help)
{
    auto* button = new YButton(panel, YString(name), SettingsCaption(caption));
    button->Initialize();
    button->SetHelp(YString(help));
    panel->layouts[panel->layouts.Count() - 1]->Add(button);
    return button;
}

void BuildSettingsPanel(YControl* column, YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    YPanel* panel = AddColumnPanel(column, "Settings", "Settings",
                                   "<name>Settings panel</name> contains some global settings of the oscillator.");
    panel->SetFlag(control_flags::kCollapsable, true);
    // The result of new is not kept because the layout registers itself with the panel. It has to
    // come before the switches, which go into the panel's last layout.
    new YGridLayout(panel, 2);
    AddSwitch(panel, window, "Normalize", "Normalize", &generator->Normalize,
              "<name>Normalize</name> switch enables normalization to -1..+1. It is generally desirable since even if "
              "you draw a custom shape, you usually want it to have the full range. You may want to disable it if you "
              "want to create some custom shapes, where the level actually matters.");
    YCheckBox* invert = AddSwitch(panel, window, "Invert", "Invert", &generator->Invert,
                                  "<name>Invert</name> switch simply inverts the output shape vertically.");
    // Invert is the one switch in this panel that also runs its own setting event; the others just
    // commit and update.
    ForwardToSetting(invert, window, generator, YSignalGenerator::kSettingInvert);
    AddSwitch(panel, window, "Crossfading", "Enable crossfading", &generator->InterpolateShapeChanges,
              "<name>Enable crossfading</name> enables interpolation between shapes when the shape is changing. This "
              "requires more CPU, but can avoid zipper noise when the shape is being modulated for example.");
    // The position switch is the process-wide setting; only generators that show a position have it.
    if (generator->GetDisplayPosition() >= 0.0)
    {
        // The process-wide setting is read with load and written with store, so the box cannot
        // share its memory as the other switches do. It takes a copy as its start value and the
        // handler stores the new state. OnSwitchChange is not called, since nothing in the
        // generator changes. The test for a position is made once, when the window is built.
        auto* position = new YCheckBox(panel, YString(kLiteral, "Position"), SettingsCaption("Show position"),
                                       YBoolReference::StartValue(YSignalGenerator::ShowHighlightPosition.load()));
        position->SetHelp(YString("<name>Show position</name> makes the editor display a position indicator."));
        position->onChange.Subscribe(window, [position](const YControlNotifyPayload&) {
            YSignalGenerator::ShowHighlightPosition.store(position->IsChecked());
        });
        panel->layouts[panel->layouts.Count() - 1]->Add(position);
    }
    AddSwitch(panel, window, "Interpolate10", "Interpolate between 1 and 0", &generator->Interpolate10,
              "<name>Interpolate between 1 and 0</name> smoothens the discontinuity between 1 and 0 values, which is "
              "inevitable for shapes such as saw or rect for example. However when this is a high frequency "
              "oscillator (HFO), this discontinuity is what creates the highest frequencies, so it is actually "
              "desirable. When using it as an LFO, you may also want the discontinuity in some extreme cases.");
}

void BuildCustomSamplePanel(YControl* column, YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    YPanel* panel = AddColumnPanel(
        column, "CustomSample", "Custom sample",
        "<name>Custom sample panel</name> contains parameters of the custom sample that you can load and mix with the "
        "other sources. Do NOT confuse this with a sampler, the custom sample is taken as one period of the waveform. "
        "It can be used for creative effects and it can be used to import a custom waveform. The custom sample is "
        "then stored with limited precision within the settings, so the sample does not need to be kept on the "
        "system, but note that these settings may be quite large. To limit the space required by the settings, the "
        "sample is stored only if the depth is not 0%, meaning only if the sample is actually used.");
    new YGridLayout(panel, 2);
    // Depth writes editedShape.sampleDepth, the same value the preview reads to decide whether it
    // shows its custom sample text.
    YKnob* depth = AddGeneratorKnob(panel, window, generator,
                                    KnobRow{"Depth", "Depth", &YSignalGenerator::ShapeSettings::sampleDepth, 0.0, 1.0,
                                            0.0, 0.0, false, YSignalGenerator::kSettingSampleDepth});
    depth->SetHelp(YString(
        "<name>Depth</name> controls the amount of custom sample mix. 0% means the sample is not used even if there "
        "actually is one loaded. 100% means the sample completely overrides the basic shape, custom shape, step "
        "sequencer... However, transformations are still performed on the sample."));
    // From here on this is the panel's last layout, so the two buttons go to the bottom side while
    // the knob stays in the grid. Moving this line above the knob would put the knob down there as
    // well.
    new YSideLayout(panel, kBottomSide);
    YButton* load = AddPanelButton(
        panel, "Load", "Load sample",
        "<name>Load sample</name> button displays a file selection window, which lets you select the custom sample "
        "file.");
    load->onClick.Subscribe(window, [window](const YButtonValuePayload&) { window->OnLoadSample(); });
    YButton* clear = AddPanelButton(panel, "Clear", "Clear sample",
                                    "<name>Clear sample</name> button removes the custom sample if it has been loaded.");
    clear->onClick.Subscribe(window, [window](const YButtonValuePayload&) { window->OnClearSample(); });
    // Depth and Clear are listed because they have no use without a sample. Load stays out of the
    // list and so remains usable, as it is the way to get a sample. The first enabling is done by
    // BuildSignalGeneratorSettingsWindow, later ones by AfterShapeChange.
    window->customSampleControls.Add(depth);
    window->customSampleControls.Add(clear);
}

void BuildShapePanel(YControl* column, YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    using S = YSignalGenerator::ShapeSettings;
    YPanel* panel = AddColumnPanel(
        column, "Shape", "Shape",
        "<name>Shape panel</name> contains parameters performing various transformations on the signal shape. Please "
        "note that most transformation require a significant amount of CPU resources, so you should not automate or "
        "modulate the signal shape if you are using them.");
    new YGridLayout(panel, 4);
    // The four rows share the range -1 to 1 with default 0. Phase alone sets the phase flag and so
    // gets a phase property instead of a percentage.
    const KnobRow rows[] = {
        {"Phase", "Phase", &S::Phase, -1.0, 1.0, 0.0, 0.5, true, YSignalGenerator::kSettingPhase},
        {"Skew", "Skew", &S::Skew, -1.0, 1.0, 0.0, 0.5, false, YSignalGenerator::kSettingSkew},
        {"FullSkew", "Full skew", &S::FullSkew, -1.0, 1.0, 0.0, 0.5, false, YSignalGenerator::kSettingFullSkew},
        {"Halve", "Halve", &S::Halve, -1.0, 1.0, 0.0, 0.5, false, YSignalGenerator::kSettingHalve},
    };
    for (const KnobRow& row : rows)
        AddGeneratorKnob(panel, window, generator, row);
}

void BuildHarmonicsPanel(YControl* column, YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    YPanel* panel = AddColumnPanel(column, "Harmonics", "Harmonics",
                                   "<name>Harmonics panel</name> lets you add separate harmonics of the original signal.");
    // A row has three cells: label, level and phase. This pointer is kept, unlike those of other
    // grids, because cells are skipped and filled through it below.
    auto* grid = new YGridLayout(panel, 3);
    // The fundamental lives in its own field outside the harmonics array and defaults to 1, while
    // the added harmonics default to 0.
    auto* fundamental = new YValueButton(panel, YString(kLiteral, "1"),
                                         MakeGeneratorProperty(&generator->Fundamental, -1.0, 1.0, 1.0, 0.5, false), true);
    AddLabel(*panel, SettingsCaption("1"), fundamental);
    // The fundamental has no phase control, so its third cell is skipped. Without this the label
    // of harmonic 2 would slide into the first row.
    grid->NextCell();
    ForwardToWindow(fundamental, window);
    // The fundamental has no index among the added harmonics, so it cannot use OnHarmonicKnob and
    // commits like a switch.
    fundamental->onChange.Subscribe(window, [window](const YControlNotifyPayload&) { window->OnSwitchChange(); });
    for (int32_t n = 2; n <= 8; ++n)
    {
        // The arrays start at the second harmonic: harmonic 2 is index 0 and harmonic 8 is index
        // 6.
        const int32_t k = n - 2;
        const YString number = YString::FromInteger(n);
        auto* level = new YValueButton(
            panel, number, MakeGeneratorProperty(&generator->editedShape.harmonics[k], -1.0, 1.0, 0.0, 0.5, false), true);
        AddLabel(*panel, YSharedCaption(number, kSettingsCaptionAlignment), level);
        // Gives names such as "2phase", which keeps the phase control apart from the level control
        // named "2".
        YString phaseName = number;
        phaseName.Append("phase");
        auto* phase = new YValueButton(
            panel, phaseName, MakeGeneratorProperty(&generator->editedShape.harmonicPhases[k], 0.0, 1.0, 0.0, 0.0, true),
            true);
        // AddLabel places the level together with its label. The phase has no label and goes
        // straight into the grid as the third cell.
        grid->Add(phase);
        const struct
        {
            YValueButton* button;
            int32_t tag;
        } tagged[] = {{level, 2 * k}, {phase, 2 * k + 1}};
        // For harmonic 4, k is 2 and the tags are 4 and 5. OnHarmonicKnob undoes this: the
        // remainder by 2 selects level or phase, and tag / 2 gives back k.
        for (const auto& item : tagged)
        {
            ForwardToWindow(item.button, window);
            // Copied so that the lambda holds the number itself; the tagged array is gone by the
            // time a button changes.
            const int32_t tag = item.tag;
            item.button->onChange.Subscribe(window,
                                            [window, tag](const YControlNotifyPayload&) { window->OnHarmonicKnob(tag); });
        }
    }
}

void BuildPostProcessingPanel(YControl* column, YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    using S = YSignalGenerator::ShapeSettings;
    YPanel* panel =
        AddColumnPanel(column, "PostProcessing", "Post-processing",
                       "<name>Post-processing panel</name> lets you post-process the shape after all the previous "
                       "generator items.");
    // Wrap is a checkable item in the panel's header, not a check box in the grid. Its checked
    // state is the PostWrap field itself, shared below as a byte.
    auto* wrap = new YControlItem(panel, YString(kLiteral, "Wrap"), SettingsCaption("Wrap"),
                                  YControlItem::kFlagShown | YControlItem::kFlagCheckable);
    wrap->ShareCheckedCell(FlagCell(&generator->editedShape.PostWrap));
    panel->AddItem(wrap);
    ForwardItemChange(wrap, window);
    AddEnableItem(panel, window, &generator->editedShape.PostEnable);
    new YGridLayout(panel, 4);
    AddGeneratorKnob(panel, window, generator,
                     KnobRow{"Offset", "Offset", &S::PostAdd, -1.0, 1.0, 0.0, 0.5, false, YSignalGenerator::kSettingPostAdd});
    // Scale is the one knob of this window whose range goes past 1: a stored 12 would be pulled
    // back to 10 when the window opens.
    AddGeneratorKnob(panel, window, generator,
                     KnobRow{"Scale", "Scale", &S::PostScale, 0.0, 10.0, 1.0, 0.0, false,
                             YSignalGenerator::kSettingPostScale});
}

void BuildTransformations(YSignalGeneratorSettingsWindow* window, YSignalGenerator* generator)
{
    auto* panel = new YPanel(window, YString(kLiteral, "Transformations"), true);
    panel->SetCaption(YString(kLiteral, "Transformations"), 1);
    panel->SetFlag(control_flags::kCollapsable, true);
    // The panel is made the window's client control and is not added to the side layout that holds
    // the two columns.
    YControl::SetClientControl(window, panel);
    new YStackLayout(panel, 0);
    // The table itself is temporary, but the envelope and enable pointers in it lead into the
    // generator and are kept by the editors and their header items.
    const struct
    {
        const char* name;
        const char* caption;
        YEnvelope* envelope;
        const char* help;
        bool* enable;
    } editors[] = {
        {"Transform", "Shape", &generator->transformCurve,
         "<name>Shape transformation graph</name> lets you perform arbitrary modification of the graph shape. "
         "Basically this graph lets you modify the shape \"in time\". The Y axis represents the position in the source "
         "signal related to the position in the target signal. The best way to check what it does is simply to try "
         "it.",
         &generator->TransformEnable},
        {"AmplitudeTransform", "Amplitude", &generator->amplitudeCurve,
         "<name>Amplitude transformation graph</name> lets you perform arbitrary modification of the graph amplitude. "
         "Basically this graph lets you modify the shape's level, vertical axis. The X axis represents the original "
         "values, the Y axis defines the resulting values. The best way to check what it does is simply to try it.",
         &generator->AmplitudeTransformEnable},
    };
    for (const auto& item : editors)
    {
        // The editor works on the generator's curve through the pointer, so no copying back is
        // needed when it changes.
        auto* editor = new YEnvelopeEditor(panel, YString(item.name), item.envelope, YString(item.caption), 220, false);
        editor->SetHelp(YString(item.help));
        panel->layouts[panel->layouts.Count() - 1]->Add(editor);
        // Two subscriptions serve two purposes: this one tells the window's listeners, the next
        // one commits and updates the generator with the edited curve.
        ForwardToWindow(editor, window);
        editor->onChange.Subscribe(window, [window](const YControlNotifyPayload&) { window->OnSwitchChange(); });
        AddEnableItem(editor, window, item.enable);
    }
    // One enabled transformation is enough to open the panel expanded. This is decided while
    // building; switching a transformation later does not pass through here.
    if (!generator->TransformEnable && !generator->AmplitudeTransformEnable)
        panel->SetCollapsed(true);
}


// A shorter kind of KnobRow for the harmonics window. It has no maximum, since AddHarmonicsKnobs
// fixes that at 1, no origin, which is derived from the minimum, and no setting event.
struct HarmonicsKnob
{
    const char* name;
    const char* caption;
    // Resolved against editedHarmonics, not editedShape as in KnobRow.
    double YSignalGenerator::HarmonicsSettings::*value;
    double minimum;
    double defaultValue;
    const char* help;
};

void AddHarmonicsKnobs(YControl* panel, YAudioFileAnalysis* window, YSignalGenerator* generator,
                       const HarmonicsKnob* rows, int32_t count)
{
    // The count comes from the caller and must not exceed the number of rows, as nothing here can
    // check it.
    for (int32_t i = 0; i < count; ++i)
    {
        const HarmonicsKnob& row = rows[i];
        // A minimum of -1 gives origin 0.5, the middle of -1 to 1, and a minimum of 0 gives 0.0.
        // Another negative minimum, such as -0.5, would still get 0.5 and need its own rule.
        YKnob* knob = AddKnobToLastLayout(
            *panel, YString(row.caption), YString(row.name),
            MakeGeneratorProperty(&(generator->editedHarmonics.*row.value), row.minimum, 1.0, row.defaultValue,
                                  row.minimum < 0.0 ? 0.5 : 0.0, false),
            true);
        knob->SetHelp(YString(row.help));
        // These knobs report to OnGeneratorChange alone; they run neither the window's change
        // event nor a setting event of the generator.
        knob->onChange.Subscribe(window, [window](const YControlNotifyPayload&) { window->OnGeneratorChange(); });
    }
}

bool IsRegularSampleFile(const YString& path)
{
    std::error_code ignored;
    // The overload with an error code returns false for a missing or unreachable path instead of
    // throwing. The path is passed on as UTF-16, so characters outside ASCII keep their meaning.
    return !path.IsEmpty() && std::filesystem::is_regular_file(std::filesystem::path(path.ToU16String()), ignored);
}

// The window's presets of their own type with the "Random" button (random settings from those
// presets), the bar with the name, arrows and random preset, and the clipboard buttons.
void BuildWindowPresets(YPresetManager& presets, YPresetTarget* target, YControl* window, const char* type)
{
    // The target comes first, before the controls that work on the manager are made. The type
    // string differs between the two windows, which keeps their presets apart.
    presets.SetTarget(target, YString(type), nullptr, YString());
    YPresetBarItem* random = CreateRandomButton(presets, window, true);
    // The lambda keeps a reference to the manager after this function has returned. That holds
    // because both callers pass the manager that is a member of the subscribing window.
    random->onClick.Subscribe(window,
                              [&presets, window](const YControlItemPayload&) { ApplyRandomSettings(presets, window); });
    CreatePresetBar(presets, window, true, false, true, true);
    CreateClipboardButtons(presets, window);
}

} // namespace

void ApplyRandomSettings(YPresetManager& presets, YControl* control)
{
    const YPresetManager::YRandomizeOutcome outcome = presets.RandomizeFromPresets();
    // A load that failed part-way still changed what the control shows: its message is shown,
    // and the control is laid out again like after any load.
    if (!outcome.errorMessage.IsEmpty())
        ShowErrorMessage(control, YSharedCaption(outcome.errorMessage, kSettingsCaptionAlignment));
    // The message and this flag are tested separately, so a partly failed load goes through both
    // branches, and a failure that loaded nothing leaves the layout alone.
    if (outcome.loaded)
    {
        control->ResetPlacement();
        control->Relayout();
    }
}

YValueProperty* MakeGeneratorProperty(double* value, double minimum, double maximum, double defaultValue,
                                      double origin, bool phase)
{
    // A stored value outside the control's range is held into it, on the generator too.
    *value = std::clamp(*value, minimum, maximum);
    // Holds the property until the end, so an exception while it is being set up does not leak it.
    std::unique_ptr<YNumberProperty> property;
    if (phase)
        property = std::make_unique<YPhaseProperty>(YValueHolder<double>(value), minimum, maximum);
    else
        property = std::make_unique<YPercentProperty>(YValueHolder<double>(value), minimum, maximum);
    property->defaultValue = defaultValue;
    property->origin = origin;
    property->SetFormat(YString());
    return property.release();
}

YSignalGeneratorSettingsWindow* BuildSignalGeneratorSettingsWindow(YControl* editor, YSignalGenerator* generator)
{
    // Owned here until release at the end: if a step of the build throws, the window is destroyed
    // together with what it owns.
    auto window = std::make_unique<YSignalGeneratorSettingsWindow>(
        YPopupWindow::GetPopupParent(editor), YString(kLiteral, "SignalGenerator_AdvancedSettings"), generator);
    // The owner is the window the editor sits in. It stays null when there is no editor or when
    // the editor is itself a window container.
    YControl* ownerWindow =
        editor != nullptr && !editor->HasFlag(control_flags::kWindowContainer) ? editor->GetWindow() : nullptr;
    window->InitTopLevelWindow(ownerWindow, YString(kLiteral, "Advanced settings"), 1, YPoint{}, YSize{1, 1}, false);
    window->SetFlag(control_flags::kSaveSubControlState, false);
    window->minimalClientSize.width = 300;
    AddCloseButton(*window, YSharedCaption());
    // The window is both the preset target, through SavePreset and LoadPreset, and the parent of
    // the preset controls.
    BuildWindowPresets(window->presets, window.get(), window.get(), "YOscillator_AdvancedSettings");

    new YSideLayout(window.get(), kTopSide);
    auto* left = new YPanel(window.get(), YString(kLiteral, "Left"), false);
    auto* right = new YPanel(window.get(), YString(kLiteral, "Right"), false);
    // The columns go side by side into the window's layout, and each gets a layout of its own.
    // AddColumnPanel depends on that inner layout, so it must exist before the panels are built.
    for (YPanel* column : {left, right})
    {
        window->layouts[window->layouts.Count() - 1]->Add(column);
        new YSideLayout(column, kTopSide);
    }
    // The call order is the stacking order: Settings, Custom sample and Shape in the left column,
    // Harmonics and Post-processing in the right one.
    BuildSettingsPanel(left, window.get(), generator);
    BuildCustomSamplePanel(left, window.get(), generator);
    BuildShapePanel(left, window.get(), generator);
    BuildHarmonicsPanel(right, window.get(), generator);
    BuildPostProcessingPanel(right, window.get(), generator);
    BuildTransformations(window.get(), generator);

    // The lambda needs a plain pointer, as the unique_ptr gives up the window below. The address
    // itself stays the same after the release.
    YSignalGeneratorSettingsWindow* built = window.get();
    generator->changedEvent.Subscribe(built, [built](const YSignalGeneratorEventPayload&) { built->Actualise(); });
    // Has to follow BuildCustomSamplePanel, which fills this list; before that call it would be
    // empty and the controls would keep their default state.
    YControl::SetControlsEnabled(built->customSampleControls, generator->hasCustomSample);
    return window.release();
}

YAudioFileAnalysis* BuildHarmonicsGeneratorWindow(YControl* editor, YSignalGenerator* generator)
{
    using H = YSignalGenerator::HarmonicsSettings;
    auto window = std::make_unique<YAudioFileAnalysis>(YPopupWindow::GetPopupParent(editor),
                                                       YString(kLiteral, "SignalGenerator_Harmonics_Generator"),
                                                       generator, editor);
    // The same object as window, used for the lambdas and calls below; ownership stays with the
    // unique_ptr until the end.
    YAudioFileAnalysis* built = window.get();
    YControl* ownerWindow =
        editor != nullptr && !editor->HasFlag(control_flags::kWindowContainer) ? editor->GetWindow() : nullptr;
    built->InitTopLevelWindow(ownerWindow, YString(kLiteral, "Harmonics generator"), 1, YPoint{}, YSize{1, 1}, false);
    built->SetCaptionType(2);
    built->SetFlag(control_flags::kSaveSubControlState, false);
    built->SetHelp(YString("<name>Harmonics generator</name> is a powerful tool, that can generate various "
                           "harmonics-based timbres and even analyze a sample file and extract harmonics from it."));
    AddCloseButton(*built, YSharedCaption());
    // The same arrangement as in the settings window, but under another type string, so neither
    // window lists the other's presets.
    BuildWindowPresets(built->presets, built, built, "YOscillator_HarmonicGenerator");

    new YSideLayout(built, kTopSide);
    auto* generatorPanel = new YPanel(built, YString(kLiteral, "Generator"), true);
    generatorPanel->SetCaption(YString(kLiteral, "Generator"), 1);
    generatorPanel->SetHelp(YString(
        "<name>Generator panel</name> contains parameters of the harmonics generator. By changing any of the "
        "parameters, the harmonics are changed, however only <reference>Random seed</reference> button changes the "
        "structure completely. The other parameters can be used to tweak the results."));
    auto* postPanel = new YPanel(built, YString(kLiteral, "PostProcessor"), true);
    postPanel->SetCaption(YString(kLiteral, "Post-processor"), 1);
    postPanel->SetHelp(YString(
        "<name>Post-processor panel</name> contains parameters of the harmonics post-processor. The generator and "
        "sample analyzer first create a series of harmonics, the timbre. These harmonics are mixed depending on the "
        "<reference>Sample ratio</reference> parameter. After that the post-processor is engaged, which can further "
        "transform the harmonics in several ways."));
    // The generator panel is added before the post-processor, which fixes their order. The
    // analyzer panel made later is not added here but becomes the client control.
    built->layouts[built->layouts.Count() - 1]->Add(generatorPanel);
    built->layouts[built->layouts.Count() - 1]->Add(postPanel);

    new YGridLayout(generatorPanel, 4);
    // The two numbers in a row are the minimum and the default, not a range: Harmonicity runs from
    // -1 to 1 and starts at 0.5, and Slope runs over the same range and starts at -0.5.
    const HarmonicsKnob generatorKnobs[] = {
        {"Harmonicity", "Harmonicity", &H::Harmonicity, -1.0, 0.5,
         "<name>Harmonicity</name> controls the ratio between natural harmonics and those which sound disharmonic "
         "(despite the title \"harmonics\"). Assuming that the 1st harmonic is the fundamental, 2nd harmonic is 1 "
         "octave above, 4th is 2 octaves above, both can be considered very natural. 3rd harmonic is 1 octave and a "
         "5th above the fundamental, and is still pretty harmonic, but less than the octaves. 5th harmonic is 2 "
         "octaves and a major 3rd above the fundamental. Such a tone may sound very disharmonic, in minor scales for "
         "example. Higher harmonics are often very disharmonic and produce typical ringing timbres. <p>When "
         "harmonicity parameter is set to 100%, only octaves are allowed. By lowering the value more and more "
         "disharmonics are created and with 0% all frequencies are allowed. For values below 0% disharmonics are "
         "preferred, hence you can expect more ringing timbres."},
        {"Slope", "Slope", &H::Slope, -1.0, -0.5,
         "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. When 0%, the higher "
         "harmonics have the same levels as lower ones. Typically you use values below 0%, which attenuates the "
         "higher harmonics making the resulting sound darker. Similarly values above 0% make the sound brighter."},
        {"Fullness", "Fullness", &H::Fullness, 0.0, 0.5,
         "<name>Fullness</name> controls the number of generated harmonics. With values around 0% the resulting "
         "timbers will contain only a few harmonics making the sound clear. Higher values increase number of "
         "harmonics making the timbre rich."},
        {"FundamentalMinimum", "Fundamental", &H::FundamentalMinimum, 0.0, 0.75,
         "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic). Most sounds have "
         "a very strong fundamental as it carries the pitch."},
    };
    // The 4 is the number of rows above. A row added without raising it would get no knob, and a
    // larger number would read past the array.
    AddHarmonicsKnobs(generatorPanel, built, generator, generatorKnobs, 4);
    // Later additions to this panel go to its bottom side, which puts the seed button below the
    // knobs.
    new YSideLayout(generatorPanel, kBottomSide);
    YButton* seed = AddPanelButton(generatorPanel, "NewSeed", "Random seed",
                                   "<name>Random seed</name> button generates a new series of harmonics. Pressing "
                                   "this button will create a whole new timbre.");
    seed->onClick.Subscribe(built, [built](const YButtonValuePayload&) { built->OnNewSeed(); });

    new YGridLayout(postPanel, 4);
    // Five knobs in a grid of four leave Harmonize on a second row. Sharpen is the one that goes
    // below 0, and each default here is 0.
    const HarmonicsKnob postKnobs[] = {
        {"Sharpen", "Sharpen", &H::Sharpen, -1.0, 0.0,
         "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% decrease the level of "
         "quiet harmonics, while values above 0% increase their level."},
        {"Noise", "Noise", &H::Noise, 0.0, 0.0, "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results dirty providing "
         "much richer timbres."},
        {"Clean", "Clean", &H::Clean, 0.0, 0.0, "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes harmonics below this "
         "level making the output cleaner."},
        {"Compress", "Compress", &H::Compress, 0.0, 0.0,
         "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the quiet ones, but "
         "keeping the levels of the loud ones."},
        {"Harmonize", "Harmonize", &H::Harmonize, 0.0, 0.0,
         "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is especially useful to "
         "transform rich dirty disharmonic timbres into similarly rich but more harmonic timbres."},
    };
    AddHarmonicsKnobs(postPanel, built, generator, postKnobs, 5);

    auto* analyzer = new YPanel(built, YString(kLiteral, "SampleAnalyzer"), true);
    analyzer->SetCaption(YString(kLiteral, "Sample analyzer"), 1);
    analyzer->SetHelp(YString(
        "<name>Sample analyzer panel</name> contains parameters of the sample analyzer. If there is no sample loaded, "
        "the sample analyzer is turned off. The analyzer takes the selected sample and a position within it, analyses "
        "one period of the signal waveform and produces the output set of harmonics. You can then combine these "
        "harmonics with the output of the generator using <reference>Sample ratio</reference> parameter.<p>The "
        "sample itself is not store with the plugin settings. Instead the path to the target sample file is stored "
        "along with the analyzed harmonics. If the sample file is not available, you cannot modify the analysis "
        "parameters and the last analyzed harmonics are used. This means that you actually don't need to have the "
        "sample file available on the computer on which you are using the settings."));
    YControl::SetClientControl(built, analyzer);
    // This grid takes the ratio knob, the averaging knob and the labelled mode switcher, which are
    // added before the next layout is created.
    new YGridLayout(analyzer, 6);
    const HarmonicsKnob ratioKnob[] = {
        {"SampleRatio", "Sample ratio", &H::SampleRatio, 0.0, 1.0,
         "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample analyzer. When "
         "this is 0% the sample analyzer is disabled. When this is 100% the harmonics generator is disabled."},
    };
    AddHarmonicsKnobs(analyzer, built, generator, ratioKnob, 1);
    // AddHarmonicsKnobs returns nothing, so the control is picked up as the panel's last child.
    // This line must stay directly behind that call; a control created in between would be taken
    // instead.
    built->reportControl = analyzer->GetChild(analyzer->GetChildCount() - 1);
    built->showReport = generator->SampleAvailable;

    // Limited by hand because this value does not go through MakeGeneratorProperty: a stored 0
    // becomes 1 and a stored 300 becomes 256. The limits have to match those given to the property
    // below.
    generator->SampleAveraging = std::clamp(generator->SampleAveraging, 1.0, 256.0);
    auto averaging = std::make_unique<YQuadraticNumberProperty>(YValueHolder<double>(&generator->SampleAveraging), 1.0,
                                                                256.0);
    averaging->defaultValue = 1.0;
    averaging->SetFormat(YString(kLiteral, "{0.1}x"));
    YKnob* averagingKnob =
        AddKnobToLastLayout(*analyzer, YString(kLiteral, "Averaging"), YString(kLiteral, "SampleAveraging"),
                            averaging.release(), true);
    averagingKnob->SetHelp(YString(
        "<name>Averaging</name> controls the number of iterations performed when extracting the sample harmonics. "
        "When a single iteration is taken, it is very prone to errors, because the tiny little part of the signal "
        "doesn't carry enough information to extract its structure accurately enough. By using multiple iterations, "
        "the errors are diminished and the true signal starts being dominant. Note that a higher value requires more "
        "CPU when analyzing the harmonics. Once the analysis is complete, it has no effect on the actual "
        "processing."));
    // Averaging, the detection mode and the position marker report to OnAnalysisChange, whereas
    // the ratio knob in the same panel reports to OnGeneratorChange.
    averagingKnob->onChange.Subscribe(built, [built](const YControlNotifyPayload&) { built->OnAnalysisChange(); });

    // A stored mode outside the list shows (and is stored) as the nearest one.
    generator->DetectionMode = std::clamp(generator->DetectionMode, 0, 2);
    auto mode = std::make_unique<YSampleDetectionModeProperty>();
    // The switcher edits the generator's integer directly through this pointer. The value was
    // limited to 0..2 just before, so a stored 5 has already become 2.
    mode->holder.pointer = &generator->DetectionMode;
    auto* detection = new YSwitcher(analyzer, YString(kLiteral, "DetectionMode"), mode.release(), true, false);
    AddLabel(*analyzer, SettingsCaption("Detection mode"), detection);
    detection->SetHelp(YString(
        "<name>Detection mode</name> controls the algorithm used to detect the signal properties. <value>Quick</value> "
        "mode is the most efficient when it comes to CPU power, however it provides the least accurate results. All "
        "other modes have similar CPU requirements, but provide different results, mainly in terms of harmonic "
        "accuracy. There is no general comparison of audio quality, so you should experiment or simply leave the "
        "default value."));
    detection->onChange.Subscribe(built, [built](const YControlNotifyPayload&) { built->OnAnalysisChange(); });
    // The averaging knob and the mode switcher fill both slots. The ratio knob is not among them
    // and is reached through reportControl.
    built->sampleOnlyControls[0] = averagingKnob;
    built->sampleOnlyControls[1] = detection;

    // Three more layouts follow on this panel: the top side for the file button, the bottom side
    // for the log and a stack for the two displays. Each takes what is added until the next one is
    // created, so the blocks must not be mixed.
    new YSideLayout(analyzer, kTopSide);
    YButton* file = AddPanelButton(analyzer, "File", "Load file",
                                   "<name>Load file</name> button lets you select a sample file to analyse.");
    file->onClick.Subscribe(built, [built](const YButtonValuePayload&) { built->OnAnalyseFile(); });
    new YSideLayout(analyzer, kBottomSide);
    // The log starts with the generator's status text, so a report is there before any new
    // analysis is run.
    auto* log = new YEdit(analyzer, YString(kLiteral, "Log"), generator->GetStatusText(), false);
    log->SetReadOnly(true);
    // The report is a result line and a line of figures.
    log->SetMultiline(true);
    log->SetVisibleLineCount(2);
    analyzer->layouts[analyzer->layouts.Count() - 1]->Add(log);
    built->reportEdit = log;

    new YStackLayout(analyzer, 0);
    // The graphs are members of the window and the displays just refer to them, so the table can
    // go once the loop is done.
    const struct
    {
        const char* name;
        const char* caption;
        YWaveformGraph* item;
        const char* help;
    } displays[] = {
        {"Sample", "Sample", &built->sampleGraph,
         "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the position "
         "in the sample which is analyzed and from which the harmonics are extracted. You can drag this vertical line "
         "to change this position."},
        {"SamplePeriod", "Period", &built->periodGraph,
         "<name>Period graph</name> shows the image of one period of the analyzed signal."}};
    // The marker comes first and gives the sample display its x range, 0 to 1; dragging it
    // analyses the sample at the new position.
    YValueGraph& marker = built->positionMarker;
    marker.form = YValueGraph::Form::Vertical;
    // The line edits the generator's position in place, so OnAnalysisChange needs no argument. The
    // marker is a window member, which keeps its address valid after this function.
    marker.value = &generator->SamplePosition;
    marker.colorIndex = 2;
    marker.alphaFactor = 0.9f;
    marker.changeEvent.Subscribe(built, [built](const YValueGraphPayload&) { built->OnAnalysisChange(); });
    {
        // The lock covers just the filling of the scale. The inner block releases it before the
        // displays below are given the scale.
        YScopedLock hold(built->percentScale.GetLock());
        built->percentScale.BuildPercentSteps(-100, 100, 50);
    }
    YGraphEditor* editors[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* display = new YGraphEditor(analyzer, YString(displays[i].name));
        display->SetCaption(YString(displays[i].caption), 1);
        display->SetHelp(YString(displays[i].help));
        display->minimalClientSize = YSize{250, 150};
        // The marker belongs to the sample display alone and has to be added before the graph; the
        // period display gets its graph and nothing else.
        if (i == 0)
            display->AddGraph(&marker, true);
        display->AddGraph(displays[i].item, true);
        display->rangeY[0] = -1.0;
        display->rangeY[1] = 1.0;
        // Both displays share this one scale, which lives in the window.
        display->scaleY = &built->percentScale;
        // Clears the x label bit and leaves the other flags of the display as they were.
        display->flags &= ~graph_editor_flags::kXLabels;
        analyzer->layouts[analyzer->layouts.Count() - 1]->Add(display);
        editors[i] = display;
    }
    // The array follows the table order, so index 0 is the sample display and index 1 the period
    // display. Reordering the table would swap them and also move the marker.
    built->sampleDisplay = editors[0];
    built->periodDisplay = editors[1];

    // The analysed file comes back only while it is a regular file; else the window has none.
    YSampleBuffer& sample = built->GetSample();
    // A sample the window already holds is kept, and the stored path is then not looked at.
    if (!built->HasSample())
    {
        const YString path = generator->SampleFilePath;
        if (IsRegularSampleFile(path))
        {
            try
            {
                // The file can pass the test above and still fail to load, for example when its
                // format is not readable. The buffer is then emptied, so no partial data stays,
                // and the window opens without a message.
                sample.LoadFile(path);
            }
            catch (const YException&)
            {
                sample.Clear();
            }
        }
        else
        {
            sample.Clear();
        }
    }
    // Subscribed after the controls, graphs and sample are in place, so a refresh never meets a
    // half-built window.
    generator->changedEvent.Subscribe(built, [built](const YSignalGeneratorEventPayload&) { built->Actualise(); });
    // Brings the window into its first state. It comes last because the report control, the log,
    // the two sample controls and the displays have been assigned by now.
    built->UpdateState();
    // From here the caller holds the plain pointer and this function no longer destroys the
    // window.
    return window.release();
}

} // namespace corvale
