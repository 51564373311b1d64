/*
 * Lets the user edit a step sequence directly in the caller's memory: the knobs, the step graph,
 * the random buttons and the presets write through the pointers passed to the constructor. The
 * constructor first takes a snapshot, which Cancel copies back, so accepting the window needs no
 * copying. Refresh rebuilds the scales from the current count, quantization and base switch, while
 * Apply commits the generator, if there is one, and tells the listeners. Scales are shared with
 * the graph editor, so they are changed under one lock and detached in the destructor.
 */
#include "gui/graphs/envelopes/YStepSequenceEditor.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "gui/YBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/containers/YPresetBarItem.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvale
{

namespace
{

// Left, vertically centred, one line.
constexpr uint8_t kStepSequencerCaptionAlignment = 24;
// The largest 32-bit draw, used as the divisor that turns a draw into a fraction.
constexpr uint32_t kMaxRandomOutput = 4294967295u;

const YHashedName kCountKey("Count");
const YHashedName kQuantizationKey("Quantization");
const YHashedName kNumberedValueKey("value");

// Builds a key such as "Item7" in a stack buffer. A number takes at most 11 characters, so
// prefixes of up to 36 fit; snprintf cuts off anything longer.
struct YNumberedKey
{
    YNumberedKey(const char* prefix, int32_t number) { std::snprintf(text, sizeof(text), "%s%d", prefix, number); }
    char text[48];
};

// The text of a numbered entry: the child element's required "value" when there is such a child,
// else the attribute; answers false when neither exists.
bool ReadNumberedEntry(YXMLNode& node, const char* name, YString& text)
{
    if (YXMLNode* child = node.FindSubItem(YTextRef(name)))
    {
        text = child->GetRequiredAttribute(kNumberedValueKey).GetString();
        return true;
    }
    const YHashedName key{YString(name)};
    // GetFoundAttribute takes no key and answers for this lookup, so no other lookup on the node
    // may come between the two.
    if (!node.HasAttribute(key))
        return false;
    text = node.GetFoundAttribute().GetString();
    return true;
}

// An optional "-" and decimal digits; parsing stops at the first other character.
int32_t ParseLeadingInteger(const YString& text)
{
    const int32_t length = text.GetLength();
    int32_t at = 0;
    bool negative = false;
    if (at < length && text[at] == u'-')
    {
        negative = true;
        ++at;
    }
    int64_t value = 0;
    // Capping at 2147483648 after each digit keeps a long digit run from overflowing. The cap is
    // one above INT32_MAX so that "-2147483648" is still reached; without the minus the final
    // clamp gives 2147483647. "12ab" gives 12, and text without leading digits gives 0.
    for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - u'0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The next output of the shared 48-bit generator: bits 16 to 47 of its state.
uint32_t NextRandomOutput() noexcept { return YRandomGenerator::DrawUInt32(); }

} // namespace

// --- Off integer property --------------------------------------------------------------------------

YOffIntegerProperty::YOffIntegerProperty(int32_t* variable, int32_t minimumValue, int32_t maximumValue,
                                         int32_t special, const YString& text)
    : YIntegerProperty(YValueHolder<int32_t>(variable), minimumValue, maximumValue), specialValue(special),
      specialText(text)
{
    // A virtual call from the base constructor cannot reach this class's override, so the
    // increments are set here.
    RangeChanged();
}

YString YOffIntegerProperty::FormatValue() const
{
    return Get() == specialValue ? specialText : YIntegerProperty::FormatValue();
}

YString YOffIntegerProperty::GetStepCaption(int32_t index) const
{
    const int32_t steps = GetStepCount();
    const double normalized = steps < 2 ? 0.0 : double(index) / double(steps - 1);
    // The value is compared, not the index, so the special value may lie anywhere in the range.
    // Fewer than two steps use position 0, which avoids dividing by zero.
    const int32_t value = NormalizedToValue(normalized);
    return value == specialValue ? specialText : FormatNormalized(normalized);
}

void YOffIntegerProperty::RangeChanged()
{
    YIntegerProperty::RangeChanged();
    // Subtracting as doubles keeps a wide range from overflowing an integer. For 1 to 100 the
    // product is 0.02475, so the fine increment is 1 and the coarse one 10; for 0 to 50000 they
    // are 12 and 120.
    fineIncrement = std::max<int32_t>(1, int32_t((double(maximum) - double(minimum)) * 0.00025));
    coarseIncrement = fineIncrement * 10;
}

// --- Construction ----------------------------------------------------------------------------------

YStepSequenceEditor::YStepSequenceEditor(YControl* owner, const YString& windowName, const YString& caption,
                                         int32_t* stepCount, double* stepValues, YSignalGenerator* stepGenerator)
    : YControl(YPopupWindow::GetPopupParent(owner), windowName), count(stepCount), values(stepValues),
      generator(stepGenerator), countProperty(YValueHolder<int32_t>(stepCount), kMinCount, kMaxSteps)
{
    YControl* ownerWindow =
        owner != nullptr && !owner->HasFlag(control_flags::kWindowContainer) ? owner->GetWindow() : nullptr;
    InitTopLevelWindow(ownerWindow, caption, 1, YPoint{}, YSize{1, 1}, false);
    SetCaptionType(2);

    *count = std::clamp(*count, kMinCount, kMaxSteps);
    countProperty.SetRange(kMinCount, kMaxSteps);
    countProperty.fineIncrement = 1;
    countProperty.coarseIncrement = 10;

    // Starting contents only: Refresh at the end of the constructor fits the step scale to the
    // real count, and the percent scale too when quantization is off.
    stepScale.BuildStepTicks(0, 10, 1);
    percentScale.BuildPercentSteps(0, 100, 20);

    // The property edits the generator's field directly. One level means no quantization, hence
    // the special text for 1.
    if (generator != nullptr)
        quantizationProperty = std::make_unique<YOffIntegerProperty>(&generator->StepQuantization, 1, 100, 1,
                                                                     YString(kLiteral, "Off"));

    stepGraph.color = 0xFFFFFF;
    // The graph gets the caller's array and count by pointer, so its edits need no copying back
    // and both must outlive this window.
    stepGraph.steps = values;
    stepGraph.stepCount = count;
    stepGraph.generator = generator;
    stepGraph.currentStepType = -1;
    stepGraph.minimum = -1.0;
    stepGraph.maximum = 1.0;
    stepGraph.defaultValue = 0.0;
    // All 32 values are saved, not just the active ones, so steps revealed by raising the count
    // are restored as well. StepTypes must have exactly kMaxSteps entries: its full length is
    // copied in here, and Cancel copies kMaxSteps back.
    std::copy(values, values + kMaxSteps, savedValues);
    savedCount = *count;
    if (generator != nullptr)
        std::copy(std::begin(generator->StepTypes), std::end(generator->StepTypes), savedTypes);

    if (generator != nullptr)
    {
        stepGraph.RelayTo(*generator);
        generator->indexedSettingChanged[YSignalGenerator::kIndexedStepShapes].Subscribe(
            this, [this](const YSignalGeneratorSettingPayload&) { Invalidate(); });
        baseItem = new YControlItem(this, YString(kLiteral, "StepBaseLowest"),
                                    YSharedCaption("Base on 0%", kStepSequencerCaptionAlignment),
                                    YControlItem::kFlagShown | YControlItem::kFlagCheckable);
        // Set before the handler is attached: the handler runs Refresh and Apply, which use
        // graphEditor, and that is still null here.
        baseItem->SetChecked(generator->StepBaseLowest);
        baseItem->onChange.Subscribe(this, [this](const YControlItemPayload&) {
            generator->StepBaseLowest = baseItem->IsChecked();
            Refresh();
            Apply();
        });
        AddItem(baseItem);
    }
    // An edited step is already in the shared array, so only the window's change event is passed
    // on.
    stepGraph.stepChangeEvent.Subscribe(this, [this](const YStepGraphPayload&) { ExecuteOnChange(); });

    graphEditor = new YGraphEditor(this, YString(kLiteral, "graph"));
    graphEditor->AddGraph(&stepGraph, false);
    YLook* look = GetLook();
    graphEditor->minimalClientSize =
        YSize{look != nullptr ? look->ScaleValue(300) : 300, look != nullptr ? look->ScaleSize(200) : 200};
    graphEditor->HideZoomers();
    graphEditor->xSubdivisions = 0;
    graphEditor->rangeY[0] = -1.0;
    graphEditor->rangeY[1] = 1.0;
    // The graph editor is given the very lock that Refresh holds while it rebuilds the scales.
    graphEditor->scaleLock = &quantizationScale.GetLock();
    SetClientControl(this, graphEditor);
    AddDefaultControl(graphEditor);

    YButton* cancel = AddOkCancelButtons(*this, 0, nullptr, YSharedCaption(), YSharedCaption());
    cancel->onClick.Subscribe(this, [this](const YButtonValuePayload&) { Cancel(); });

    presets.SetTarget(this, YString(kLiteral, "YStepSequence"), nullptr, YString());
    YPresetBarItem* random = CreateRandomButton(presets, this, false);
    // Does the same as the "Random values" button below, but is also there without a generator.
    random->onClick.Subscribe(this, [this](const YControlItemPayload&) { RandomValues(); });
    CreatePresetBar(presets, this, true, false, true, true);
    CreateClipboardButtons(presets, this);

    if (generator != nullptr)
    {
        YLayout* top = new YSideLayout(this, 0);
        auto addButton = [this, top](const char* name, const char* text, const char* help, void (YStepSequenceEditor::*run)()) {
            auto* button = new YButton(this, YString(kLiteral, name), YSharedCaption(text, kStepSequencerCaptionAlignment));
            button->Initialize();
            button->SetHelp(YString(kLiteral, help));
            // The member pointer is captured by value because it is a parameter of addButton and
            // is gone by the time of a click.
            button->onClick.Subscribe(this, [this, run](const YButtonValuePayload&) { (this->*run)(); });
            top->Add(button);
        };
        addButton("RandomValues", "Random values",
                  "<name><img icon=randomize> Random values</name> button generates random sequence of values, but "
                  "keeps the shape of each step.",
                  &YStepSequenceEditor::RandomValues);
        addButton("RandomShapes", "Random shapes",
                  "<name><img icon=randomize> Random shapes</name> button generates random sequence of shapes, but "
                  "keeps the values of each step.",
                  &YStepSequenceEditor::RandomShapes);
    }

    if (generator != nullptr)
        BuildTypePanel();

    new YGridLayout(this, generator != nullptr ? 4 : 2);
    countKnob = AddKnob(*this, YSharedCaption("Number of steps", kStepSequencerCaptionAlignment),
                        YString(kLiteral, "Count"), &countProperty, false);
    countKnob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) {
        Refresh();
        Apply();
    });
    if (generator != nullptr)
    {
        quantizationKnob = AddKnob(*this, YSharedCaption("Quantization", kStepSequencerCaptionAlignment),
                                   YString(kLiteral, "Quantization"), quantizationProperty.get(), false);
        quantizationKnob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) {
            Refresh();
            graphEditor->Invalidate();
        });
    }

    // Comes last because it needs the graph editor and replaces the starting scales with ones that
    // match the sequence.
    Refresh();
}

YStepSequenceEditor::~YStepSequenceEditor()
{
    // The graph editor goes with the control part, after the scales and the item it links.
    UnsubscribeAll();
    graphEditor->RemoveGraph(&stepGraph);
    // The lock belongs to a member, and members are destroyed only after this body, so it is
    // released while its scale still exists.
    YScopedLock hold(quantizationScale.GetLock());
    graphEditor->scaleX = nullptr;
    graphEditor->scaleY = nullptr;
    graphEditor->scaleLock = nullptr;
}

// Builds one switch button per step type. Type 0 gets a layout of its own and the other 36 share
// the grid.
void YStepSequenceEditor::BuildTypePanel()
{
    auto* panel = new YPanel(this, YString(kLiteral, "Types"), false);
    (new YSideLayout(this, 0))->Add(panel);
    YLayout* first = new YSideLayout(panel, 0);
    YLayout* grid = new YGridLayout(panel, 4);
    for (int32_t type = 0; type < kTypeCount; ++type)
    {
        // The editor owns the picture; the caption is only handed a raw pointer to it.
        typeIcons[type] = MakeTypeIcon(type);
        YSharedCaption picture(YString(), kStepSequencerCaptionAlignment);
        picture.Edit().SetBitmap(typeIcons[type].get());
        const YNumberedKey name("Type", type);
        auto* button = new YButton(panel, YString(name.text), picture);
        button->Initialize();
        button->MakeSwitchable(YBoolReference::Shared(&typeSwitched[type]));
        // Switching a button off sends 0, which selects no type (-1). Each button has its own
        // flag, so it is SelectType that keeps at most one of them on.
        button->onClick.Subscribe(this, [this, type](const YButtonValuePayload& payload) {
            SelectType(payload.value != 0 ? type : -1);
        });
        typeButtons[type] = button;
        (type == 0 ? first : grid)->Add(button);
    }
}

void YStepSequenceEditor::SelectType(int32_t type)
{
    // Any number outside 0 to 36 becomes -1, which matches no button and so switches them all off.
    stepGraph.currentStepType = type >= 0 && type < kTypeCount ? type : -1;
    for (int32_t j = 0; j < kTypeCount; ++j)
        if (typeButtons[j] != nullptr)
            typeButtons[j]->SetSwitched(j == stepGraph.currentStepType, false);
    Invalidate();
}

// The type must be 0 to 36, as it indexes the shape table unchecked.
std::unique_ptr<YBitmap> YStepSequenceEditor::MakeTypeIcon(int32_t type)
{
    constexpr int32_t kSize = 32;
    auto icon = std::make_unique<YBitmap>(kSize, kSize);
    const uint32_t color = GetStyleColor(1);
    icon->Fill(color & 0x00FFFFFFu);
    uint32_t* pixels = icon->GetPixels();
    if (pixels == nullptr)
        return icon;
    const float* shape = InitSignalShapeTables().steps[type];
    for (int32_t i = 0; i < kSize; ++i)
    {
        // Takes every 32nd sample, indices 0 to 992, one for each pixel column.
        const float v = std::clamp(shape[kSize * i], -1.0f, 1.0f);
        // A sample of 1 fills the column from row 0, 0.5 from row 16, and 0 fills row 31 alone.
        // Negative samples give a start of 32 or less: at -0.5 the 46 is clamped to 32, so nothing
        // is filled.
        const int32_t top = std::clamp(kSize - 1 - int32_t(31.0f * v), 0, kSize);
        for (int32_t row = top; row < kSize; ++row)
            pixels[row * kSize + i] = color;
        // Clamped to 31, not 32, because this row is always written; negative samples therefore
        // draw their outline along the last row.
        const int32_t line = std::clamp(int32_t(std::lround(31.0f - 31.0f * v)), 0, kSize - 1);
        pixels[line * kSize + i] = color | 0xFF000000u;
    }
    return icon;
}

int32_t YStepSequenceEditor::Quantization() const noexcept
{
    // Clamped on reading because the generator's field may hold any number. Callers divide by the
    // result minus 1, so they must first check that it is above 1.
    return generator != nullptr ? std::clamp(generator->StepQuantization, 1, 100) : 1;
}

// --- Refresh and Apply -------------------------------------------------------------------------

void YStepSequenceEditor::Refresh()
{
    const int32_t n = std::clamp(*count, kMinCount, kMaxSteps);
    const bool baseOn = generator != nullptr && generator->StepBaseLowest;
    const int32_t q = Quantization();
    {
        // Held across the whole rebuild, so that a reader using the same lock never meets a
        // half-filled scale or a mix of old and new pointers.
        YScopedLock hold(quantizationScale.GetLock());
        // Steps are numbered from 1 and the last one needs an end as well: 16 steps give ticks
        // from 1 to 17.
        stepScale.BuildStepTicks(1, n + 1, 1);
        graphEditor->scaleX = &stepScale;
        graphEditor->scaleY = nullptr;
        // Only the visible range changes; the stored values and the graph's own minimum of -1 stay
        // as they are.
        graphEditor->rangeY[0] = baseOn ? 0.0 : -1.0;
        stepGraph.quantization = q;
        if (q > 1)
        {
            quantizationScale.Clear();
            // Spreads the levels evenly over 0 to 1: with 5 levels, items 0 to 4 sit at 0, 0.25,
            // 0.5, 0.75 and 1. The check above keeps the divisor from being 0.
            for (int32_t i = 0; i < q; ++i)
                quantizationScale.AddItem(double(i) / double(q - 1), YString::FromInteger(i), 0);
            graphEditor->scaleY = &quantizationScale;
        }
        else
        {
            percentScale.BuildPercentSteps(baseOn ? 0 : -100, 100, 20);
            graphEditor->scaleY = &percentScale;
        }
    }
    graphEditor->Invalidate();
}

void YStepSequenceEditor::Apply()
{
    if (generator != nullptr)
    {
        generator->CommitState();
        generator->CommitState();
        generator->Update();
        const int32_t n = std::clamp(*count, 0, kMaxSteps);
        // Apply is not told what changed, so both events go out for every active step. The shape
        // event also reaches the constructor's own handler, which repaints the window.
        for (int32_t i = 0; i < n; ++i)
        {
            generator->indexedSettingChanged[YSignalGenerator::kIndexedStepValues].ExecuteImmediately(
                YSignalGeneratorSettingPayload{nullptr, generator, i});
            generator->indexedSettingChanged[YSignalGenerator::kIndexedStepShapes].ExecuteImmediately(
                YSignalGeneratorSettingPayload{nullptr, generator, i});
        }
    }
    // Fired after the commit, so listeners find the generator already up to date.
    ExecuteOnChange();
    graphEditor->Invalidate();
}

void YStepSequenceEditor::Cancel()
{
    std::copy(savedValues, savedValues + kMaxSteps, values);
    *count = savedCount;
    if (generator != nullptr)
        std::copy(savedTypes, savedTypes + kMaxSteps, generator->StepTypes);
    // Runs before Apply so that the scales fit the restored count when listeners are told.
    Refresh();
    Apply();
}

int32_t YStepSequenceEditor::Run()
{
    const int32_t result = ShowModal();
    // The Cancel button restores on its click already; a window closed any other way restores
    // here (restoring twice writes the same values).
    if (result != 1)
        Cancel();
    return result;
}

// --- Random ------------------------------------------------------------------------------------

void YStepSequenceEditor::RandomValues()
{
    const int32_t q = Quantization();
    // Only active steps are randomized; those beyond the count keep their values.
    const int32_t n = std::clamp(*count, 0, kMaxSteps);
    for (int32_t i = 0; i < n; ++i)
    {
        const uint32_t r = NextRandomOutput();
        double value;
        if (q > 1)
        {
            // The top output wraps to a fraction of 0.
            const double fraction = r == kMaxRandomOutput ? 0.0 : double(r) / double(kMaxRandomOutput);
            // Rounds to the nearest level, then maps 0..1 to -1..1. With 5 levels a fraction of
            // 0.3 gives 1.2, level 1, and a value of -0.5. The two end levels catch half as wide a
            // span as the others, so they come up about half as often.
            value = 2.0 * std::round(fraction * (q - 1)) / (q - 1) - 1.0;
        }
        else
        {
            value = r == kMaxRandomOutput ? -1.0 : double(r) * 2.0 / double(kMaxRandomOutput) - 1.0;
        }
        // Reduced to float precision; draws just below the top one round up to exactly 1 here.
        values[i] = double(float(value));
    }
    Apply();
}

void YStepSequenceEditor::RandomShapes()
{
    if (generator == nullptr)
        return;
    const int32_t n = std::clamp(*count, 0, kMaxSteps);
    // The remainder is 0 to 36, always a valid index into the shape table: a draw of 40 gives type
    // 3.
    for (int32_t i = 0; i < n; ++i)
        generator->StepTypes[i] = int32_t(NextRandomOutput() % uint32_t(kTypeCount));
    Apply();
}

// --- Presets -----------------------------------------------------------------------------------

bool YStepSequenceEditor::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet,
                                     const YString& name)
{
    if (!YControl::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    preset.SetAttribute(kCountKey, YVariant(*count));
    const int32_t q = Quantization();
    // The default of 1 is left out, since LoadPreset reads a missing attribute as 1.
    if (q != 1)
        preset.SetAttribute(kQuantizationKey, YVariant(q));
    // All 32 values are written whatever the count, whereas types are written only for active
    // steps and only when not 0.
    StoreSteps(preset, true, values, "Item", 0);
    if (generator != nullptr)
        StoreNumberedIntegers(preset, true, generator->StepTypes, std::clamp(*count, 0, kMaxSteps), "Types", 0, 0);
    return true;
}

bool YStepSequenceEditor::LoadPreset(YXMLNode& preset)
{
    // Must come first, because the count decides how many types are read below. A preset without
    // it keeps the current count.
    if (preset.HasAttribute(kCountKey))
        *count = std::clamp(preset.GetFoundAttribute().GetInt(), kMinCount, kMaxSteps);
    const int32_t q = preset.HasAttribute(kQuantizationKey) ? preset.GetFoundAttribute().GetInt() : 1;
    if (generator != nullptr)
        generator->StepQuantization = std::clamp(q, 1, 100);
    StoreSteps(preset, false, values, "Item", 0);
    if (generator != nullptr)
    {
        StoreNumberedIntegers(preset, false, generator->StepTypes, *count, "Types", 0, 0);
        // A type outside the shape table would index past it.
        for (int32_t i = 0; i < *count; ++i)
            generator->StepTypes[i] = std::clamp(generator->StepTypes[i], 0, kTypeCount - 1);
    }
    // The snapshot is left alone, so Cancel after loading a preset still returns to the sequence
    // the window opened with.
    Apply();
    Refresh();
    // The count was written straight to the variable, past the knob, so the knob has to be
    // repainted.
    countKnob->Invalidate();
    return true;
}

void YStepSequenceEditor::StoreSteps(YXMLNode& node, bool writing, double* stepValues, const char* prefix,
                                     int32_t first)
{
    for (int32_t i = 0; i < kMaxSteps; ++i)
    {
        // With first at 0 the keys run from "Item0" to "Item31".
        const YNumberedKey key(prefix, first + i);
        if (writing)
        {
            node.SetAttribute(YHashedName(YString(key.text)), YVariant(stepValues[i]));
            continue;
        }
        YString text;
        ReadNumberedEntry(node, key.text, text);
        const double read = text.ToDouble();
        // Text can spell a NaN or an infinity, which must not get into the sequence.
        stepValues[i] = std::isfinite(read) ? read : 0.0;
    }
}

void StoreNumberedIntegers(YXMLNode& node, bool writing, int32_t* integers, int32_t count, const char* prefix,
                           int32_t first, int32_t defaultValue)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const YNumberedKey key(prefix, first + i);
        if (writing)
        {
            // Defaults are skipped and come back when the entry is missing, so reading needs the
            // same default as writing. With default 0, the values 3, 0, 5 write only numbers 0 and
            // 2, and number 1 reads back as 0.
            if (integers[i] != defaultValue)
                node.SetAttribute(YHashedName(YString(key.text)), YVariant(integers[i]));
            continue;
        }
        YString text;
        integers[i] = ReadNumberedEntry(node, key.text, text) ? ParseLeadingInteger(text) : defaultValue;
    }
}

} // namespace corvale
