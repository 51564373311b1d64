#pragma once

#include "gui/styles/YStyle.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace corvale
{

class YCaptionBar;

// Makes a style's "Color settings" panel as a child of the parent. The panel is a dialog above the
// styles (dialogs/YBaseStyleConfiguration.h), so the gui's top installs its maker at the GUI's
// start-up (InstallGuiComposition).
using YStyleSettingsPanelMaker = YControl* (*)(YControl* parent, YStyle& style);
// Installs the maker the textured style's CreateSettingsWindow calls and answers the previous one
// (null: none).
YStyleSettingsPanelMaker SetStyleSettingsPanelMaker(YStyleSettingsPanelMaker maker) noexcept;

// The concrete style: YStyle's data plus element definitions read from the same style definition
// (per control type its borders, background-brightness and invert-when-clicked marks, and for the
// frame types a caption height and extra height per caption type). It paints backgrounds, frames
// and captions, and finds its definition in a style file of the styles folder or in the built-in
// style "Neon". GUI thread only.
class YTexturedStyle : public YStyle
{
public:
    static constexpr const char* kDefaultStyleName = "Neon";

    // A frame type's caption for one caption type.
    struct YFrameDefinition
    {
        int32_t captionHeight = 0;
        int32_t captionExtraHeight = 0;
    };
    // What the style definition says about one control type.
    struct YElementDefinition
    {
        bool defined = false;
        YSize borders[2];
        bool brightBackground = false;
        bool invertWhenClicked = false;
        // Caption types 1 to 3 of the frame types.
        YFrameDefinition frames[3];
    };

    YTexturedStyle();
    ~YTexturedStyle() override;

    // The factory of the windows hub.
    static YStyle* Create();

    void GetServiceInfo(YServiceInfo& info) override;
    // Itself when loaded for the current display scale and the window has no zoom of its own
    // (YControl::styleZoom), else a variant loaded for that scale and zoom.
    YStyle* GetStyleForWindow(YControl* window) override;
    // Loads the style file the settings' "Style" names (empty: "Neon") from the styles folder,
    // else the built-in style; then puts the settings into the definition. A style file that
    // cannot be read leaves the style on the built-in definition; raises "No styles are
    // available. Please reinstall the software." only when neither loads.
    void ApplySettings(YXMLNode& settings) override;
    // The base settings and "Style".
    void StoreSettings(YXMLNode& settings) override;
    // The same "Style" name (no case) and the base settings.
    bool MatchesSettings(YXMLNode& settings) override;
    YStyle* Clone() override;
    // The definition and the element definitions. A style file whose definition cannot be read
    // is replaced by the built-in style with the same settings.
    void Load(YModule* owner) override;
    // The "Color settings" panel over this style (YBaseStyleConfiguration) from the installed
    // maker; raises "The style settings panel is not installed." when none is.
    YControl* CreateSettingsWindow(YControl* parent) override;

    void GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea) override;
    YSize& GetFrameExtent(YSize& size, YControl* control) override;
    YSize& GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant) override;
    // Builds the caption bar of a top-level window with a native window and a caption the first
    // time the window is prepared, when no layout of its own would be lost; places the bar over
    // the window's caption every time.
    void PrepareControl(YControl* control) override;
    void PreparePaint(YControl* control) override;
    // Builds the window's frame: deletes its layouts (and an earlier caption bar), then builds
    // the caption bar, as high as the window's caption, with its buttons connected.
    YCaptionBar* BuildWindowFrame(YControl* window);
    // Puts the bar over the window's caption, between the side borders.
    void PlaceCaptionBar(YControl* window, YCaptionBar* bar);
    // Fills the background in main colour 0, frames the frame types in main colour 1 and draws
    // the caption text; answers true.
    bool PaintControl(YControl* control, YDrawer& drawer) override;
    bool UsesAlternateColors(YControl* control, uint8_t state) override;
    // The current item's highlight: main colour 3, filled at a third of full alpha and framed, in
    // the item's state (an item without a menu draws disabled).
    void PaintMenuRow(YDrawer& drawer, const YMenuRow& row) override;
    void PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t selected,
                          uint8_t enabled) override;
    // The element painters in the definition's main colours: faces a shade darker than the
    // background (main colour 0), frames in main colour 1, marks and highlights in the accent
    // (main colour 3); every line is a whole number of pixels at the style's scale.
    void PaintButtonFace(YDrawer& drawer, const YButtonFace& button) override;
    void PaintCheckMark(YDrawer& drawer, const YCheckMark& mark) override;
    // An accent frame one line wide, one line outside the rectangle, clear of the control's own
    // edge.
    void PaintFocusMark(YDrawer& drawer, const YFocusMark& mark) override;
    void PaintFocusMark(YControl* control, YDrawer& drawer, const YRect& rect) override;
    int32_t GetFocusMarkExtent() override { return 2 * GetLineWidth(); }
    // Edit fields show their focus by their own accent frame and caret instead.
    bool ShowsFocusMark(YControl* control) override;
    void PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator) override;
    // The selected row sunk below the background (40 % of the way to black) inside an accent
    // frame, its texts in the colours that read best over it; an unselected current row framed
    // halfway between the background and main colour 2.
    void PaintListRow(YDrawer& drawer, YListRow& row) override;
    void PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t state,
                            bool current) override;
    // The accent (a shade towards the background while the field has not the focus), the text
    // over it in the colours that read best there.
    void PaintTextSelection(YDrawer& drawer, YTextSelection& selection) override;
    // Arrow boxes at both ends (the bar's thickness long, or the element's "arrowsize"), the track
    // between them and the thumb; the thumb lights up under the pointer and takes the accent while
    // dragged. An inactive bar shows its track only.
    void PaintScrollBar(YDrawer& drawer, const YScrollBarParts& bar) override;
    // 12 pixels thick at scale 1, the same shortest thumb.
    void LayoutScrollBar(YScrollBarParts& bar) override;
    int32_t GetScrollBarArrowSize(YControl* control) override;
    int32_t GetScrollBarThickness(YControl* bar) override;
    int32_t GetScrollBarMinimumThumb(YControl* bar) override;
    // A horizontal tracker shows its value text at the right end of the client rectangle (a
    // third of it, at least 36 and at most half); the track is the rest, less a gap. A vertical
    // slider shows its value text in a band along the bottom of its client rectangle, one line of
    // the tracker's font (null: the normal font) high, at most half the rectangle.
    void LayoutTracker(YTrackerParts& tracker) override;
    // The same over the control's client rectangle.
    YRect& GetTrackerRect(YRect& rect, YControl* control) override;
    double GetTrackerPosition(YControl* control, int32_t x) override;
    YRect& GetVTrackerRect(YRect& rect, YControl* control) override;
    // A bar a shade darker than the background with a grip of three dots in its middle; the
    // accent while dragged.
    void PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter) override;
    // Unselected tabs as darker faces; the selected one in the background colour with an accent
    // line along its top, open towards the page below.
    void PaintTab(YDrawer& drawer, const YTabFace& tab) override;
    // A framed dark well filled from the left in the accent.
    void PaintProgressBar(YDrawer& drawer, const YProgressFill& progress) override;
    // The background of the value controls (trackers, value displays, switchers, selectors): the
    // background 45 % of the way to main colour 1, framed one line wide in main colour 1.
    void PaintValueWell(YDrawer& drawer, const YRect& rect);
    // The same well over the part's rectangle and the value bar's colour.
    void PaintValueWell(YDrawer& drawer, YValueWell& well) override;
    // The fill of an edit field: 7/8 of the way from the background to the foreground when the
    // "edit" element is bright, else the background 40 % of the way to black.
    uint32_t GetEditWellColor() const noexcept;
    // One line of the frame width at this style's scale (at least one pixel).
    int32_t GetLineWidth() { return std::max(1, ScaleValue(1)); }
    int32_t GetCaptionSize(int32_t controlType, int32_t captionType, bool withoutExtra) override;
    YSize& GetElementBorders(YSize& borders, int32_t controlType, int32_t variant) override;
    // A circle in the box with a cross inset by the "treecontrol" element's "parentcrossoffset",
    // the upright bar left out when open.
    void PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander) override;
    // In the shape colour, or with the "treecontrol" element's "invertlinecolor" black on a bright
    // background and white on a dark one.
    void PaintTreeLine(YDrawer& drawer, const YTreeLine& line) override;
    // The style's painters in the controls' terms, beside the look's painters of the same names.
    using YStyle::PaintMenuSeparator;
    using YStyle::PaintProgressBar;
    using YStyle::PaintScrollBar;
    using YStyle::PaintSplitter;
    using YStyle::PaintTab;
    using YStyle::PaintTextSelection;
    using YStyle::PaintTreeExpander;
    using YStyle::PaintTreeLine;

    // The frame definition of a frame type and caption type 1 to 3, or null.
    const YFrameDefinition* GetFrameDefinition(int32_t controlType, int32_t captionType) const noexcept;
    const YElementDefinition& GetElementDefinition(int32_t controlType) const noexcept;
    // The name of the style whose definition is loaded ("Neon" for the built-in one).
    const YString& GetStyleName() const noexcept { return styleName; }
    bool IsLoadedFromFile() const noexcept { return loadedFromFile; }

private:
    // The built-in style from the product's resource library; false when it is not there.
    bool LoadBuiltInResources() noexcept;
    void ReadElementDefinitions();

    YElementDefinition elements[kControlTypeCount];
    // The scroll bars' "arrowsize" (horizontal part for "hscrollbar", vertical for "vscrollbar");
    // -1: as long as the bar is thick.
    int32_t hScrollArrowSize = -1;
    int32_t vScrollArrowSize = -1;
    // The "treecontrol" element's painter options.
    int32_t treeCrossInset = 2;
    bool treeInvertLines = false;
    YString styleName{kDefaultStyleName};
    bool loadedFromFile = false;
    // The settings last applied, to apply again over the built-in style after a failed file.
    YXMLNode appliedSettings;
    double loadedDisplayScale = 1.0;
    // The copies of this style made for other display scales and window zooms, kept for the
    // style's life (a control asks for its effective style at every query). A copy makes none.
    struct ScaleVariant
    {
        double displayScale = 1.0;
        double zoom = 1.0;
        std::unique_ptr<YStyle> style;
    };
    std::vector<ScaleVariant> scaleVariants;
    bool isScaleVariant = false;
};

} // namespace corvale
