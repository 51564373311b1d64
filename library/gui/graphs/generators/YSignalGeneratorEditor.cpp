/*
 * Builds the signal generator editor and keeps three things in step: the generator's edited
 * values, its committed state and the controls that show them. The knobs, the preview and the
 * harmonic graphs hold pointers straight into the generator, so a user's change is already there
 * when a handler runs; the handler then commits it, updates the generator or leaves that to its
 * owner, repaints and raises the change event. In the other direction, the generator's events lead
 * to Actualise, which re-reads the knobs and shows the page of the current mode. Construction sets
 * the generator and the property ranges first, then builds the controls in BuildPanels, which
 * relies on both. GUI thread.
 */
#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "io/xml/YVariant.h"
#include "generators/YSignalGenerator.h"
#include "gui/YBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/generators/YSignalGeneratorPreview.h"
#include "gui/graphs/generators/YSymbolMasks.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/standard/buttons/YValueButton.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YLFOShape.h"
#include "plugin/parameters/YParameter.h"
#include "module/YSharedResources.h"

namespace corvale
{

namespace signal_generator_editor
{

// Side codes for YSideLayout: the mode column and the harmonics column sit at the left, the knob
// rows at the top, and the small buttons below their knobs at the bottom.
constexpr int32_t kSideLeft = 0;
constexpr int32_t kSideTop = 2;
constexpr int32_t kSideBottom = 3;
constexpr uint8_t kCaptionSingleLine = 24;
// The control type "display": the style element the editor paints with.
constexpr int32_t kControlTypeDisplay = 5;
// The attachment key of the user value a mode or shape button carries.
constexpr int32_t kUserValueKey = 0x55535256;

// The short help of the editor and its pages, used while the product's texts have none.
constexpr const char* kGeneratorHelp =
    "<p>The signal generator produces one period of the waveform that drives the modulator. Choose a "
    "predefined shape, blend in a custom shape and a step sequence and smooth the result, or edit the "
    "levels and phases of its harmonics.";
constexpr const char* kNormalPageHelp =
    "<name>Normal mode</name> blends a predefined shape with a custom shape and a step sequence. "
    "Drag the preview to move the phase, right-click it to choose a shape.";
constexpr const char* kHarmonicsPageHelp =
    "<name>Harmonics mode</name> builds the waveform from the levels and phases of its harmonics.";

// Looks the text up in the shared resources by name and returns the fallback when the lookup gives
// an empty text, so a caller passing a non-empty fallback gets some help in either case.
YString ResourceText(const char* name, const char* fallback)
{
    YString text = YSharedResources::Get().GetText(YString(kLiteral, name).GetRef());
    return text.IsEmpty() ? YString(fallback) : text;
}

// A caption of the text with the style's standard icon of the name to its left.
YSharedCaption IconCaption(const char* text, const char* icon)
{
    return YSharedCaption(text, YStandardNames::FindIcon(YString(icon)), YCaption::kImageLeft);
}

YSignalGeneratorSettingPayload SettingPayload(YSignalGenerator* generator)
{
    return YSignalGeneratorSettingPayload{nullptr, generator, -1};
}

// Points the property at a field of the generator instead of giving it a value. The knob then
// edits the generator directly, which is why the change handlers commit without copying anything.
// The field has to outlive the property's use.
void BindPercent(YPercentProperty& property, double* field)
{
    property.holder.pointer = field;
    property.holder.changed = true;
}

} // namespace signal_generator_editor

using namespace signal_generator_editor;

// Passes null on, which makes the other constructor create a generator that the editor owns.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name)
    : YSignalGeneratorEditor(parent, name, nullptr)
{
}

// Works on the given generator, or on a new one when it gets null. The controls keep pointers to
// fields inside the generator, so one that is passed in must outlive the editor.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name, YSignalGenerator* edited)
    : YControl(parent, name)
{
    controlType = kControlTypeDisplay;
    // Filled only when no generator was given. For a given one it stays empty, and so does
    // ownGenerator, so the editor never deletes a generator it did not make.
    std::unique_ptr<YSignalGenerator> own;
    if (edited == nullptr)
    {
        own = std::make_unique<YSignalGenerator>();
        edited = own.get();
    }
    generator = edited;
    // The three percentages share one setup: range 0 to 1, with a fine step of 1/4000 of the range
    // and a coarse step ten times larger. The ranges are set before BuildPanels creates knobs on
    // these properties.
    for (YPercentProperty* property : {&customDepthProperty, &stepDepthProperty, &smoothnessProperty})
    {
        property->minimum = 0.0;
        property->maximum = 1.0;
        property->defaultValue = 0.0;
        property->fineIncrement = 0.00025;
        property->coarseIncrement = 0.0025;
    }
    // The lower limit is 1, not 0, because UpdateHarmonicsScale divides the axis by this count.
    harmonicsCountProperty.SetRange(1, YSignalGenerator::kHarmonicCount);
    harmonicsCountProperty.defaultValue = 32;
    harmonicsCountProperty.fineIncrement = 1;
    harmonicsCountProperty.coarseIncrement = 10;
    BuildPanels(parent, 0);
    // Moving the unique_ptr hands over ownership but leaves the generator at its address, so the
    // pointer in "generator" and the field pointers bound in BuildPanels stay valid.
    ownGenerator = std::move(own);
}

// Takes down what the base does not know about, in order of dependence: the sub-windows first,
// then the pictures the type menu among them may show, then the graph items registered with the
// two graph editors.
YSignalGeneratorEditor::~YSignalGeneratorEditor()
{
    for (YControl*& window : subWindows)
    {
        YControl* doomed = window;
        // The slot is cleared before the delete, so code that runs during the window's destruction
        // and asks for the slot finds null and not a window that is half gone.
        window = nullptr;
        delete doomed;
    }
    for (YBitmap*& picture : menuPictures)
    {
        delete picture;
        picture = nullptr;
    }
    // The graph editors are children: they go with the base, after the items they show.
    if (magnitudesEditor != nullptr)
        magnitudesEditor->RemoveGraph(&magnitudesGraph);
    if (phasesEditor != nullptr)
        phasesEditor->RemoveGraph(&phasesGraph);
}

// Uses the constructor without a generator, so an editor made from a definition has its own. The
// name is empty at first; the definition's attributes are applied to the finished control.
YControl* YSignalGeneratorEditor::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* editor = new YSignalGeneratorEditor(owner, YString());
    editor->LoadDefinition(element);
    return editor;
}

// Runs from the constructor once "generator" is set. Neither argument is used: the controls are
// created under this editor and its panels. A second call would create a second set of controls
// and subscriptions. Within each part the property is bound to its field before the control over
// it is created.
void YSignalGeneratorEditor::BuildPanels(YControl* parentControl, int32_t flag)
{
    (void)parentControl;
    (void)flag;
    YSignalGenerator* shown = generator;
    SetFlag(control_flags::kTabStop, false);
    SetFlag(control_flags::kDocumentationPicture, true);
    // The shape symbols, when the executable embeds them (else the shape buttons show their names).
    if (const YSymbolMaskBlock* blocks = GetSymbolMaskBlocks(); blocks != nullptr)
        for (int32_t i = 0; i < kSymbolMaskCount; ++i)
            symbolMasks[i].LoadCompressed(blocks[i].bytes, blocks[i].size, true);

    // Preset controls on the editor.
    YPresetManager& presets = shown->GetPresetManager();
    // The preset manager belongs to the generator, so these controls and the preset buttons
    // further down work on one and the same manager.
    CreateRandomButton(presets, this, true);
    CreatePresetBar(presets, this, true, false, true, true);
    CreateClipboardButtons(presets, this);
    presets.PresetLoaded.Subscribe(this, &YSignalGeneratorEditor::OnPresetLoaded);

    // Mode column.
    auto* modeColumn = new YSideLayout(this, kSideLeft);
    // Makes one switchable button of the mode column. The mode it stands for is attached to the
    // button as its user value, and OnModeButton reads it back, so one handler serves both
    // buttons.
    const auto modeButton = [this, modeColumn](const char* buttonName, const char* text, int32_t value,
                                               const char* helpText) {
        auto* button = new YButton(this, YString(buttonName), YSharedCaption(text, kCaptionSingleLine));
        button->Initialize();
        button->SetFont(YButton::kFontBold);
        // Starts switched off; the UpdateMode call at the end of BuildPanels switches on the
        // button that matches the generator's mode.
        button->MakeSwitchable(YBoolReference::StartValue(false));
        button->AttachValue(kUserValueKey, value);
        button->SetHelp(YString(helpText));
        button->onChange.Subscribe(this, [this, button](const YControlNotifyPayload&) { OnModeButton(button); });
        modeColumn->Add(button);
        return button;
    };
    normalModeButton = modeButton(
        "ModeShape", "Normal", YSignalGenerator::kShapeMode,
        "<name>Normal</name> button switches the generator into the normal mode, which lets you edit the shape of "
        "the oscillator. This is especially advantageous for low-frequency oscillators, where the shape matters even "
        "though it doesn't have any physical meaning.");
    convertButton = new YButton(this, YString(kLiteral, "ConvertToHarmonics"), IconCaption("", "down"));
    convertButton->Initialize();
    convertButton->SetHelp(YString(
        "<name><img icon=downthick> Convert</name> button converts the current shape into harmonic-based "
        "representation. Please note that since the number of harmonics is limited, the result will not perfectly "
        "resemble the original shape."));
    convertButton->layoutRatio.y = 0;
    convertButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnConvertToHarmonics(); });
    modeColumn->Add(convertButton);
    harmonicsModeButton = modeButton(
        "ModeHarmonics", "Harmonics", YSignalGenerator::kHarmonicsMode,
        "<name>Harmonics</name> button switches the generator into the harmonics mode, which lets you edit the "
        "levels and phases of individual harmonics. This is especially advantageous for high-frequency oscillators, "
        "hence sound generators.");

    // Pages.
    auto* pages = new YOverlayLayout(this, true);
    normalPage = new YPanel(this, YString(kLiteral, "ModeNormal"), false);
    normalPage->SetHelp(ResourceText("F_SignalGenerator_Normal", kNormalPageHelp));
    pages->Add(normalPage);

    auto* trackersRow = new YSideLayout(normalPage, kSideTop);
    auto* trackers = new YPanel(normalPage, YString(kLiteral, "Trackers"), false);
    trackersRow->Add(trackers);
    auto* knobRow = new YSideLayout(trackers, kSideTop);

    // Shape knob with its four shape buttons.
    auto* shapePanel = new YPanel(trackers, YString(kLiteral, "Shape"), false);
    knobRow->Add(shapePanel);
    auto* shapeButtons = new YSideLayout(shapePanel, kSideBottom);
    // Name and shape position of each button. Positions count the shapes from 0 in the order the
    // Shape help lists them: triangle is 1, sine 5, rectangle 11, saw 13. The rows must keep the
    // order of symbolMasks, since row i takes its picture from mask i.
    const struct
    {
        const char* name;
        int32_t position;
    } kShapeButtons[] = {{"sin", 5}, {"tri", 1}, {"rect", 11}, {"saw", 13}};
    // One index runs through both the table and symbolMasks. Each has four entries, so
    // kSymbolMaskCount must not exceed four.
    for (int32_t i = 0; i < kSymbolMaskCount; ++i)
    {
        const auto& entry = kShapeButtons[i];
        YAlphaMask* symbol = &symbolMasks[i];
        // The name doubles as the caption when the mask is empty, which is the case when no symbol
        // blocks were loaded above.
        auto* button = new YButton(shapePanel, YString(entry.name),
                                   symbol->IsEmpty() ? YSharedCaption(entry.name, kCaptionSingleLine)
                                                     : YSharedCaption(symbol, 1, 0));
        button->Initialize();
        button->AttachValue(kUserValueKey, entry.position);
        button->onClick.Subscribe(this, [this, button](const YButtonValuePayload&) { OnShapeButton(button); });
        shapeButtons->Add(button);
    }
    // Bound by hand because BindPercent takes percent properties only; the effect is the same, the
    // knob edits the position field in place.
    shapeProperty.holder.pointer = &shown->editedShape.position;
    shapeProperty.holder.changed = true;
    shapeKnob = CreateKnob(shapePanel, YString(kLiteral, "Shape"), YString(kLiteral, "Shape"), &shapeProperty, false);
    // Shift+click and double click open neither a text entry nor the value menu (its stand-in
    // without text entry): a double click opens the type menu only.
    shapeKnob->valueFlags &= ~uint32_t(YValueControl::kTextEntryAllowed | YValueControl::kValueMenuAllowed);
    // The shape names are long: the value text stays inside its area.
    shapeKnob->knobFlags = uint8_t(shapeKnob->knobFlags & ~YKnob::kValueTextOverflow);
    shapeKnob->SetHelp(YString(
        "<name>Shape</name> controls the main shape used by the signal generator. There are several predefined "
        "shapes: exponential, triangle, sine power 8, sine power 4, sine square, sine, harmonics, more harmonics, "
        "disharmonics, sine square root, sine 4 root, rectangle, rect-saw, saw, noise and mess. You can choose any of "
        "them or interpolate between any 2 adjacent shapes using this control."));
    SetClientControl(shapePanel, shapeKnob);

    auto* group = new YPanel(trackers, YString(), false);
    group->layoutRatio.x = 0;
    knobRow->Add(group);
    auto* groupRow = new YSideLayout(group, kSideTop);
    // Builds a panel with a depth knob and an Edit button below it. It returns both: the knob is
    // needed later for the wiring and the button for its click handler, which differs between the
    // custom shape and the step sequencer.
    const auto depthPanel = [group, groupRow](const char* panelName, const char* knobName, const char* text,
                                                    YPercentProperty& property, double* field, const char* helpText,
                                                    const char* icon, const char* editHelp) {
        auto* panel = new YPanel(group, YString(panelName), false);
        groupRow->Add(panel);
        // Bound before CreateKnob, so the new knob finds the generator's field behind the property
        // from the start.
        BindPercent(property, field);
        YKnob* knob = CreateKnob(panel, YString(text), YString(knobName), &property, false);
        knob->SetHelp(YString(helpText));
        auto* edit = new YButton(panel, YString(kLiteral, "edit"), IconCaption("Edit", icon));
        edit->Initialize();
        edit->SetHelp(YString(editHelp));
        (new YSideLayout(panel, kSideBottom))->Add(edit);
        SetClientControl(panel, knob);
        return std::pair<YKnob*, YButton*>{knob, edit};
    };
    auto [customKnob, customEdit] = depthPanel(
        "Custom", "CustomShapeDepth", "Custom", customDepthProperty, &shown->editedShape.envelopeDepth,
        "<name>Custom</name> controls the amount of the custom shape that is blended into the main shape.", "graph",
        "<name><img icon=graph> Edit</name> button shows the custom shape editor.");
    customDepthKnob = customKnob;
    customEdit->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ToggleCustomShapeEditor(); });
    auto [stepKnob, stepEdit] = depthPanel(
        "Step", "StepDepth", "Step", stepDepthProperty, &shown->editedShape.stepDepth,
        "<name>Step</name> controls the amount of the step sequencer shape that is blended into the main shape "
        "(which has already been blended with the custom shape).",
        "stepsequencer", "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.");
    stepDepthKnob = stepKnob;
    stepEdit->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ToggleStepSequencer(); });

    // Smoothness has no editor window and so no Edit button; its knob is built directly in the
    // row, not through depthPanel.
    BindPercent(smoothnessProperty, &shown->editedShape.smoothness);
    smoothnessKnob = CreateKnob(group, YString(kLiteral, "Smooth"), YString(kLiteral, "Smooth"), &smoothnessProperty, false);
    smoothnessKnob->SetHelp(YString(
        "<name>Smooth</name> controls the amount of smoothing. Many shapes, especially those produced by the step "
        "sequencer, have rough jagged edges, which may be advantageous, but when used to modulate certain "
        "parameters, the output may be clicking or causing other artifacts. Smoothness helps it by smoothing the "
        "whole signal shape out and removing these rough edges."));
    groupRow->Add(smoothnessKnob);

    auto* advancedPanel = new YPanel(group, YString(kLiteral, "Advanced"), false);
    groupRow->Add(advancedPanel);
    auto* advanced = new YButton(advancedPanel, YString(kLiteral, "Advanced"), YSharedCaption("Advanced", kCaptionSingleLine));
    advanced->Initialize();
    advanced->SetHelp(YString(
        "<name>Advanced</name> button displays an additional window with more advanced settings for post-processing "
        "the signal shape, such as harmonics or custom transformations."));
    advanced->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OpenSettings(); });
    auto* presetRow = new YSideLayout(advancedPanel, kSideBottom);
    // Adds the preset and randomize buttons to a row. It is used twice, for the Advanced panel and
    // for the harmonics page, so both pages offer the same presets.
    const auto presetButtons = [this, &presets](YControl* owner, YLayout* row) {
        auto* open = new YButton(owner, YString(kLiteral, "Presets"), IconCaption("", "presets"));
        open->Initialize();
        // Capturing "presets" by reference binds to the generator's manager itself, not to the
        // local name, so the handler still works after BuildPanels has returned. The button
        // pointer is copied, as the local variable is gone by then.
        open->onClick.Subscribe(this, [&presets, open](const YButtonValuePayload&) { OnPresetsButton(presets, open); });
        auto* randomize = new YButton(owner, YString(kLiteral, "Randomize"), IconCaption("", "randomize"));
        randomize->Initialize();
        randomize->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnRandomizeButton(); });
        row->Add(open);
        row->Add(randomize);
    };
    presetButtons(advancedPanel, presetRow);
    SetClientControl(advancedPanel, advanced);

    // Knob wiring: the common update path, the generator's value event, the owner's parameters.
    const struct
    {
        YKnob* knob;
        YSignalGenerator::Setting setting;
    } kKnobs[] = {{shapeKnob, YSignalGenerator::kSettingPosition},
                  {customDepthKnob, YSignalGenerator::kSettingEnvelopeDepth},
                  {stepDepthKnob, YSignalGenerator::kSettingStepDepth},
                  {smoothnessKnob, YSignalGenerator::kSettingSmoothness}};
    for (const auto& entry : kKnobs)
    {
        // Copied so that the handler holds the value itself; the table is local to this function
        // and no longer exists when a knob is moved.
        const YSignalGenerator::Setting setting = entry.setting;
        entry.knob->onChange.Subscribe(this, [this, setting](const YControlNotifyPayload&) {
            // The commit and the editor's change event come first, then the generator's event for
            // this one setting, so subscribers to that event run after the commit.
            OnValueChanged();
            generator->settingChanged[setting].ExecuteImmediately(SettingPayload(generator));
        });
    }
    // A generator that belongs to a parameter set has its four knobs attached to the matching
    // parameters, and they take their enabled and visible state from the parameter flags at this
    // point. Without an owner the knobs work on the generator alone.
    if (YLFOShape* owner = shown->parameterSet; owner != nullptr)
    {
        const std::pair<YParameter*, YKnob*> bound[] = {{&owner->shape, shapeKnob},
                                                         {&owner->customMorph, customDepthKnob},
                                                         {&owner->stepSequencer, stepDepthKnob},
                                                         {&owner->smoothness, smoothnessKnob}};
        for (const auto& [parameter, knob] : bound)
        {
            AttachControl(*parameter, *knob);
            knob->SetEnabled((parameter->Flags & YParameter::kEnabled) != 0);
            knob->SetVisible((parameter->ViewFlags & YParameter::kVisible) != 0);
        }
    }

    // Preview.
    preview = new YSignalGeneratorPreview(normalPage, YString(kLiteral, "Viewer"), shown, &shown->editedShape.Phase);
    preview->SetFlag(control_flags::kTabStop, false);
    preview->controlType = YButton::kControlTypeNoBackground;
    preview->minimalClientSize.height = 170;
    SetClientControl(normalPage, preview);
    // Drops any subscription already registered for the preview on this event, so the repaint
    // subscribed next is its only reaction to a change and does not come on top of another.
    shown->changedEvent.RemoveSubscriber(preview);
    YSignalGeneratorPreview* view = preview;
    shown->changedEvent.Subscribe(preview, [view](const YSignalGeneratorEventPayload&) { view->Invalidate(); });
    // The preview was given a pointer to the phase, so a drag has already written the new value.
    // This handler follows the same path as the knobs, with the phase as the setting reported.
    preview->onChange.Subscribe(this, [this](const YControlNotifyPayload&) {
        OnValueChanged();
        generator->settingChanged[YSignalGenerator::kSettingPhase].ExecuteImmediately(SettingPayload(generator));
    });
    preview->onRightClick.Subscribe(this, [this](const YControlClickPayload&) { ShowSignalTypeMenu(); });
    // A second way to the type menu, next to the right click on the preview. It relies on the
    // value menu and text entry being switched off for this knob above.
    shapeKnob->onLeftDoubleClick.Subscribe(this, [this](const YControlClickPayload&) { ShowSignalTypeMenu(); });

    // Harmonics page.
    harmonicsPage = new YPanel(this, YString(kLiteral, "ModeHarmonics"), false);
    harmonicsPage->SetHelp(ResourceText("F_SignalGenerator_Harmonics", kHarmonicsPageHelp));
    pages->Add(harmonicsPage);
    auto* harmonicsColumn = new YSideLayout(harmonicsPage, kSideLeft);
    harmonicsCountProperty.holder.pointer = &shown->HarmonicCount;
    harmonicsCountProperty.holder.changed = true;
    // Forces the stored count itself into 1 to kHarmonicCount, for example 0 becomes 1, before the
    // value button, the graphs and the scale read it. The property's range alone does not change a
    // value that is already in the generator.
    if (shown->HarmonicCount > YSignalGenerator::kHarmonicCount)
        shown->HarmonicCount = YSignalGenerator::kHarmonicCount;
    if (shown->HarmonicCount < 1)
        shown->HarmonicCount = 1;
    auto* count = new YValueButton(harmonicsPage, YString(kLiteral, "Harmonics"), &harmonicsCountProperty, false);
    count->layoutBorder.x = 8;
    count->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnHarmonicsCount(); });
    harmonicsColumn->Add(count);
    auto* spacer = new YPanel(harmonicsPage, YString(), false);
    spacer->minimalClientSize = YSize{8, 8};
    spacer->layoutRatio = YPoint{0, 0};
    harmonicsColumn->Add(spacer);
    auto* generatorButton =
        new YButton(harmonicsPage, YString(kLiteral, "Generator"), YSharedCaption("Generator", kCaptionSingleLine));
    generatorButton->Initialize();
    generatorButton->minimalClientSize.width = 32;
    generatorButton->SetHelp(YString(
        "<name>Generator</name> button shows a powerful harmonics generator, which can create unlimited number of "
        "various timbres and even analyze a sample and extract harmonics from it."));
    generatorButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OpenHarmonicsGenerator(); });
    harmonicsColumn->Add(generatorButton);
    auto* randomHarmonics =
        new YButton(harmonicsPage, YString(kLiteral, "Random"), IconCaption("", "randomize"));
    randomHarmonics->Initialize();
    randomHarmonics->SetHelp(YString(
        "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics generator, "
        "so you can use it to get a random sound character instantly. Hold <control>Ctrl</control> to slightly "
        "modify existing generator settings instead of completely changing them."));
    randomHarmonics->onClick.Subscribe(this, [this](const YButtonValuePayload&) { RandomizeHarmonics(); });
    harmonicsColumn->Add(randomHarmonics);
    auto* harmonicsPresets = new YPanel(harmonicsPage, YString(), false);
    harmonicsPresets->layoutRatio.y = 0;
    harmonicsColumn->Add(harmonicsPresets);
    presetButtons(harmonicsPresets, new YSideLayout(harmonicsPresets, kSideTop));

    auto* graphs = new YStackLayout(harmonicsPage, 1);
    // Builds one harmonics graph: an editor without zoomers, a label at the left and the graph
    // item. Levels and phases differ only in the array shown and the indexed setting given to
    // RelayTo.
    const auto graphEditor = [this, shown, graphs](const char* editorName, const char* label, const char* helpText,
                                                   YSignalGeneratorGraph& item, float* values,
                                                   YSignalGenerator::IndexedSetting setting) {
        auto* editor = new YGraphEditor(harmonicsPage, YString(editorName));
        editor->SetHelp(YString(helpText));
        editor->flags &= ~(graph_editor_flags::kShowZoomerX | graph_editor_flags::kShowZoomerY |
                           graph_editor_flags::kXLabels);
        editor->HideZoomers();
        editor->xSubdivisions = 0;
        editor->controlType = YButton::kControlTypeNoBackground;
        auto* name = new YStaticText(editor, YString(kLiteral, "GraphName"), YSharedCaption(label, kCaptionSingleLine),
                                     false);
        (new YSideLayout(editor, kSideLeft))->Add(name);
        // The item points at the generator's array and at its live count, not at copies. A new
        // count therefore needs no rebinding here, only a new scale.
        item.values = values;
        item.count = &shown->HarmonicCount;
        item.changeEvent.Subscribe(this, [this](const YSignalGeneratorGraphPayload&) { OnHarmonicsGraph(); });
        item.RelayTo(*shown, setting);
        // The item is a member of this class, not of the graph editor, which is why the destructor
        // removes it again.
        editor->AddGraph(&item, true);
        graphs->Add(editor);
        return editor;
    };
    magnitudesEditor = graphEditor(
        "Magnitudes", "Level",
        "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The highlighted bars are "
        "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc.",
        magnitudesGraph, shown->editedHarmonics.magnitudes, YSignalGenerator::kIndexedHarmonicLevels);
    phasesEditor = graphEditor(
        "Phases", "Phase",
        "<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted bars are octaves, "
        "thus the 1st, 2nd, 4th, 8th harmonic etc.",
        phasesGraph, shown->editedHarmonics.phases, YSignalGenerator::kIndexedHarmonicPhases);

    // Has to follow the creation of both graph editors: the function skips an editor that is still
    // null, which would leave it without a scale.
    UpdateHarmonicsScale();

    // Changes made elsewhere refresh the editor.
    const auto actualise = [this](const auto&) { Actualise(); };
    // The handler takes its payload as "const auto&", so the same lambda fits events with
    // different payload types.
    shown->changedEvent.Subscribe(this, actualise);
    shown->settingsChangedEvent.Subscribe(this, actualise);
    shown->customShape.changeEvent.Subscribe(this, actualise);
    shown->transformCurve.changeEvent.Subscribe(this, actualise);
    shown->amplitudeCurve.changeEvent.Subscribe(this, actualise);
    // Indexed settings have one event each, so step values and step shapes are subscribed
    // separately.
    for (YSignalGenerator::IndexedSetting setting :
         {YSignalGenerator::kIndexedStepValues, YSignalGenerator::kIndexedStepShapes})
        shown->indexedSettingChanged[setting].Subscribe(this, actualise);
    // A new display position repaints the preview only. The knobs and pages do not depend on it,
    // so the full Actualise is not needed.
    shown->displayPositionEvent.Subscribe(preview, [view](const YSignalGeneratorEventPayload&) { view->Invalidate(); });
    // Comes last, when both pages and the mode buttons exist, and leaves visible only the page of
    // the current mode.
    UpdateMode();
}

// Derives everything from the generator's mode and keeps no state of its own, so it can be called
// at any time and repeatedly. The null checks cover controls that are not built yet. A mode that
// is neither of the two would hide both pages and switch both buttons off.
void YSignalGeneratorEditor::UpdateMode()
{
    const bool shapeMode = generator->mode == YSignalGenerator::kShapeMode;
    const bool harmonicsMode = generator->mode == YSignalGenerator::kHarmonicsMode;
    if (normalModeButton != nullptr)
        normalModeButton->SetSwitched(shapeMode, false);
    if (harmonicsModeButton != nullptr)
        harmonicsModeButton->SetSwitched(harmonicsMode, false);
    if (normalPage != nullptr)
        normalPage->SetVisible(shapeMode);
    if (harmonicsPage != nullptr)
        harmonicsPage->SetVisible(harmonicsMode);
    if (convertButton != nullptr)
        convertButton->SetEnabled(shapeMode);
}

// The visible page and the preset caption are settled before the base places the controls, so the
// placement works with what will be shown.
void YSignalGeneratorEditor::UpdatePlacement()
{
    UpdateMode();
    generator->GetPresetManager().UpdatePresetCaption();
    YControl::UpdatePlacement();
    Actualise();
}

// Serves as the refresh for changes made outside the controls. The knobs read through their bound
// pointers, so no values are passed in. It ends with UpdateMode because such a change can also
// have switched the mode.
void YSignalGeneratorEditor::Actualise()
{
    Invalidate();
    for (YKnob* knob : {shapeKnob, customDepthKnob, stepDepthKnob, smoothnessKnob})
        if (knob != nullptr)
            knob->Actualise();
    Invalidate();
    UpdateMode();
}

void YSignalGeneratorEditor::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    // The parameter hides the member of the same name, hence "this->". With no help of its own the
    // editor leaves whatever the base wrote untouched.
    if (this->help.IsEmpty())
        return;
    YString text = this->help;
    // Appends to the local text, not to the member, so another call starts again from the editor's
    // own help.
    text.Append(ResourceText("F_SignalGenerator", kGeneratorHelp).GetRef());
    help.SetAttribute("info", YVariant(text));
}

void YSignalGeneratorEditor::ResetState()
{
    YControl::ResetState();
    // The reset has to come before the three assignments; afterwards it would overwrite these
    // starting values.
    generator->Reset(true);
    generator->editedShape.envelopeDepth = 0.25;
    generator->editedShape.stepDepth = 0.25;
    generator->editedShape.smoothness = 0.5;
}

bool YSignalGeneratorEditor::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    // True for an editor embedded in another control, and for a top-level window with
    // kSaveSubControlState set. Only a top-level window without that flag leaves the generator
    // out.
    if (!(IsTopLevelWindow() && !HasFlag(control_flags::kSaveSubControlState)))
    {
        YStoreContext context(YStoreContext::kStoring, element.GetOrAddSubItem("value"));
        generator->Store(context);
    }
    return true;
}

// Mirrors SaveWindowState: the early return tests the same condition, so the generator is read
// back just in the cases in which it was written.
void YSignalGeneratorEditor::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    if (IsTopLevelWindow() && !HasFlag(control_flags::kSaveSubControlState))
        return;
    YXMLNode* value = element.FindSubItem("value");
    // A state without the "value" element leaves the generator as it is.
    if (value == nullptr)
        return;
    YStoreContext context(0, value);
    generator->Store(context);
    // What was read takes the same path as a user's edit: commit first, then update. Handlers here
    // that call both keep this order.
    generator->CommitState();
    generator->Update();
}

// The generator is neither committed nor updated here; the handler only redoes the layout and
// reports the change to the editor's subscribers.
void YSignalGeneratorEditor::OnPresetLoaded(const YPresetManagerEventPayload&)
{
    Relayout();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnModeButton(YControl* button)
{
    generator->mode = int32_t(button->GetAttached().GetValue(kUserValueKey));
    generator->CommitState();
    generator->Update();
    // Sets both buttons from the mode, so pressing the button of the active mode leaves it on. It
    // precedes Relayout so that the layout is done with the new page visible.
    UpdateMode();
    Relayout();
    ExecuteOnChange();
}

void YSignalGeneratorEditor::OnConvertToHarmonics()
{
    generator->ConvertToHarmonics();
    // The conversion works on the generator itself, so pages and buttons are brought back in line
    // with its mode before the layout is redone.
    UpdateMode();
    Relayout();
    ExecuteOnChange();
}

// Writes the button's position straight into the field the Shape knob is bound to; the "rect"
// button, for instance, sets 11.0, a position exactly on a shape and not between two.
void YSignalGeneratorEditor::OnShapeButton(YControl* button)
{
    generator->editedShape.position = double(button->GetAttached().GetValue(kUserValueKey));
    // Only a generator without an owner is committed and updated here. With an owner the new
    // position is announced through the setting event below. The test differs from
    // CommitAndUpdate, which also looks at Assignable.
    if (generator->parameterSet == nullptr)
    {
        generator->CommitState();
        generator->Update();
    }
    Invalidate();
    generator->settingChanged[YSignalGenerator::kSettingPosition].ExecuteImmediately(SettingPayload(generator));
    ExecuteOnChange();
}

void YSignalGeneratorEditor::CommitAndUpdate()
{
    // Both conditions are needed to skip Update: a generator without an owner, or one whose owner
    // has Assignable off, goes on to the commit and immediate update below.
    if (generator->parameterSet != nullptr && generator->Assignable)
    {
        // Both flags are set before the commit, so whoever picks up the committed state finds them
        // already in place.
        generator->changed.store(true);
        generator->harmonicsDirty.store(false);
        generator->CommitState();
        return;
    }
    generator->CommitState();
    generator->Update();
}

// Called for the four knobs and for phase drags in the preview. The new value is in the generator
// already, so no argument is needed.
void YSignalGeneratorEditor::OnValueChanged()
{
    CommitAndUpdate();
    Invalidate();
    ExecuteOnChange();
}

// Calls Update even when the generator has an owner, unlike OnValueChanged. The scale is rebuilt
// because the spacing of its ticks depends on the count.
void YSignalGeneratorEditor::OnHarmonicsCount()
{
    generator->CommitState();
    generator->Update();
    UpdateHarmonicsScale();
    Invalidate();
    ExecuteOnChange();
}

// Called for edits in the level and the phase graph alike. The count has not changed, so the scale
// stays as it is.
void YSignalGeneratorEditor::OnHarmonicsGraph()
{
    generator->CommitState();
    generator->Update();
    Invalidate();
    ExecuteOnChange();
}

// Spreads the ticks evenly over 0 to 1. With a count of 4 they lie at 0, 0.25, 0.5, 0.75 and 1,
// labelled 0 to 4; the loop includes i == count to get the closing tick.
void YSignalGeneratorEditor::UpdateHarmonicsScale()
{
    // Keeps the division below from dividing by zero if the count is 0 or less.
    const int32_t count = std::max(generator->HarmonicCount, 1);
    // Both editors let go of the scale while it is emptied and refilled, so neither can draw from
    // a partly built one.
    for (YGraphEditor* editor : {magnitudesEditor, phasesEditor})
        if (editor != nullptr)
            editor->scaleX = nullptr;
    {
        // The lock covers clearing and refilling as one step and is released at the end of this
        // block, before the scale is attached again.
        YScopedLock hold(harmonicsScale.GetLock());
        harmonicsScale.Clear();
        for (int32_t i = 0; i <= count; ++i)
            harmonicsScale.AddItem(1.0 / double(count) * double(i), YString::FromInteger(i), 0);
    }
    for (YGraphEditor* editor : {magnitudesEditor, phasesEditor})
        if (editor != nullptr)
            editor->scaleX = &harmonicsScale;
    Invalidate();
}

void YSignalGeneratorEditor::ExportSubPages() {}

} // namespace corvale
