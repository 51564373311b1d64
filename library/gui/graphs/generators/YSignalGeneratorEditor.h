#pragma once

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YControl.h"
#include "gui/graphs/generators/YSignalGeneratorGraph.h"
#include "gui/scales/YScale.h"
#include "modulators/YShapeMorphParameter.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YNumberProperty.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YBitmap;
class YButton;
class YGraphEditor;
class YKnob;
class YPanel;
struct YPresetManagerEventPayload;
class YSignalGenerator;
class YSignalGeneratorPreview;
class YXMLNode;

// A new caption holding the text, the picture (not owned) and the placement code (3: the picture
// above the text).
YSharedCaption MakePictureCaption(const char* text, YBitmap* picture, int32_t placement);

// The control that edits one signal generator (GUI type "signalgeneratoreditor"): a column of
// mode buttons on the left and two pages over each other, the normal page (Shape, Custom, Step
// and Smooth knobs with the shape buttons, the Advanced button, the preset buttons and the live
// preview "Viewer") and the harmonics page (the harmonic count, the Generator and Random buttons
// and the level and phase graphs). The page shown follows the generator's mode. The editor owns
// its generator, or shows one it is given (a modulator's, whose parameter set then drives the
// knobs). GUI thread.
class YSignalGeneratorEditor : public YControl
{
public:
    // The sub-window slots, in the order the editor keeps them.
    enum SubWindow : int32_t
    {
        kSettingsWindow = 0,
        kCustomShapeWindow,
        kStepSequencerWindow,
        kHarmonicsGeneratorWindow,
        kSignalTypeMenu,
        kSubWindowCount,
    };
    static constexpr int32_t kMenuPictureCount = 16;

    // Builds the controls over a new generator of its own with its defaults. A failure
    // propagates after everything built so far is gone.
    YSignalGeneratorEditor(YControl* parent, const YString& name);
    // Builds the controls over the given generator (not owned; null: an own one as above).
    YSignalGeneratorEditor(YControl* parent, const YString& name, YSignalGenerator* edited);
    ~YSignalGeneratorEditor() override;
    YSignalGeneratorEditor(const YSignalGeneratorEditor&) = delete;
    YSignalGeneratorEditor& operator=(const YSignalGeneratorEditor&) = delete;

    // The element "signalgeneratoreditor": an editor under the owner, then the definition's
    // attributes.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // Builds every control and subscription once (flag 0 is the only one used).
    void BuildPanels(YControl* parentControl, int32_t flag);

    // --- Control base ----------------------------------------------------------------------
    // Mode update, preset caption, base placement, then Actualise.
    void UpdatePlacement() override;
    // Invalidates, lets the four knobs re-read their values, invalidates, mode update.
    void Actualise() override;
    // "info" gets the editor's help, followed by "F_SignalGenerator" when that help is not empty.
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    // Base reset, the generator's reset, then custom depth 0.25, step depth 0.25, smoothness 0.5.
    void ResetState() override;
    // The base state, then the whole generator under "value" (unless the editor is a window
    // whose state leaves its contents out).
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // --- Handlers of the panels ----------------------------------------------------------------
    void OnPresetLoaded(const YPresetManagerEventPayload& payload);
    void OnModeButton(YControl* button);
    void OnConvertToHarmonics();
    void OnShapeButton(YControl* button);
    // The common update path of every value change, then invalidate and change event.
    void OnValueChanged();
    void OnHarmonicsCount();
    void OnHarmonicsGraph();
    // The harmonic-number scale of both graphs: n + 1 ticks labelled 0 to n.
    void UpdateHarmonicsScale();
    // Shows which page, mode button and convert button go with the generator's mode.
    void UpdateMode();
    // The common update path: with an owner and "Assignable" on only a commit (the owner's block
    // renders), otherwise commit and update at once.
    void CommitAndUpdate();
    // Sub-page export of the documentation (nothing while the control base has no export path).
    void ExportSubPages();

    // --- Signal type menu ----------------------------------------------------------------------
    // With Ctrl held resets the phase; otherwise opens the popup of the first 16 stock shapes.
    void ShowSignalTypeMenu();
    void OnSignalTypeChosen();
    // Deletes the type menu of the slot, if any.
    void DeleteTypeMenu();
    // Picture i of the type menu, drawn on first use and cached (odd width and height).
    YBitmap* GetMenuPicture(int32_t index);
    // Draws shape table i into a new w x h bitmap in the colour (software drawer, always).
    static YBitmap* DrawMenuPicture(const float* table, int32_t width, int32_t height, int32_t amplitude,
                                    uint32_t color);

    // --- Sub-windows, randomizer -----------------------------------------------------------------
    void ToggleCustomShapeEditor();
    void ExportCustomShapeEditor();
    void ToggleStepSequencer();
    void ExportStepSequencer();
    void OpenSettings();
    void ExportSettingsWindow();
    void OpenHarmonicsGenerator();
    void ExportHarmonicsGenerator();
    void RandomizeHarmonics();
    // Deletes the window of a slot (hides it first) and clears the slot.
    void DeleteSubWindow(SubWindow slot);
    // Rebuilds the shown sub-windows after the generator's settings changed under them.
    void RebuildSubWindows();
    // The click of the "Random" items and the "Randomize" buttons: random settings from the
    // generator's presets.
    void OnRandomizeButton();

    // --- Access ----------------------------------------------------------------------------------
    YSignalGenerator& GetGenerator() const noexcept { return *generator; }
    YControl* GetSubWindow(SubWindow slot) const noexcept { return subWindows[slot]; }
    YSignalGeneratorPreview* GetPreview() const noexcept { return preview; }
    YKnob* GetShapeKnob() const noexcept { return shapeKnob; }
    YKnob* GetCustomDepthKnob() const noexcept { return customDepthKnob; }
    YKnob* GetStepDepthKnob() const noexcept { return stepDepthKnob; }
    YKnob* GetSmoothnessKnob() const noexcept { return smoothnessKnob; }
    YShapeMorphProperty& GetShapeProperty() noexcept { return shapeProperty; }
    YPercentProperty& GetCustomDepthProperty() noexcept { return customDepthProperty; }
    YPercentProperty& GetStepDepthProperty() noexcept { return stepDepthProperty; }
    YPercentProperty& GetSmoothnessProperty() noexcept { return smoothnessProperty; }
    YIntegerProperty& GetHarmonicsCountProperty() noexcept { return harmonicsCountProperty; }
    YScale& GetHarmonicsScale() noexcept { return harmonicsScale; }
    YSignalGeneratorGraph& GetMagnitudesGraph() noexcept { return magnitudesGraph; }
    YSignalGeneratorGraph& GetPhasesGraph() noexcept { return phasesGraph; }
    YGraphEditor* GetMagnitudesEditor() const noexcept { return magnitudesEditor; }
    YGraphEditor* GetPhasesEditor() const noexcept { return phasesEditor; }
    const YAlphaMask& GetSymbolMask(int32_t index) const noexcept { return symbolMasks[index]; }

    // --- Members, in the order they are built -----------------------------------------------------
    // Four events of the editor's own, without subscribers.
    YEvent<YControlNotifyPayload> editorEvents[4];
    YPanel* normalPage = nullptr;
    YPanel* harmonicsPage = nullptr;
    YButton* normalModeButton = nullptr;
    YButton* harmonicsModeButton = nullptr;
    YBitmap* menuPictures[kMenuPictureCount] = {};
    YButton* convertButton = nullptr;
    YSignalGeneratorPreview* preview = nullptr;
    // Sine, triangle, rectangle, saw.
    YAlphaMask symbolMasks[4];

private:
    // The generator shown, and the one the editor made and owns (deleted with it).
    YSignalGenerator* generator = nullptr;
    std::unique_ptr<YSignalGenerator> ownGenerator;

public:
    YKnob* shapeKnob = nullptr;
    YKnob* customDepthKnob = nullptr;
    YKnob* stepDepthKnob = nullptr;
    YKnob* smoothnessKnob = nullptr;
    YShapeMorphProperty shapeProperty;
    YPercentProperty customDepthProperty;
    YPercentProperty stepDepthProperty;
    YPercentProperty smoothnessProperty;
    YIntegerProperty harmonicsCountProperty;
    YSignalGeneratorGraph magnitudesGraph;
    YSignalGeneratorGraph phasesGraph;
    YScale harmonicsScale;
    YGraphEditor* magnitudesEditor = nullptr;
    YGraphEditor* phasesEditor = nullptr;
    // Owned; at most one of each. Settings, custom shape, step sequencer, harmonics generator,
    // type menu.
    YControl* subWindows[kSubWindowCount] = {};
};

} // namespace corvale
