#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "gui/windows/YCursorImage.h"
#include "module/YEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YButton;
class YControl;
class YDrawer;
class YModule;
class YScrollBar;
class YResourceLibrary;
class YStream;
class YStringArray;
class YStyle;
class YXMLNode;

// The built-in pictures of the standard icons and cursors: zlib streams of the alpha-mask form
// ("MASK", width, height, two zero words, coverage) and of 64 x 64 TGA files. The tables are
// product artwork that the build draws; the product (and the tests) register them once.
struct YStdImageRecord
{
    int32_t byteCount = 0;
    const uint8_t* bytes = nullptr;
};
struct YStdCursorRecord
{
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    int32_t byteCount = 0;
    const uint8_t* bytes = nullptr;
};
struct YStdImageTables
{
    const YStdImageRecord* icons13 = nullptr; // 139 records drawn at 13 x 13
    const YStdImageRecord* icons26 = nullptr; // 139 records drawn at 26 x 26
    const YStdCursorRecord* cursors = nullptr; // 16 records
};
// Installs the tables (null: none; icons then stay empty and cursors have no image). Before any
// style decodes a picture.
void RegisterStdImageTables(const YStdImageTables* tables) noexcept;
const YStdImageTables* GetStdImageTables() noexcept;
// Registers the pictures the build draws (tools/DrawStyleImages.cpp); defined by the generated
// source that executables showing a GUI link.
void RegisterBuiltInStdImages() noexcept;
// The same and the product's resource library with the built-in style loaded into the shared
// resources now, as the product's start-up provides them (the generated source with the tables).
void InstallBuiltInStyle();

// The default face chain of the style's fonts: the request with the faces "Roboto", "D-Din",
// "Arial" and "Tahoma" in turn, then the first face of the system font list. Raises "No fonts are
// available on the system." when none can be selected.
void SelectStyleDefaultFace(YFont& font, YFontRequest request);

// What a style service says about itself.
struct YServiceInfo
{
    YString name;
    YString description;
};

// The part of every style that the windows hub counts and the module links: the users (counted
// by the hub under the windows lock), the module that created and loaded it, and a folder for
// style files. GUI thread apart from the count.
class YStyleBase : public YEventSubscriber
{
public:
    std::atomic<int32_t>& GetReferenceCount() noexcept { return referenceCount; }
    YModule* GetModule() const noexcept { return module; }
    void SetModule(YModule* owner) noexcept { module = owner; }
    // The folder of style files when set; empty: the folder that holds the plug-in's library.
    const YString& GetStylesFolderSetting() const noexcept { return stylesFolder; }
    void SetStylesFolder(const YString& folder) { stylesFolder = folder; }

private:
    std::atomic<int32_t> referenceCount{0};
    YModule* module = nullptr;
    YString stylesFolder;
};

// The style that every control asks how to look: fonts, colours for a state, the 50 metrics,
// standard icons, bitmaps and cursors, frame and caption geometry, and the scaling of sizes for
// the display. It holds the data every style has and answers the queries from it; the painting
// of elements and the element geometry belong to the concrete style (YTexturedStyle). A style is
// made by the windows module, given resources (its style definition), its settings and loaded.
// It is the look (YLook) that controls ask: the look's element painters over their parts paint
// what the element painters below do. GUI thread only: queries fill caches (icons, cursors) and
// mark shared fonts.
class YStyle : public YStyleBase, public YLook
{
public:
    static constexpr int32_t kFontCount = 8;
    static constexpr int32_t kIconCount = 139;
    static constexpr int32_t kBitmapCount = 5;
    static constexpr int32_t kCursorCount = 16;
    static constexpr int32_t kColorCount = 10;
    static constexpr int32_t kMetricCount = 50;
    static constexpr int32_t kMainColorCount = 5;
    static constexpr int32_t kControlTypeCount = 25;
    // The metrics the style itself reads.
    static constexpr int32_t kMetricDefLayoutSpace = 4;
    static constexpr int32_t kMetricWindowBorderX = 24;
    static constexpr int32_t kMetricWindowBorderY = 25;
    static constexpr int32_t kMetricNoColor2 = 26;
    static constexpr int32_t kMetricAutoColorInvertLimit = 27;
    static constexpr int32_t kMetricBarMeterColorize = 32;
    static constexpr int32_t kMetricBarMeterMinLightness = 33;
    static constexpr int32_t kMetricValueButtonAlpha = 36;
    static constexpr int32_t kMetricValueButtonColorize = 37;

    YStyle();
    ~YStyle() override;
    YStyle(const YStyle&) = delete;
    YStyle& operator=(const YStyle&) = delete;

    // The effective style for a window: this style, or a variant for the current display scale.
    virtual YStyle* GetStyleForWindow(YControl* window);
    YLook* GetLookForWindow(YControl* window) override { return GetStyleForWindow(window); }
    virtual void GetServiceInfo(YServiceInfo& info);

    // --- Resources and definition --------------------------------------------------------------
    // Replaces the resource library by one read from the stream; a failure leaves the style
    // without resources and passes on.
    virtual void LoadResources(YStream& stream);
    // Takes over a library (marked shared), destroying one held before.
    virtual void SetResources(std::unique_ptr<YResourceLibrary> library);
    virtual void SaveResources(YStream& stream);
    // The style file folder: the setting, else the folder of the owner module's library file.
    virtual YString GetStylesFolder();
    // The names (without extension) of the "ystyle" files of the folder, sorted without case.
    virtual void ListStyles(YStringArray& names);
    // Puts the settings ("Resize", "ColorScheme", "InvertColors", "EnableUpperCase",
    // "MainColor0" to "MainColor4") into the definition; they act at the next Load.
    virtual void ApplySettings(YXMLNode& settings);
    virtual void StoreSettings(YXMLNode& settings);
    virtual bool MatchesSettings(YXMLNode& settings);
    // The base has none: raises "Service "Clone style" is not implemented." (code 1).
    virtual YStyle* Clone();
    // Reads the definition (loading the built-in style when there are no resources).
    virtual void Load(YModule* owner);
    // The style's colour settings panel; none.
    virtual YControl* CreateSettingsWindow(YControl* parent);

    // The library; raises "Style resources have not been loaded." (code 0) without one.
    YResourceLibrary& GetResources() const;
    bool HasResources() const noexcept { return resources != nullptr; }
    bool AreResourcesShared() const noexcept { return resourcesShared; }
    // The resource "ystyle" of the product's resource library; on a framework error the
    // virtual ApplySettings with empty settings instead (which the textured style answers with a
    // style file), the base then raising "Style resources have not been loaded.".
    void LoadDefaultResources();
    void LoadBitmapResource(YBitmap& bitmap, const YString& resourceName, bool rescale);
    void LoadMaskResource(YAlphaMask& mask, const YString& resourceName, bool rescale);
    void ReadFontSize(const YXMLNode& element, double factor, int32_t& width, int32_t& height);
    // The five main colours of a definition (missing: grey, colour 4 = colour 3 with alpha 0).
    static void ReadMainColors(YXMLNode& root, uint32_t (&colors)[kMainColorCount]);
    // Merges the colour scheme the settings select ("SetDefaultColors", "ColorScheme"); a scheme
    // that cannot be read removes "InvertColors" and the main colours from the settings.
    void ApplyColorScheme(YXMLNode& settings);

    // --- Standard images and fonts -------------------------------------------------------------
    // Icons 0 to 138, decoded at the standard icon size on first use; an empty mask without tables.
    YAlphaMask* GetStdIcon(int32_t index, YControl* control = nullptr, uint8_t state = 0) override;
    YBitmap* GetStdBitmap(int32_t index, YControl* control = nullptr, uint8_t state = 0) override;
    // Font 0 to 7 with its upper-case mark set for the control (see the definition's option).
    YFont* GetFont(int32_t index, YControl* control = nullptr, uint8_t state = 0) override;
    // Cursor 0 to 15, decoded on first use; the control and state are the window service's
    // question and do not change the answer.
    YStyleCursor* GetCursor(int32_t index, YControl* control = nullptr, uint8_t state = 0) override;

    // --- Colours ------------------------------------------------------------------------------
    // Colour table entry 0 to 4 ("text", "shape", "red", "green", "blue") for the control in the
    // state: its alternate form when the control takes those, alpha times the state factor.
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl* control, uint8_t state) override;
    // The "Inactive window overlay" main colour with its alpha halved.
    virtual uint32_t GetWindowTint();
    // Adapts any colour to the control's state and background.
    uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl* control, uint8_t state) override;
    uint32_t& GetValueColor(uint32_t& color, YControl* control) override;
    virtual uint32_t& GetSelectorValueColor(uint32_t& color, YControl* control);
    virtual uint32_t& GetBarMeterColor(uint32_t& color, YControl* control);
    // The background-brightness flag exclusive-or its paint copy.
    virtual bool UsesAlternateColors(YControl* control, uint8_t state);
    // Whether a text over the fill (made opaque) reads better in the alternate text colour
    // (entry 5) than in the text colour (entry 0): a painter that fills a bright mark (a
    // selection) sets the paint copy by it for the texts over the mark.
    bool ReadsBetterInAlternateColors(uint32_t fill) const noexcept override;
    // The contrast ratio of two colours (their alphas left out), 1 to 21, by their relative
    // luminances: (lighter + 0.05) / (darker + 0.05).
    static double GetContrastRatio(uint32_t a, uint32_t b) noexcept;
    // The value-bar colour with explicit colorize and alpha settings (negative: the metric).
    uint32_t& ComputeValueColor(uint32_t& color, YControl* control, int32_t colorizeSetting,
                                int32_t alphaSetting) override;

    // --- Metrics and scaling -------------------------------------------------------------------
    // Metric 0 to 49.
    int32_t GetMetric(int32_t index) override;
    // The text-shadow alpha of a control type.
    uint8_t GetControlKindFlag(int32_t controlKind) override;
    // Sizes times the scale, rounded half to even; unchanged within 0.01 of scale 1.
    int32_t ScaleValue(int32_t pixels) override;
    int32_t ScaleSize(int32_t pixels) override;
    double GetScaleFactor() override;

    // --- Frame geometry -----------------------------------------------------------------------
    virtual void ApplyCaptionTop(YControl* control, YRect& rect);
    // The size plus twice the border (vertical: the height).
    int32_t AddBorders(YControl* control, bool vertical, int32_t size) override;
    int32_t RemoveBorders(YControl* control, bool vertical, int32_t size) override;
    // The client rectangle and client area (borders of variant 0 and 1), captions applied.
    void GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea) override;
    bool IsInCaption(YControl* control, YPoint point) override;
    // How far the frame reaches outside the control.
    YSize& GetOverhang(YSize& size, YControl* control) override;
    YSize& GetMinimumControlSize(YSize& size, YControl* control) override;
    // The size the frame adds above the client area.
    YSize& GetFrameExtent(YSize& size, YControl* control) override;
    void CollapseControl(YControl* control) override;
    // An element of the control's own element definitions; none.
    virtual YXMLNode* GetControlElement(YControl* control);
    // The outer size of a control for a client size.
    YSize& GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant) override;
    void PrepareControl(YControl* control) override;
    void PreparePaint(YControl* control) override;
    // Paints a control by its control type; true when the control's contents are painted too.
    bool PaintControl(YControl* control, YDrawer& drawer) override = 0;
    // The background main colour, opaque.
    uint32_t GetWindowGroundColor(YControl* window) override;
    void ReleaseControl(YControl* control) override;
    virtual void GetTextShadowOffset(YControl* control, int32_t& dx, int32_t& dy);
    // Tracker geometry: the rectangle of a tracker's value text (control coordinates; the base
    // style shows none, an empty rectangle) and the fraction of the track at an x coordinate of
    // the control, (x - track start) / (track end - track start), not limited (the base style's
    // track is the client rectangle).
    virtual YRect& GetTrackerRect(YRect& rect, YControl* control);
    virtual double GetTrackerPosition(YControl* control, int32_t x);
    // The value-text rectangle of a vertical slider (control coordinates); none in the base.
    virtual YRect& GetVTrackerRect(YRect& rect, YControl* control);
    // The value text of GetTrackerRect or GetVTrackerRect; the track is the client rectangle.
    void LayoutTracker(YTrackerParts& tracker) override;
    // The caption size of a control type and caption type; none in the base.
    virtual int32_t GetCaptionSize(int32_t controlType, int32_t captionType, bool withoutExtra);
    // The horizontal and vertical border of a control type's element; none in the base.
    virtual YSize& GetElementBorders(YSize& borders, int32_t controlType, int32_t variant);

    // --- Element painters ------------------------------------------------------------------------
    // The look's painters, each over its element's part (drawer coordinates, the part's paint
    // state in paint_state bits). The base style draws plain shapes in the colour table's entries
    // for the painted control: check marks as outlines in the text colour, a filled mark for on
    // and a half-transparent one for the third state; rows and scroll-bar thumbs in the shape
    // colour; text selections, progress and pressed splitters in the red entry; tree expanders as
    // boxes with a plus or a minus. It draws no button faces, tabs, menu rows or focus marks and
    // no value wells; rows and selections leave their texts' colours as they are.
    void PaintButtonFace(YDrawer& drawer, const YButtonFace& face) override;
    void PaintCheckMark(YDrawer& drawer, const YCheckMark& mark) override;
    void PaintListRow(YDrawer& drawer, YListRow& row) override;
    void PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander) override;
    void PaintTreeLine(YDrawer& drawer, const YTreeLine& line) override;
    void PaintTextSelection(YDrawer& drawer, YTextSelection& selection) override;
    void PaintMenuRow(YDrawer& drawer, const YMenuRow& row) override;
    void PaintMenuSeparator(YDrawer& drawer, const YMenuSeparator& separator) override;
    // The numbers of GetScrollBarThickness, GetScrollBarArrowSize and GetScrollBarMinimumThumb:
    // no arrows, no thickness of its own, a thumb of at least 8 pixels.
    void LayoutScrollBar(YScrollBarParts& bar) override;
    void PaintScrollBar(YDrawer& drawer, const YScrollBarParts& bar) override;
    void PaintTab(YDrawer& drawer, const YTabFace& tab) override;
    void PaintSplitter(YDrawer& drawer, const YSplitterBar& splitter) override;
    void PaintProgressBar(YDrawer& drawer, const YProgressFill& fill) override;
    // Answered by the control form below, as the list row, the menu row and the scroll bar's
    // numbers are.
    void PaintFocusMark(YDrawer& drawer, const YFocusMark& mark) override;
    // How far the focus mark reaches outside the control (pixels at this style's scale); the
    // base style draws none.
    int32_t GetFocusMarkExtent() override;
    // Whether the control shows a focus mark when it has the focus (controls that take the focus
    // by Tab and are not windows).
    bool ShowsFocusMark(YControl* control) override;
    // The value bar's colour only.
    void PaintValueWell(YDrawer& drawer, YValueWell& well) override;
    // The action's standard icon, drawn as a push button draws its caption (centred across the
    // rectangle, the icon's colours for the picture's state).
    void PaintCaptionPicture(YDrawer& drawer, const YCaptionPicture& picture) override;
    // A one-pixel line in the colour: upright and level lines as exact fills.
    static void DrawTreeLine(YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);

    // --- The painters in the controls' terms ---------------------------------------------------
    // Each hands the control and its arguments to the look's painter of the element (the paint
    // state from the drawer where it takes none). The virtual ones are the other way round in
    // this base: its look's painter of the element answers from them, so that a style may
    // answer either form; the textured style answers them from its look's painters.
    // The expander box of a tree node centred on (x, y), a plus when closed, a minus when open.
    void PaintTreeExpander(YControl* control, YDrawer& drawer, const YRect& rect, int32_t x, int32_t y, bool open);
    // One connector line of a tree.
    void PaintTreeLine(YControl* control, YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // A list or tree item's check box in its check state (0 off, 1 on, 2 the third state).
    virtual void PaintItemCheckBox(YControl* control, YDrawer& drawer, int32_t check, const YRect& rect);
    // The highlight of a list item: marked when the state has 0x08, the cursor when current; the
    // item's texts take the colours the painter leaves in the paint copy of the
    // background-brightness flag.
    virtual void PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t state,
                                    bool current);
    // The selected part of an edit field's text (focused: the field has the keyboard focus); the
    // text drawn over it takes the colours the painter leaves in the paint copy of the
    // background-brightness flag.
    void PaintTextSelection(YControl* control, YDrawer& drawer, const YRect& rect, bool focused);
    // A push button's face and frame over the rectangle; isDefault marks the default button.
    void PaintButton(YControl* button, YDrawer& drawer, const YRect& rect, uint8_t state, bool isDefault);
    // A check box (of a check-box control) in its check state.
    void PaintCheckBox(YControl* control, YDrawer& drawer, const YRect& box, int32_t check, uint8_t state);
    // The mark of the control that has the keyboard focus, outside the control's rectangle (given
    // in the drawer's coordinates), at most GetFocusMarkExtent pixels away from it.
    virtual void PaintFocusMark(YControl* control, YDrawer& drawer, const YRect& rect);
    // A separator row of a menu.
    void PaintMenuSeparator(YControl* menu, YDrawer& drawer, const YRect& rect);
    // The whole scroll bar: arrows, track and the thumb that ComputeThumb places (the bar's
    // PaintWith this style).
    void PaintScrollBar(YScrollBar& bar, YDrawer& drawer);
    // The arrow size along a scroll bar, the bar's thickness across its axis and the shortest
    // thumb along it (pixels at this style's scale), from LayoutScrollBar.
    virtual int32_t GetScrollBarArrowSize(YControl* control);
    virtual int32_t GetScrollBarThickness(YControl* bar);
    virtual int32_t GetScrollBarMinimumThumb(YControl* bar);
    // A scroll bar (any other control: a bar of no size) as it is now, laid out by LayoutScrollBar;
    // its thumb not placed.
    YScrollBarParts GetScrollBarParts(YControl* control);
    // A splitter bar over the rectangle: orientation 2 an upright bar (between columns), else a
    // level one; pressed while the bar is dragged.
    void PaintSplitter(YControl* splitter, YDrawer& drawer, const YRect& rect, int32_t orientation, bool pressed);
    // The header of one tab of a tab set, under its caption; selected for the current tab.
    void PaintTab(YControl* tabSet, YDrawer& drawer, const YRect& rect, bool selected, uint8_t state);
    // A progress bar's well over the client rectangle and its filled part for the fraction 0 .. 1.
    void PaintProgressBar(YControl* bar, YDrawer& drawer, const YRect& client, double fraction, uint8_t state);
    // An item of a menu bar in its span: selected is 1 for the bar's current item; enabled is 0
    // for an item without a menu, which draws in the disabled state.
    virtual void PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t selected,
                                  uint8_t enabled);
    // --- Read-only views for the concrete style and tests --------------------------------------
    double GetResize() const noexcept { return resize; }
    int32_t GetColorScheme() const noexcept { return colorScheme; }
    bool GetInvertColors() const noexcept { return invertColors; }
    bool GetEnableUpperCase() const noexcept { return enableUpperCase; }
    uint32_t GetMainColor(int32_t index) const noexcept;
    uint32_t GetConfiguredMainColor(int32_t index) const noexcept;
    uint32_t GetTableColor(int32_t index) const noexcept;
    float GetStateAlpha(int32_t index) const noexcept;
    YSize GetStdIconSize() const noexcept { return stdIconSize; }
    // Which icon table the icons come from: 13 or 26.
    int32_t GetIconTableSize() const noexcept { return iconTableSize; }

protected:
    // border(control, variant) of the frame rules.
    YSize GetBorder(YControl* control, int32_t variant);
    int32_t GetCaption(YControl* control, bool withoutExtra);
    // The state factor of the colour queries.
    float GetStateFactor(uint8_t state) const noexcept;

    std::unique_ptr<YResourceLibrary> resources;

private:
    void ReadMetrics(YXMLNode& root);
    void ChooseIconTable();
    void LoadStandardBitmaps(YXMLNode& root);
    void LoadFonts(YXMLNode& root);
    void LoadFont(int32_t index, YXMLNode& fonts);
    void SelectDefaultFace(YFont& font, const YXMLNode& source, double factor, int32_t width, int32_t height);
    void BuildColorTable(YXMLNode& root);
    void ReadTextShadowAlphas(YXMLNode& root);

    YStyleCursor cursors[kCursorCount];
    YFont fonts[kFontCount];
    YAlphaMask icons[kIconCount];
    YBitmap bitmaps[kBitmapCount];
    uint32_t colors[kColorCount];
    int32_t metrics[kMetricCount] = {};
    int32_t iconTableSize = 13;
    YSize stdIconSize{13, 13};
    float stateAlpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool invertColors = false;
    bool enableUpperCase = false;
    uint32_t mainColors[kMainColorCount] = {};
    uint32_t configuredMainColors[kMainColorCount] = {};
    double resize = 1.0;
    double scale = 1.0;
    int32_t colorScheme = -1;
    bool resourcesShared = false;
    YSize minimumSizes[kControlTypeCount] = {};
    uint8_t textShadowAlpha[kControlTypeCount] = {};
};

} // namespace corvale
