#pragma once

#include "gui/controls/YControl.h"
#include "gui/graphs/YStepGraph.h"
#include "gui/scales/YScale.h"
#include "plugin/properties/YIntegerProperty.h"
#include "presets/YPresetManager.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YBitmap;
class YButton;
class YControlItem;
class YGraphEditor;
class YKnob;
class YSignalGenerator;
class YXMLNode;

// An integer property with one special value shown by its own text (a quantization of 1 reads
// "Off"). Steps are a 4000th of the range (at least 1).
class YOffIntegerProperty : public YIntegerProperty
{
public:
    YOffIntegerProperty(int32_t* variable, int32_t minimumValue, int32_t maximumValue, int32_t special,
                        const YString& specialText);

    YString FormatValue() const override;
    // The special text for the special value, else the text of that step's value.
    YString GetStepCaption(int32_t index) const override;
    void RangeChanged() override;

    int32_t specialValue;
    YString specialText;
};

// The "Step sequencer" window: edits a step sequence in place, the number of steps (2 to 32) and
// each step's value, and for a signal generator also each step's shape type (0 to 36), the
// quantization of values and the "Base on 0%" switch. The steps show in a graph editor through a
// step graph; random values and shapes, presets of type "YStepSequence", Ok and Cancel (Cancel
// writes back the sequence of the moment the window opened). With a generator every change is
// committed to it. Built on the caller's stack and run modally. GUI thread.
class YStepSequenceEditor : public YControl
{
public:
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kMinCount = 2;
    static constexpr int32_t kTypeCount = 37;

    // stepCount, stepValues: the sequence edited in place (32 values); generator: the generator
    // whose sequence it is (its types, quantization and base switch are edited too), or null.
    YStepSequenceEditor(YControl* owner, const YString& windowName, const YString& caption, int32_t* stepCount,
                        double* stepValues, YSignalGenerator* generator);
    ~YStepSequenceEditor() override;

    // Scales and step graph after a change of count, quantization or base.
    void Refresh();
    // Commits the generator (when there is one), fires its step events for every step, then the
    // window's change event and a repaint of the graph.
    void Apply();
    // Writes the saved sequence back and applies it.
    void Cancel();
    // Random step values (quantized when the quantization is above 1), then Apply.
    void RandomValues();
    // Random step types (generator only), then Apply.
    void RandomShapes();
    // ShowModal, then Cancel when the result is not 1 (Ok); answers the result.
    int32_t Run();

    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;

    // Writes (writing) or reads the 32 numbered doubles prefix + (first + i); reading takes a child
    // element's "value" when there is one, else the attribute (0 when neither exists).
    static void StoreSteps(YXMLNode& node, bool writing, double* values, const char* prefix, int32_t first);

    YStepGraph& GetStepGraph() noexcept { return stepGraph; }
    YGraphEditor* GetGraphEditor() const noexcept { return graphEditor; }
    YKnob* GetCountKnob() const noexcept { return countKnob; }
    YKnob* GetQuantizationKnob() const noexcept { return quantizationKnob; }
    YControlItem* GetBaseItem() const noexcept { return baseItem; }
    YIntegerProperty& GetCountProperty() noexcept { return countProperty; }
    YOffIntegerProperty* GetQuantizationProperty() noexcept { return quantizationProperty.get(); }
    YPresetManager& GetPresetManager() noexcept { return presets; }
    const YScale& GetQuantizationScale() const noexcept { return quantizationScale; }
    const YScale& GetPercentScale() const noexcept { return percentScale; }
    const YScale& GetStepScale() const noexcept { return stepScale; }
    // The step-type buttons "Type0" to "Type36" and their pictures (generator only, else null).
    YButton* GetTypeButton(int32_t type) const noexcept { return typeButtons[type]; }
    const YBitmap* GetTypeIcon(int32_t type) const noexcept { return typeIcons[type].get(); }
    // Selects the type the step graph writes into edited steps (-1: none) and switches the
    // buttons to match.
    void SelectType(int32_t type);

private:
    int32_t Quantization() const noexcept;
    void BuildTypePanel();
    // The 32 x 32 picture of a step type: its shape's samples as filled columns in the style's
    // colour 1 over that colour at alpha 0, the outline in the full colour.
    std::unique_ptr<YBitmap> MakeTypeIcon(int32_t type);

    YPresetManager presets;
    double savedValues[kMaxSteps] = {};
    int32_t savedTypes[kMaxSteps] = {};
    int32_t savedCount = 0;
    int32_t* count;
    double* values;
    YSignalGenerator* generator;
    YGraphEditor* graphEditor = nullptr;
    YKnob* countKnob = nullptr;
    YKnob* quantizationKnob = nullptr;
    YControlItem* baseItem = nullptr;
    YIntegerProperty countProperty;
    YScale stepScale;
    YScale percentScale;
    YScale quantizationScale;
    std::unique_ptr<YOffIntegerProperty> quantizationProperty;
    std::unique_ptr<YBitmap> typeIcons[kTypeCount];
    YButton* typeButtons[kTypeCount] = {};
    bool typeSwitched[kTypeCount] = {};
    YStepGraph stepGraph;
};

// Writes (writing) the numbered integers prefix + (first + i) of the first count entries that
// differ from the default, or reads them (a child element's "value" or the attribute, parsed as
// an optional "-" and decimal digits; the default when neither exists).
void StoreNumberedIntegers(YXMLNode& node, bool writing, int32_t* values, int32_t count, const char* prefix,
                           int32_t first, int32_t defaultValue);

} // namespace corvale
