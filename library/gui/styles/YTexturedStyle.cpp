/*
 * Draws controls from an XML definition held in a style file or, failing that, in the built-in
 * resource. ApplySettings picks the resources and keeps a copy of the settings; Load then runs the
 * base loading, falls back to the built-in style if the file's definition fails, and reads the
 * element table that the size and paint methods use. GetStyleForWindow hands out copies of the
 * style loaded for another display scale or editor zoom, which this style owns until its next
 * Load. PreparePaint sets the brightness flag that tree line painting relies on.
 */
#include "gui/styles/YTexturedStyle.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLookIds.h"
#include "gui/standard/containers/YCaptionBar.h"
#include "gui/windows/YWindows.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/files/YResourceLibrary.h"
#include "module/YSharedResources.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvale
{

namespace
{

// Indexed by control type number: ReadElementDefinitions reads entry t into elements[t], and the
// type tests below use the same numbers. A name moved or inserted here shifts the definitions of
// the types after it.
constexpr const char* kStyleElementNames[YStyle::kControlTypeCount] = {
    "empty",  "nobackground", "window",  "panel",  "control",     "display",    "editor",
    "static", "button",       "captionbutton", "checkbox", "tracker", "vtracker", "rotator",
    "knob",   "hscrollbar",   "vscrollbar", "edit", "switcher",   "value",      "selector",
    "progressbar", "tabset",  "menu",    "menubar"};
// Indexed by caption type minus one, as caption types run from 1 to 3.
constexpr const char* kStyleCaptionNames[3] = {"small", "normal", "large"};

// The control types that own frame definitions; "display" and "editor" borrow a set.
constexpr bool IsStyleFrameOwner(int32_t type) noexcept { return type == 2 || type == 3 || type == 4 || type == 17 || type == 23; }
constexpr bool BorrowsStyleFrames(int32_t type) noexcept { return type == 5 || type == 6; }

// The font of each caption type: small, bold, large1.
constexpr int32_t kStyleCaptionFonts[3] = {3, 1, 4};

std::atomic<YStyleSettingsPanelMaker> settingsPanelMaker{nullptr};

// GetFoundAttribute takes no name and answers for the lookup just made, so no other lookup on the
// element may come between the two calls.
int32_t ReadElementInt(YXMLNode& element, const char* name, int32_t fallback)
{
    return element.HasAttribute(YHashedName(name)) ? element.GetFoundAttribute().GetInt() : fallback;
}

// A definition size, limited so that scaling and doubling stay in range.
int32_t ReadElementSize(YXMLNode& element, const char* name, int32_t fallback)
{
    return std::clamp(ReadElementInt(element, name, fallback), -10000, 10000);
}

} // namespace

// The former maker is returned so that the caller can restore it. Null uninstalls the panel, after
// which CreateSettingsWindow raises an error.
YStyleSettingsPanelMaker SetStyleSettingsPanelMaker(YStyleSettingsPanelMaker maker) noexcept
{
    return settingsPanelMaker.exchange(maker);
}

YTexturedStyle::YTexturedStyle() : appliedSettings(YTextRef("StyleConfiguration")) {}

YTexturedStyle::~YTexturedStyle() = default;

YStyle* YTexturedStyle::Create() { return new YTexturedStyle(); }

void YTexturedStyle::GetServiceInfo(YServiceInfo& info)
{
    info.name = YString::Literal("YTexturedStyle");
    info.description = YString::Literal("Universal textured style using XML definition");
}

// Copies no settings, folder or module; GetStyleForWindow hands these over itself before it loads
// the copy.
YStyle* YTexturedStyle::Clone() { return new YTexturedStyle(); }

YControl* YTexturedStyle::CreateSettingsWindow(YControl* parent)
{
    // Loaded once into a local, so the null check and the call see the same pointer even if the
    // maker is exchanged meanwhile.
    const YStyleSettingsPanelMaker maker = settingsPanelMaker.load();
    if (maker == nullptr)
        throw YException(YString(kLiteral, "The style settings panel is not installed."), kErrorGeneral);
    return maker(parent, *this);
}

YStyle* YTexturedStyle::GetStyleForWindow(YControl* window)
{
    const YWindows* windows = YWindows::Get();
    const double current = windows != nullptr ? windows->GetDisplayScale() : 1.0;
    // A window opened by the product's editor draws at the editor's zoom (YControl::styleZoom).
    const double zoom = window != nullptr && window->styleZoom > 0.0 ? window->styleZoom : 1.0;
    // The style serves the window itself when it was loaded for this scale and the zoom is 1, or
    // when it has no resources to load a copy from. A variant answers itself too, so variants
    // don't breed further variants.
    if ((std::fabs(current - loadedDisplayScale) < 1e-10 && std::fabs(zoom - 1.0) < 1e-10) || !HasResources() ||
        isScaleVariant)
        return this;
    // The cache is keyed by both scale and zoom: zoom 2 at scale 1 and zoom 1 at scale 2 are two
    // entries.
    for (const ScaleVariant& variant : scaleVariants)
        if (std::fabs(variant.displayScale - current) < 1e-10 && std::fabs(variant.zoom - zoom) < 1e-10)
            return variant.style.get();
    // Owned from the start, so an exception from ApplySettings or Load below frees the unfinished
    // copy.
    std::unique_ptr<YStyle> made(Clone());
    auto* fresh = dynamic_cast<YTexturedStyle*>(made.get());
    if (fresh == nullptr)
        return this;
    YXMLNode settings(YTextRef("StyleConfiguration"));
    StoreSettings(settings);
    // The zoom goes in through the Resize setting: a resize of 1.25 at zoom 2 loads the copy with
    // 2.5. This style's own settings stay as they are.
    settings.SetAttribute(YHashedName("Resize"), YVariant(GetResize() * zoom));
    fresh->isScaleVariant = true;
    // Set before ApplySettings, which looks for the style file in this folder. Load has to come
    // last, because it reads the resources ApplySettings has chosen.
    fresh->SetStylesFolder(GetStylesFolderSetting());
    fresh->SetModule(GetModule());
    fresh->ApplySettings(settings);
    fresh->Load(GetModule());
    scaleVariants.push_back(ScaleVariant{current, zoom, std::move(made)});
    // The pointer survives growth of the vector, since the entry holds the style by pointer, but
    // it ends when Load clears scaleVariants or this style is destroyed.
    return scaleVariants.back().style.get();
}

// Turns a YException into false so that the callers choose the error: ApplySettings raises its own
// message, Load passes on the one it was handling.
bool YTexturedStyle::LoadBuiltInResources() noexcept
{
    try
    {
        YResourceEntry& entry = YSharedResources::Get().GetResourceLibrary().GetResource(YString::Literal("ystyle"));
        LoadResources(entry.OpenStream());
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

void YTexturedStyle::ApplySettings(YXMLNode& settings)
{
    YString name = settings.GetAttributeString(YHashedName("Style"), YString());
    if (name.IsEmpty())
        name = YString::Literal(kDefaultStyleName);
    loadedFromFile = false;
    // Without a folder (no library path known) no file is looked for: a bare name would be read
    // from whatever the current folder is.
    const YString folder = GetStylesFolder();
    YString path = CombinePath(folder, name);
    path.Append(".ystyle");
    if (!folder.IsEmpty() && YFile::IsFile(path))
    {
        try
        {
            // Read into a new library that replaces the current one after success, so a file that
            // fails halfway leaves no partly filled resources behind.
            auto library = std::make_unique<YResourceLibrary>();
            library->LoadFromFile(path);
            resources = std::move(library);
            loadedFromFile = true;
        }
        catch (const YException&)
        {
            // A damaged style file beside the plug-in: the built-in style serves instead.
        }
    }
    if (!loadedFromFile)
    {
        if (!LoadBuiltInResources())
            throw YException(YString::Literal("No styles are available. Please reinstall the software."), 0);
        // The built-in style stands in for the requested one, so its name is what StoreSettings
        // will write.
        name = YString::Literal(kDefaultStyleName);
    }
    styleName = name;
    // The copy lets Load apply the same settings again after a fallback. Reset first, so that
    // nothing from an earlier call mixes in.
    appliedSettings.Reset();
    appliedSettings.CopyFrom(settings);
    YStyle::ApplySettings(settings);
}

void YTexturedStyle::StoreSettings(YXMLNode& settings)
{
    YStyle::StoreSettings(settings);
    settings.SetAttribute(YHashedName("Style"), YVariant(styleName));
}

bool YTexturedStyle::MatchesSettings(YXMLNode& settings)
{
    YString name = settings.GetAttributeString(YHashedName("Style"), YString());
    if (name.IsEmpty())
        name = YString::Literal(kDefaultStyleName);
    // An empty name counts as the default style, just as in ApplySettings, and case is ignored.
    return CompareNoCase(name.GetRef(), styleName.GetRef()) == 0 && YStyle::MatchesSettings(settings);
}

void YTexturedStyle::Load(YModule* owner)
{
    try
    {
        YStyle::Load(owner);
    }
    catch (const YException&)
    {
        // With the built-in definition already in use a second try would meet the same data, so
        // the error passes on. If the built-in resource can't be opened, the rethrown error is
        // still the one from the first load.
        if (!loadedFromFile || !LoadBuiltInResources())
            throw;
        // The style file's definition is damaged: the built-in one with the same settings.
        loadedFromFile = false;
        styleName = YString::Literal(kDefaultStyleName);
        // Calls the base version on purpose: this class's ApplySettings would look for the style
        // file again, and would reset appliedSettings while reading from it.
        YStyle::ApplySettings(appliedSettings);
        YStyle::Load(owner);
    }
    const YWindows* windows = YWindows::Get();
    // Records the scale this load was made for, which GetStyleForWindow compares with the current
    // one. The variants were built from the former settings and are dropped; pointers to them
    // handed out earlier end here.
    loadedDisplayScale = windows != nullptr ? windows->GetDisplayScale() : 1.0;
    scaleVariants.clear();
    // Read after the fallback is settled, so the table matches the resources that really loaded.
    ReadElementDefinitions();
}

void YTexturedStyle::ReadElementDefinitions()
{
    YXMLNode& root = GetResources();
    for (int32_t t = 0; t < kControlTypeCount; ++t)
    {
        YElementDefinition& definition = elements[t];
        // Starts from the defaults, so an element missing from the new definition keeps nothing
        // from the last load and stays undefined.
        definition = YElementDefinition{};
        YXMLNode* element = root.FindSubItem(YTextRef(kStyleElementNames[t]));
        if (element == nullptr)
            continue;
        definition.defined = true;
        // Kept unscaled because they also serve as fallback for the second border set. With
        // borderx 4 and no borderx2, both widths are ScaleValue(4); passing on the scaled value
        // would scale it twice.
        const int32_t bx = ReadElementSize(*element, "borderx", 0);
        const int32_t by = ReadElementSize(*element, "bordery", 0);
        definition.borders[0] = YSize{ScaleValue(bx), ScaleSize(by)};
        definition.borders[1] =
            YSize{ScaleValue(ReadElementSize(*element, "borderx2", bx)), ScaleSize(ReadElementSize(*element, "bordery2", by))};
        definition.brightBackground = ReadElementInt(*element, "brightbackground", 0) != 0;
        definition.invertWhenClicked = ReadElementInt(*element, "invertwhenclicked", 0) != 0;
        if (!IsStyleFrameOwner(t))
            continue;
        for (int32_t c = 0; c < 3; ++c)
        {
            YXMLNode* caption = element->FindSubItem(YTextRef(kStyleCaptionNames[c]));
            if (caption == nullptr)
                continue;
            definition.frames[c].captionHeight = ScaleSize(ReadElementSize(*caption, "height", 0));
            definition.frames[c].captionExtraHeight = ScaleSize(ReadElementSize(*caption, "extraheight", 0));
        }
    }
    // -1 remains where the definition gives no arrow size, which keeps that case apart from a size
    // of 0.
    hScrollArrowSize = -1;
    vScrollArrowSize = -1;
    for (const bool horizontal : {true, false})
    {
        YXMLNode* element = root.FindSubItem(YTextRef(horizontal ? "hscrollbar" : "vscrollbar"));
        if (element == nullptr || !element->HasAttribute(YHashedName("arrowsize")))
            continue;
        // "x,y" or one number for both.
        const YString text = element->GetFoundAttribute().GetString();
        const std::u16string units = text.ToU16String();
        const size_t comma = units.find(u',');
        // From "12,20" the horizontal bar takes 12 and the vertical one 20; "16" serves both.
        // Without a comma, substr(0, npos) takes the whole text.
        const std::u16string part = horizontal || comma == std::u16string::npos ? units.substr(0, comma) : units.substr(comma + 1);
        int32_t value = 0;
        // Characters other than digits are skipped, so "16px" reads as 16 and an empty part as 0.
        // The cap is applied at each digit, so the product stays near 100000 at most and a long
        // number can't overflow.
        for (const char16_t c : part)
            if (c >= u'0' && c <= u'9')
                value = std::min(value * 10 + int32_t(c - u'0'), 10000);
        (horizontal ? hScrollArrowSize : vScrollArrowSize) = horizontal ? ScaleValue(value) : ScaleSize(value);
    }
    YXMLNode* tree = root.FindSubItem(YTextRef("treecontrol"));
    // Limited before scaling. PaintTreeExpander shortens the plus and minus bars by this much at
    // both ends.
    treeCrossInset = tree != nullptr ? ScaleValue(std::clamp(ReadElementInt(*tree, "parentcrossoffset", 2), 0, 100)) : 2;
    treeInvertLines = tree != nullptr && ReadElementInt(*tree, "invertlinecolor", 0) != 0;
    // The display and editor types take the frames of the type their "frameset" names (panel).
    for (int32_t t : {5, 6})
    {
        YXMLNode* element = root.FindSubItem(YTextRef(kStyleElementNames[t]));
        // Panel is the default, and it stays when the frameset names an unknown type or one
        // without frames of its own. The copy below needs the owners' frames complete, so this
        // loop runs after the main one.
        int32_t owner = 3;
        if (element != nullptr && element->HasAttribute(YHashedName("frameset")))
        {
            const YString set = element->GetFoundAttribute().GetString();
            for (int32_t o = 0; o < kControlTypeCount; ++o)
            {
                if (IsStyleFrameOwner(o) && CompareNoCase(set.GetRef(), YTextRef(kStyleElementNames[o])) == 0)
                    owner = o;
            }
        }
        for (int32_t c = 0; c < 3; ++c)
            elements[t].frames[c] = elements[owner].frames[c];
    }
}

// Null means the type has no frames or the caption type lies outside 1..3; GetCaptionSize turns
// that into a height of 0.
const YTexturedStyle::YFrameDefinition* YTexturedStyle::GetFrameDefinition(int32_t controlType,
                                                                           int32_t captionType) const noexcept
{
    if (captionType < 1 || captionType > 3 || controlType < 0 || controlType >= kControlTypeCount)
        return nullptr;
    if (!IsStyleFrameOwner(controlType) && !BorrowsStyleFrames(controlType))
        return nullptr;
    return &elements[controlType].frames[captionType - 1];
}

const YTexturedStyle::YElementDefinition& YTexturedStyle::GetElementDefinition(int32_t controlType) const noexcept
{
    // A number outside the table falls back to entry 0, so callers get a valid reference without
    // checking first.
    return elements[controlType >= 0 && controlType < kControlTypeCount ? controlType : 0];
}

int32_t YTexturedStyle::GetCaptionSize(int32_t controlType, int32_t captionType, bool withoutExtra)
{
    const YFrameDefinition* frame = GetFrameDefinition(controlType, captionType);
    if (frame == nullptr)
        return 0;
    // With a height of 20 and an extra height of 4 the answer is 24, or 20 without the extra. Both
    // parts were scaled when they were read.
    return withoutExtra ? frame->captionHeight : frame->captionHeight + frame->captionExtraHeight;
}

YSize& YTexturedStyle::GetElementBorders(YSize& borders, int32_t controlType, int32_t variant)
{
    // Variant 1 picks the second border set; other values pick the first.
    return borders = GetElementDefinition(controlType).borders[variant == 1 ? 1 : 0];
}

void YTexturedStyle::GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea)
{
    YStyle::GetClientRects(control, clientRect, clientArea);
}

YSize& YTexturedStyle::GetFrameExtent(YSize& size, YControl* control) { return YStyle::GetFrameExtent(size, control); }

YSize& YTexturedStyle::GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant)
{
    return YStyle::GetWindowSize(size, control, clientSize, variant);
}

void YTexturedStyle::PrepareControl(YControl* control)
{
    // Concerns top-level native windows with a caption type from 1 to 3; other controls get no
    // caption bar here.
    if (!control->IsTopLevelWindow() || !control->HasFlag(control_flags::kNativeWindow) || control->captionType < 1 ||
        control->captionType > 3)
        return;
    YCaptionBar* bar = YCaptionBar::Find(control);
    // A bar is built for a window that has no layouts yet. One with layouts but no bar is left
    // alone, while a bar found earlier is placed again to follow the window's current size.
    if (bar == nullptr && control->GetLayouts().IsEmpty())
        bar = BuildWindowFrame(control);
    if (bar != nullptr)
        PlaceCaptionBar(control, bar);
}

YCaptionBar* YTexturedStyle::BuildWindowFrame(YControl* window)
{
    YCaptionBar* bar = YCaptionBar::Build(window, GetCaption(window, true));
    PlaceCaptionBar(window, bar);
    return bar;
}

void YTexturedStyle::PlaceCaptionBar(YControl* window, YCaptionBar* bar)
{
    const YSize border = GetBorder(window, 0);
    bar->position = YPoint{border.width, 0};
    // Spans the space between the side borders: a window 400 wide with borders of 6 gets a bar 388
    // wide at x 6. The limit of 0 covers windows narrower than their two borders.
    bar->size = YSize{std::max(0, window->GetEffectiveSize().width - 2 * border.width), GetCaption(window, true)};
}

// A type without a definition takes its parent's brightness, so a parent has to be prepared before
// its children. With neither a definition nor a parent the flag stays as it was.
void YTexturedStyle::PreparePaint(YControl* control)
{
    constexpr YControlFlag kBright = control_flags::kBackgroundBright;
    const YElementDefinition& element = GetElementDefinition(control->controlType);
    if (element.defined && control->controlType < kControlTypeCount)
        control->SetFlag(kBright, element.brightBackground);
    else if (control->GetParent() != nullptr)
        control->SetFlag(kBright, control->GetParent()->HasFlag(kBright));
}

bool YTexturedStyle::UsesAlternateColors(YControl* control, uint8_t state)
{
    const bool alternate = YStyle::UsesAlternateColors(control, state);
    // Flips the base answer instead of setting it, so a control that already uses the alternate
    // colours goes back to the normal ones while state bit 8 is set.
    if ((state & 8) != 0 && GetElementDefinition(control->controlType).invertWhenClicked)
        return !alternate;
    return alternate;
}

bool YTexturedStyle::PaintControl(YControl* control, YDrawer& drawer)
{
    const int32_t type = control->controlType;
    if (type <= 1 || type >= kControlTypeCount)
        return true;
    const YSize size = control->GetEffectiveSize();
    // Edges are inclusive: a control 100 wide has its right edge at 99. An empty size gives -1.
    const YRect whole{0, 0, size.width - 1, size.height - 1};
    // Buttons and scroll bars are painted whole by their own element painters.
    if (type == control_types::kButton || type == control_types::kCaptionButton ||
        type == control_types::kHScrollBar || type == control_types::kVScrollBar)
        return true;
    // An edit field is a well: bright when its element says so (its painter then takes the
    // alternate colours), else sunk below the background.
    if (type == control_types::kEdit)
        drawer.FillRectangle(whole, GetEditWellColor(), 1);
    else if (type == control_types::kTracker || type == control_types::kVTracker || type == control_types::kValue ||
             type == control_types::kSwitcher || type == control_types::kSelector)
    {
        // Value controls sit in a framed well a shade darker than the background; their bars and
        // texts go over it.
        PaintValueWell(drawer, whole);
        return true;
    }
    else
        drawer.FillRectangle(whole, GetMainColor(0), 1);
    // Types without frames are finished once the background is filled.
    if (!IsStyleFrameOwner(type) && !BorrowsStyleFrames(type))
        return true;
    YRect client;
    YRect area;
    GetClientRects(control, client, area);
    // A focused edit field shows the accent around its text.
    const bool focusedEdit = type == control_types::kEdit && (control->GetControlState() & paint_state::kFocused) != 0;
    const uint32_t frameColor = GetMainColor(focusedEdit ? main_colors::kAccent : main_colors::kFrame);
    // The frame: every band between the outline and the client rectangle.
    const YRect bands[4] = {{0, 0, whole.right, client.top - 1},
                            {0, client.bottom + 1, whole.right, whole.bottom},
                            {0, client.top, client.left - 1, client.bottom},
                            {client.right + 1, client.top, whole.right, client.bottom}};
    // For a 100 by 80 control with client 4,20 to 95,75 the bands are rows 0 to 19, rows 76 to 79,
    // and between them columns 0 to 3 and 96 to 99. They don't overlap, so no pixel is filled
    // twice; a side without a border gives a reversed band, which is skipped.
    for (const YRect& band : bands)
    {
        if (band.right >= band.left && band.bottom >= band.top)
            drawer.FillRectangle(band, frameColor, 1);
    }
    // A message box's edge: a line between the frame colour and the foreground, which stands
    // apart from the frame and the panels of the window it opens over (at least 3:1 against the
    // built-in style's frame).
    if (type == control_types::kWindow && control->HasFlag(control_flags::kMessageBox))
    {
        const uint32_t frame = GetMainColor(main_colors::kFrame);
        const uint32_t light = GetMainColor(main_colors::kForeground);
        uint32_t edge = 0xFF000000u;
        for (int32_t shift = 0; shift < 24; shift += 8)
        {
            const int32_t from = int32_t((frame >> shift) & 0xFFu);
            const int32_t to = int32_t((light >> shift) & 0xFFu);
            // Goes two fifths of the way for each colour channel: from 32 to 224 gives 32 + 192 *
            // 2 / 5 = 108. Signed values are needed because the foreground may be darker than the
            // frame, and the result stays within a byte.
            edge |= uint32_t(from + (to - from) * 2 / 5) << shift;
        }
        // At most half of the width and height, so opposite lines don't overlap: a window 5 high
        // gets lines of 2 at most. A width of 0 reverses the rectangles and nothing is drawn.
        const int32_t w = std::min({GetLineWidth(), (whole.right + 1) / 2, (whole.bottom + 1) / 2});
        const YRect lines[4] = {{0, 0, whole.right, w - 1},
                                {0, whole.bottom - w + 1, whole.right, whole.bottom},
                                {0, w, w - 1, whole.bottom - w},
                                {whole.right - w + 1, w, whole.right, whole.bottom - w}};
        for (const YRect& line : lines)
        {
            if (line.right >= line.left && line.bottom >= line.top)
                drawer.FillRectangle(line, edge, 1);
        }
    }
    const int32_t captionType = control->captionType;
    if (captionType < 1 || captionType > 3 || control->GetCaptionText().IsEmpty())
        return true;
    const YSize border = GetBorder(control, 0);
    // Its height comes from the same GetCaption call that PlaceCaptionBar uses, so the title and
    // the caption bar share one strip. The left edge gets a small scaled gap beyond the border.
    YRect captionRect{border.width + ScaleValue(2), 0, whole.right - border.width,
                      GetCaption(control, true) - 1};
    uint32_t textColor = 0;
    GetColor(textColor, 0, control, control->GetControlState());
    drawer.AlignedTextOut(*GetFont(kStyleCaptionFonts[captionType - 1], control), captionRect, control->GetCaptionText(),
                          8, &textColor, 1);
    return true;
}

void YTexturedStyle::PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander)
{
    const YRect& rect = expander.rect;
    if (rect.IsEmpty())
        return;
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, 1, expander.control, state);
    const int32_t x = expander.centre.x;
    const int32_t y = expander.centre.y;
    // The shorter side sets the radius. A box from 0 to 10 centred on 5 gives radius 5, and with a
    // cross inset of 2 the bars run from 2 to 8.
    const int32_t radius = std::min(rect.right - rect.left, rect.bottom - rect.top) / 2;
    drawer.FillCircle(YPoint{x, y}, radius, GetMainColor(0), 1);
    drawer.Circle(YPoint{x, y}, radius, color, 1);
    // An inset larger than the radius reverses the bar and it is left out, so a small expander
    // shows a bare circle.
    const YRect across{x - radius + treeCrossInset, y, x + radius - treeCrossInset, y};
    if (across.right >= across.left)
        drawer.FillRectangle(across, color, 1);
    const YRect down{x, y - radius + treeCrossInset, x, y + radius - treeCrossInset};
    if (!expander.open && down.bottom >= down.top)
        drawer.FillRectangle(down, color, 1);
}

void YTexturedStyle::PaintTreeLine(YDrawer& drawer, const YTreeLine& line)
{
    if (!treeInvertLines)
    {
        YStyle::PaintTreeLine(drawer, line);
        return;
    }
    // Black on a bright background and white on a dark one, in place of the look's colour. The
    // flag is the one PreparePaint sets, so it must have run for the control; a line without a
    // control counts as dark.
    const bool bright = line.control != nullptr && line.control->HasFlag(control_flags::kBackgroundBright);
    DrawTreeLine(drawer, line.from.x, line.from.y, line.to.x, line.to.y, bright ? 0xFF000000u : 0xFFFFFFFFu);
}

} // namespace corvale
