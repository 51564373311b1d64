#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/plugin/YPluginWindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YBitmap;
class YDrawer;
class YMultiParameter;
class YPluginDefinition;
class YSpectrumAnalyzer;
class YXMLNode;

// One element of the skin that takes part in layout: the control (a child of the editor, not
// owned here), the control's own drawing scale pair (two doubles inside it; null for plain
// images and the analyzer graph) and its place in design pixels (inclusive).
struct YSkinElementRecord
{
    YControl* control = nullptr;
    double* scale = nullptr;
    YRect rect;
};

// What one build keeps from element to element: the element made last when it was a knob or an
// XY pad (the one a "followprevctrl" knob follows; null otherwise), and how many analyzers and
// tuners were made.
struct YSkinBuildState
{
    YControl* previousElement = nullptr;
    int32_t analyzerTunerCount = 0;
};

// One "control" element of the skin while it is built: what the frame read of it, what the
// element kind made of it and the multiparameter it is bound to (null: none).
struct YSkinElementBuild
{
    YXMLNode* element = nullptr;
    YString type;
    YString target;
    // Top-left corner in design pixels.
    YPoint position;
    // The element's own size in design pixels, before "size" overrides it.
    YSize size;
    YSkinElementRecord record;
    YMultiParameter* multiParameter = nullptr;
    // "ShowHelp": 0 switches the multiparameter's help text off for this element.
    int32_t showHelp = 1;
};

// The product's editor window: one background image drawn across the window and elements
// (knobs, switches, sliders, meters, buttons, an analyzer, a tuner) placed on it in design
// pixels, the pixels of the largest background variant. Built from the skin description of the
// plug-in's descriptor (or a given node); every layout rescales the elements with the window, so
// that the skin grows and shrinks with it. GUI thread.
class YSkinEditor : public YPluginWindow
{
public:
    // A window under the parent (the GUI module's root control) named after the plug-in. The
    // definition holds the descriptor, the layout index and the analyzer and tuner slots; null
    // gives the window an empty one of its own (a plug-in without a definition).
    YSkinEditor(YControl* parent, const YString& name, YAudioPlugin* plugin, YPluginDefinition* definition);
    ~YSkinEditor() override;

    // --- Building (YSkinEditorBuild.cpp) ---------------------------------------------------------
    // Builds the content from a skin description root, or from the definition's descriptor when
    // node is null. Failures are YExceptions; what was made before stays. A build started while
    // another build for the same definition runs does nothing.
    void Build(YXMLNode* node);
    // The rebuild event's callback: the next alternative layout, stored as "GUI" in the global
    // configuration, built from scratch.
    void Rebuild();
    // Sets every multiparameter's panel switch (the enabling multiparameter) from the "Title
    // enable button" multiparameters around it.
    void LinkPanelSwitches();
    // The panel switch of each multiparameter (the index of the "Title enable button"
    // multiparameter that enables it, -1 for none), by the rule LinkPanelSwitches applies.
    static std::vector<int32_t> ComputePanelSwitchLinks(YAudioPlugin& plugin);

    // The finishing steps every element kind runs once its control is made and its skin read:
    // the control's size becomes the element's own size, the record gets the control and its
    // scale pair, the multiparameter's help, "hideonbypass" and panel-switch refresh apply when
    // the element is bound (help only with showHelp and withHelp), and "static" and "sortindex".
    void FinishElement(YSkinElementBuild& build, YControl* control, double* scalePair, bool withHelp = true);

    // --- Elements bound to multiparameters (YSkinEditorMultiParameterElements.cpp) ---------------
    // Creates the element of a multiparameter target by its type and finishes it; sets
    // build.multiParameter. An unknown type creates nothing (record without control). A "text"
    // element (whatever its target) names the control it captions: with "ShowHelp" on it takes
    // that control's help, its multiparameter's or its editor function's, and then answers F1
    // and the right click's Help over it.
    void CreateMultiParameterElement(YSkinElementBuild& build, YSkinBuildState& state);
    // A "lock" element over the comma-separated multiparameter numbers of the target.
    void CreateLockElement(YSkinElementBuild& build, YSkinBuildState& state);

    // --- Elements bound to editor functions (YSkinEditorNamedElements.cpp) -----------------------
    // Creates and connects the element of a named target ("a", "presets", "bypass", "gui" ...);
    // the element takes the function's help.
    void CreateNamedElement(YSkinElementBuild& build, YSkinBuildState& state);
    // The help text of an editor function by its target name (A and B, copy, undo, redo, the
    // preset arrows, bypass); empty for a name without one.
    static YString GetNamedElementHelp(const YString& target);

    // --- Analyzer and tuner elements (YSkinEditorAnalyzerElements.cpp) ---------------------------
    void CreateAnalyzerElement(YSkinElementBuild& build, YSkinBuildState& state);
    void CreateTunerElement(YSkinElementBuild& build, YSkinBuildState& state);
    // The graph control that shows the analyzer, a child of the window.
    static YControl* CreateGraph(YSpectrumAnalyzer& analyzer, YControl* window);
    // After the last element when analyzers or tuners were made: configures every object of the
    // feed slots for the plug-in's sample rate and channels, then sets the feeds-on flag.
    void SetupEditorFeeds();

    // --- Editor commands (YSkinEditorCommands.cpp) -----------------------------------------------
    void SwitchAB();
    // Ctrl: save a settings file; else Alt: load one; else copy the active A/B slot into the other.
    void CopyABOrSettingsFile();
    void Undo();
    void Redo();
    void OpenWebsite();
    void OpenHelpPage();
    void ContactSupport();
    // The page OpenHelpPage opens ("wwwhelp", else "www"; empty when neither is given) and the
    // address ContactSupport writes to ("email", else the vendor's support address).
    YString GetHelpPageAddress() const;
    YString GetSupportAddress() const;
    void OnRandom();
    // The preset arrows; the element's tag 0 holds the preset ID's index.
    void OnPresetPrevious(YControl* element);
    void OnPresetNext(YControl* element);
    void OnPanic();
    // Runs on the plug-in: reports its bypass state to the host.
    static void OnBypassChanged(YAudioPlugin& plugin);
    void OnOversamplingChanged();
    // Posts the rebuild event for the GUI timer.
    void OnGUIChanged();
    // Refreshes every multiparameter's controls, then re-lays out the editor.
    static void OnTitleEnableSwitch(YAudioPlugin& plugin);

    // --- Settings files and settings transfer (YSkinEditorSettingsFiles.cpp) ---------------------
    void SaveSettingsFile();
    void LoadSettingsFile();
    void CopySettingsToClipboard();
    void PasteSettingsFromClipboard();

    // --- Settings menu ---------------------------------------------------------------------------
    // The right click and the "menu" element open the settings menu.
    void ShowSettingsMenu();

    // --- Layout and painting (YSkinEditorLayout.cpp) ---------------------------------------------
    void ResetPlacement() override;
    // The skin is laid out whole in the window: at the largest scale at which it fits, centred,
    // the window's rest filled with the skin's colour (or, with BottomStretch, the background's
    // last rows stretched below it when the window is taller).
    void UpdatePlacement() override;
    // The margins a centred skin leaves beside it continue the skin's edges: a side margin takes
    // the colour of the skin's edge column row for row, a margin above or below that of its edge
    // row column for column (below, the bottom colour when the skin has an opaque one), a corner
    // that of the skin's corner pixel; so no seam shows where the skin ends.
    bool PaintBackground(YDrawer& drawer) override;
    // The skin's ground colour: its opaque bottom colour, or the lowest left pixel of a loaded
    // background variant (none is decoded for it); the look's until one is loaded.
    uint32_t GetGroundColor() override;
    // The aspect rule of user resizing: the proposed size's side along the background's longer
    // one, the other side the background's proportion of it, rounded.
    YSize ConstrainSize(YSize proposed) const;
    YSize AdjustDragSize(YSize size) override { return ConstrainSize(size); }
    // The largest size inside the available one that ConstrainSize gives; given such a size, the
    // size itself.
    YSize FitInside(YSize available) const;
    // A host's proposed size: not below the window's least size (half its first size), and
    // else the largest size with the background's aspect inside it and inside the work area
    // (what SetSize keeps), so that the skin fills what the host then gives. An answer given
    // back is answered with itself.
    void ConstrainSize(int32_t& width, int32_t& height) override;
    // The chosen size, cut to the screen with the background's aspect kept.
    YSize FitToScreen(YSize chosen) override;
    bool FitsScreenBySize() const override;

    // --- Size steps --------------------------------------------------------------------------
    // The editor's sizes the settings menu offers, in percent: 100% shows the largest background
    // variant at half its pixel size on a display of scale 1. At 50% the skin's texts are as small
    // as the skin makes them: the user's choice of a compact editor.
    static constexpr int32_t kSizeStepPercents[] = {50, 75, 100, 150, 200};
    // The window's size at a step, in pixels at the display scale of the window.
    YSize GetSizeStep(int32_t percent);
    // The step whose size the window shows (or shows fitted to the screen); 0 when it shows
    // none, as at a size the host applied that is no step.
    int32_t GetCurrentSizeStep();
    // The border width (design pixels, "ResizingBorderSize") times the element scale, rounded.
    int32_t GetResizingBorderSize() const;
    int32_t GetResizeBorderWidth() override { return GetResizingBorderSize(); }
    // A resizable skin is resizable on both axes, so that a size pass (run when a switch shows
    // or hides controls) keeps the window's size instead of shrinking it to its minimal size.
    void GetResizableAxes(uint8_t& axes) override;

    // --- Access ----------------------------------------------------------------------------------
    YPluginDefinition& GetDefinition() noexcept { return *definition; }
    YPluginDefinition* GetDisplayDocument() override { return definition; }
    // Where the skin's images are looked up (by default the process-wide image map).
    YImageMap* GetImageSource() const noexcept { return imageSource; }
    void SetImageSource(YImageMap* source) noexcept { imageSource = source; }
    const std::vector<YSkinElementRecord>& GetElementRecords() const noexcept { return elementRecords; }
    YBitmapSet& GetBackground() noexcept { return background; }
    // The design size: the largest background variant's size (0 x 0 without one).
    YSize GetDesignSize() const noexcept;
    double GetSkinScaleX() const noexcept { return skinScaleX; }
    double GetSkinScaleY() const noexcept { return skinScaleY; }
    double GetElementScale() const noexcept { return elementScale[0]; }
    const YRect& GetSkinRect() const noexcept { return skinRect; }
    int32_t GetBottomStretch() const noexcept { return bottomStretch; }
    uint32_t GetBottomColor() const noexcept { return bottomColor; }

    // The rebuild event, queued by the "gui" element; its subscriber is Rebuild.
    struct YRebuildPayload
    {
        YEventQueue* queue = nullptr;
        YSkinEditor* editor = nullptr;
    };
    YEvent<YRebuildPayload> rebuildEvent;

    // Under the definition's lock: the feeds-on flag off, the 16 analyzer slots (the
    // definition's objectSlots[0]) and the 16 tuner slots (objectSlots[1]) emptied.
    void ClearFeedSlots();

private:
    // A bound element's control joins the multiparameter's editor controls,
    // which are then brought up to date.
    void AddToMultiParameterControls(YMultiParameter& multiParameter, YControl* control);
    // A bound element's "hideonbypass" and the refresh of a "Title enable button"'s panel.
    void BindElementOptions(YSkinElementBuild& build, YControl& control);

    // The stand-in definition of a plug-in that has none; null when one was given.
    std::unique_ptr<YPluginDefinition> ownDefinition;
    YPluginDefinition* definition = nullptr;
    YImageMap* imageSource = nullptr;
    YBitmapSet background;
    int32_t bottomStretch = 0;
    uint32_t bottomColor = 0;
    std::vector<YSkinElementRecord> elementRecords;
    // The skin's images, decoded on worker threads from the build on; the first paint after the
    // build takes them over (waiting only for what is left).
    YImagePreload imagePreload;
    double skinScaleX = 0.0;
    double skinScaleY = 0.0;
    double elementScale[2] = {0.0, 0.0};
    YRect skinRect{0, 0, -1, -1};
};

// The editor painted by the software drawer into a bitmap of the window's size (laid out first
// when it was not); an empty bitmap for a window of no size.
void TakeEditorScreenshot(YSkinEditor& editor, YBitmap& bitmap);

} // namespace corvale
