// Loading a style: its resource library, the definition's options, metrics, standard bitmaps,
// fonts and text-shadow alphas, and the style files of the styles folder.

#include "gui/styles/YStyle.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/strings/YStringArray.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/raster/YBitmapScaling.h"
#include "gui/windows/YWindows.h"
#include "module/YModule.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"
#include "platform/ModulePath.h"

#include <cmath>
#include <utility>

namespace corvale
{

namespace
{

struct StyleMetricDefinition
{
    // Attribute looked up on the definition's root element.
    const char* name;
    // Used when the attribute is absent, and scaled just as a value from the style would be.
    int32_t defaultValue;
    // 0 none, 1 horizontal (ScaleValue), 2 vertical (ScaleSize).
    int32_t scaling;
};

// A row's position is its metric's index: ReadMetrics stores row i in metrics[i], so the order
// must match the kMetric constants. A row short would still compile and leave a null name at the
// end.
constexpr StyleMetricDefinition kStyleMetrics[YStyle::kMetricCount] = {
    {"XSpaceInYContent", 4, 1},        {"YSpaceInYContent", 2, 0},         {"XBorderInYContent", 2, 1},
    {"YBorderInYContent", 0, 0},       {"DefLayoutSpace", 1, 0},           {"DefGridLayoutSpace", 8, 1},
    {"ScrollerLayoutSpace", 1, 1},     {"LabelSpace", 0, 1},               {"DefaultListBoxItemHeight", 14, 0},
    {"ListBoxItemCheckBoxSize", 8, 0}, {"DefaultTreeItemHeight", 14, 0},   {"TreeItemCheckBoxSize", 8, 0},
    {"TabSetLeftSize", 12, 0},         {"TabSetRightSize", 12, 0},         {"TabSetOverlapSize", 0, 0},
    {"MenuBarLeftSize", 4, 0},         {"MenuBarRightSize", 4, 0},         {"MenuBarOverlapSize", 0, 0},
    {"MaxStdIconSizeX", 16, 1},        {"MaxStdIconSizeY", 16, 2},         {"MaxStdBitmapSizeX", 48, 1},
    {"MaxStdBitmapSizeY", 48, 2},      {"HSplitterSize", 6, 2},            {"VSplitterSize", 6, 1},
    {"WindowBorderSizeX", 3, 1},       {"WindowBorderSizeY", 3, 1},        {"NoColor2ForTextAndShapes", 255, 0},
    {"AutoColorInvertLimit", 128, 0},  {"AutoColorInvertPhysical", 255, 0}, {"BarMeterLineSize", 0, 0},
    {"BarMeterAlpha", 0, 0},           {"BarMeterBackgroundAlpha", 0, 0},  {"BarMeterColorize", 0, 0},
    {"BarMeterMinLightness", 32, 0},   {"SelectorGradient", 40, 0},        {"SelectorAlpha", 200, 0},
    {"ValueButtonAlpha", 50, 0},       {"ValueButtonColorize", 0, 0},      {"GraphGridAlpha", 70, 0},
    {"GraphGridSmallAlpha", 35, 0},    {"GraphUnitsAlpha", 140, 0},        {"PointGraphAlpha", 230, 0},
    {"PointGraphAxisAlpha", 25, 0},    {"UnitAlphaValueButton", 255, 0},   {"UnitAlphaSwitcher", 255, 0},
    {"UnitAlphaTracker", 255, 0},      {"UnitAlphaProgressBar", 255, 0},   {"UnitColorizeValueButton", 0, 0},
    {"UnitColorizeSwitcher", 0, 0},    {"UnitColorizeTracker", 0, 0}};

// Indexed by control type; each name is the child element of contentrendering from which
// ReadTextShadowAlphas fills the same index.
constexpr const char* kStyleControlTypeNames[YStyle::kControlTypeCount] = {
    "empty",  "nobackground", "window",  "panel",  "control",     "display",    "editor",
    "static", "button",       "captionbutton", "checkbox", "tracker", "vtracker", "rotator",
    "knob",   "hscrollbar",   "vscrollbar", "edit", "switcher",   "value",      "selector",
    "progressbar", "tabset",  "menu",    "menubar"};

// LoadStandardBitmaps puts "bitmap" in front, so the first entry is the resource "bitmapyes" and
// lands in bitmaps[0].
constexpr const char* kStyleBitmapNames[YStyle::kBitmapCount] = {"yes", "no", "notice", "question", "exclamation"};

// The faces tried, in order, when no face of a font element could be selected.
constexpr const char* kStyleDefaultFaces[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

// GetFoundAttribute takes no name: it relies on the HasAttribute call just before it, so no other
// lookup on the element may come between the two.
int32_t StyleIntAttribute(YXMLNode& element, const char* name, int32_t fallback)
{
    return element.HasAttribute(YHashedName(name)) ? element.GetFoundAttribute().GetInt() : fallback;
}

double StyleDoubleAttribute(const YXMLNode& element, const char* name, double fallback)
{
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    if (attribute == nullptr)
        return fallback;
    const double value = attribute->value.GetDouble();
    // Infinity and NaN count as absent, so callers can compare and scale the result without
    // testing it again.
    return std::isfinite(value) ? value : fallback;
}

// The integer part of a finite size, limited so that scaling stays in range.
int32_t TruncateStyleSize(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is caught
    // here and does not reach the cast below.
    if (!(value > -1e6))
        return value > 0 ? 1000000 : -1000000;
    // The limit is tested before the cast because converting a double outside the range of int32_t
    // is undefined. 12.9 gives 12 and 3e7 gives 1000000.
    return value < 1e6 ? int32_t(value) : 1000000;
}

} // namespace

// --- Resources ---------------------------------------------------------------------------------

YResourceLibrary& YStyle::GetResources() const
{
    // The absence of a library shows up as an exception, so callers can use the reference without
    // a test.
    if (resources == nullptr)
        throw YException(YString::Literal("Style resources have not been loaded."), 0);
    return *resources;
}

void YStyle::LoadResources(YStream& stream)
{
    // The old library goes first and the new one is stored only after it has been read in full. If
    // Load throws, the style is left with no resources, not with half a library, and GetResources
    // throws from then on.
    resources.reset();
    auto library = std::make_unique<YResourceLibrary>();
    library->Load(stream);
    resources = std::move(library);
}

// Ownership passes to the style. Handing over null empties the slot, and the next Load then
// fetches the default resources.
void YStyle::SetResources(std::unique_ptr<YResourceLibrary> library)
{
    resources = std::move(library);
    resourcesShared = true;
}

void YStyle::SaveResources(YStream& stream) { GetResources().Save(stream); }

void YStyle::LoadDefaultResources()
{
    try
    {
        YResourceEntry& entry = YSharedResources::Get().GetResourceLibrary().GetResource(YString::Literal("ystyle"));
        LoadResources(entry.OpenStream());
    }
    catch (const YException&)
    {
        // Reached when finding, opening or reading the shared "ystyle" resource throws a
        // YException; other exceptions go on to the caller. The settings are then applied from an
        // element with no attributes or children.
        YXMLNode empty(YTextRef("StyleConfiguration"));
        ApplySettings(empty);
    }
}

YString YStyle::GetStylesFolder()
{
    // The configured folder wins and is returned as it is. Otherwise the folder is the parent of a
    // library's path: the module's, or the platform's when there is no module or its path is
    // empty.
    if (!GetStylesFolderSetting().IsEmpty())
        return GetStylesFolderSetting();
    YString libraryPath;
    if (GetModule() != nullptr)
        libraryPath = GetModule()->GetLibraryPath();
    if (libraryPath.IsEmpty())
        libraryPath = YString(std::u16string_view(platform::GetLibraryPath()));
    return GetParentPath(libraryPath);
}

void YStyle::ListStyles(YStringArray& names)
{
    YFileMask mask;
    mask.AddFilter(YString::Literal("Styles"), YString::Literal("ystyle"));
    YStringArray files;
    YFile::GetFileList(false, true, YString(), GetStylesFolder(), false, files, &mask);
    // Folders are cut off before sorting, so the order follows the file names alone.
    for (int32_t i = 0; i < files.Count(); ++i)
        files[i] = GetFileNameFromPath(files[i]);
    files.SortNoCase();
    // Names are appended, so entries already in the array stay ahead of the sorted ones.
    // "Dark.ystyle" is listed as "Dark".
    for (int32_t i = 0; i < files.Count(); ++i)
        names.Add(GetFileNameWithoutExtension(files[i]));
}

void YStyle::LoadBitmapResource(YBitmap& bitmap, const YString& resourceName, bool rescale)
{
    YResourceLibrary& library = GetResources();
    if (library.HasResource(resourceName))
    {
        YResourceEntry& entry = library.GetResource(resourceName);
        try
        {
            bitmap.LoadTGA(entry.OpenStream());
        }
        catch (const YException&)
        {
            // The format is found by trying: whatever TGA loading rejects is taken as JPEG. The
            // entry's stream is opened anew because the first attempt may have read part of it. A
            // failure here reaches the caller.
            bitmap.LoadJPEG(entry.OpenStream());
        }
    }
    else
    {
        // A missing resource is no error: it gives a single pixel of value 0, so the caller still
        // has a bitmap with a size.
        bitmap.SetSize(1, 1);
        bitmap.Fill(0);
    }
    // Scales from 1 up to just under 1.5 keep the original pixels: at 1.25 a bitmap of 48 stays
    // 48, at 1.5 it is resized. The small tolerances keep rounding noise in the scale from tipping
    // a value that is meant to be 1 or 1.5.
    if (rescale && (scale < 0.9999999999 || scale + 1e-10 >= 1.5))
        ResizeScaled(bitmap, ScaleValue(bitmap.GetWidth()), ScaleSize(bitmap.GetHeight()), 0);
}

void YStyle::LoadMaskResource(YAlphaMask& mask, const YString& resourceName, bool rescale)
{
    YResourceLibrary& library = GetResources();
    if (!library.HasResource(resourceName))
    {
        // Unlike a bitmap, a missing mask ends up empty, and whatever it held before is gone.
        mask.Free();
        return;
    }
    mask.ReadFromStream(library.GetResource(resourceName).OpenStream());
    // Masks follow the scale without the gap that bitmaps have, so 1.25 resizes them too.
    if (rescale)
        mask.Resize(ScaleValue(mask.GetWidth()), ScaleSize(mask.GetHeight()), 0);
}

// --- The definition ----------------------------------------------------------------------------

void YStyle::Load(YModule* owner)
{
    SetModule(owner);
    if (resources == nullptr)
        LoadDefaultResources();
    // The library is itself the definition's root element, so options, fonts and named resources
    // come from one object. GetResources throws if the defaults could not supply it.
    YXMLNode& root = GetResources();

    invertColors = StyleIntAttribute(root, "InvertColors", 0) != 0;
    enableUpperCase = StyleIntAttribute(root, "EnableUpperCase", 0) != 0;
    // The colours as configured are kept apart from mainColors, which holds them after any
    // inversion.
    ReadMainColors(root, configuredMainColors);
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        uint32_t color = configuredMainColors[i];
        if (invertColors)
        {
            // The brightest channel m becomes 255 - m and the others shrink or grow in proportion,
            // which keeps the hue. For 0xFF804020 m is 128, the channels become 127, 63 and 31,
            // and the result is 0xFF7F3F1F with the alpha unchanged.
            const uint32_t m = std::max({(color >> 16) & 0xFFu, (color >> 8) & 0xFFu, color & 0xFFu});
            // Black has no proportions to keep and would divide by zero below, so it turns white.
            if (m == 0)
            {
                color |= 0x00FFFFFFu;
            }
            else
            {
                const auto invert = [m](uint32_t byte) { return byte * (255u - m) / m; };
                color = (color & 0xFF000000u) | invert((color >> 16) & 0xFFu) << 16 |
                        invert((color >> 8) & 0xFFu) << 8 | invert(color & 0xFFu);
            }
        }
        mainColors[i] = color;
    }

    resize = StyleDoubleAttribute(root, "Resize", 1.0);
    // A factor out of range is dropped, not limited: 0.05 gives 1.0, not 0.1.
    if (resize < 0.1 || resize > 100.0)
        resize = 1.0;
    const YWindows* windows = YWindows::Get();
    // Must be set before the standard bitmaps are loaded, as LoadBitmapResource tests it. With no
    // YWindows object the display counts as unscaled.
    scale = resize * (windows != nullptr ? windows->GetDisplayScale() : 1.0);

    ReadMetrics(root);
    ChooseIconTable();
    LoadStandardBitmaps(root);
    LoadFonts(root);
    BuildColorTable(root);
    ReadTextShadowAlphas(root);
}

void YStyle::ReadMetrics(YXMLNode& root)
{
    for (int32_t i = 0; i < kMetricCount; ++i)
    {
        const StyleMetricDefinition& metric = kStyleMetrics[i];
        const int32_t value = StyleIntAttribute(root, metric.name, metric.defaultValue);
        metrics[i] = metric.scaling == 1 ? ScaleValue(value) : metric.scaling == 2 ? ScaleSize(value) : value;
    }
    // This metric is unscaled in the table; it grows by what two units gain from scaling instead.
    // If ScaleValue(2) is 4, the default 1 becomes 3; with no scaling nothing is added.
    metrics[kMetricDefLayoutSpace] += ScaleValue(2) - 2;
    // A 0 in the style means the default here, so a limit of 0 cannot be configured.
    if (metrics[kMetricAutoColorInvertLimit] == 0)
        metrics[kMetricAutoColorInvertLimit] = 128;
}

void YStyle::ChooseIconTable()
{
    // The table comes in two sizes: a scaled 17 still takes 13, while 18 and up take 26.
    // stdIconSize keeps the scaled size itself, so it can differ from the table's.
    const int32_t size = ScaleSize(13);
    iconTableSize = size >= 18 ? 26 : 13;
    stdIconSize = YSize{size, size};
    // Masks held from an earlier load may belong to the other table size, so all are dropped.
    for (YAlphaMask& icon : icons)
        icon.Free();
}

void YStyle::LoadStandardBitmaps(YXMLNode& root)
{
    // Despite its name, the attribute exchanges red and blue and does not invert: 0xFF112233
    // becomes 0xFF332211, with green and alpha left in place.
    const bool swap = StyleIntAttribute(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kBitmapCount; ++i)
    {
        YString name = YString::Literal("bitmap");
        name.Append(kStyleBitmapNames[i]);
        LoadBitmapResource(bitmaps[i], name, true);
        if (!swap || bitmaps[i].GetPixels() == nullptr)
            continue;
        uint32_t* pixels = bitmaps[i].GetPixels();
        // Widened before multiplying, so large dimensions do not overflow 32 bits.
        const int64_t count = int64_t(bitmaps[i].GetWidth()) * bitmaps[i].GetHeight();
        for (int64_t p = 0; p < count; ++p)
        {
            const uint32_t c = pixels[p];
            pixels[p] = (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | ((c >> 16) & 0xFFu);
        }
        // The pixels were written through the raw pointer, so the bitmap has to be told.
        bitmaps[i].SetChanged(true);
    }
}

// --- Fonts -------------------------------------------------------------------------------------

void YStyle::ReadFontSize(const YXMLNode& element, double factor, int32_t& width, int32_t& height)
{
    const YXMLAttribute* heightAttribute = element.FindAttribute(YHashedName("height"));
    // Without a height both sizes stay as the caller passed them, and a width given alone is
    // ignored. That is how a face takes over its font element's size.
    if (heightAttribute == nullptr)
        return;
    double h = heightAttribute->value.GetDouble() * factor;
    double w = StyleDoubleAttribute(element, "width", 0.0) * factor;
    if (!std::isfinite(h))
        h = 12.0;
    // A missing, small or NaN width takes the height, which is why the height is repaired first.
    // Height 14 with no width and a factor of 3 gives 42 for both before scaling.
    if (!(w >= 1.0))
        w = h;
    width = ScaleValue(TruncateStyleSize(w));
    height = ScaleSize(TruncateStyleSize(h));
}

void YStyle::LoadFonts(YXMLNode& root)
{
    // Comes before the fonts because LoadFont may end in SelectStyleDefaultFace, which reads the
    // system font list.
    EnsureSystemFontsScanned();
    YXMLNode* fontsElement = root.GetRequiredSubItem(YTextRef("fonts"));
    for (int32_t i = 0; i < kFontCount; ++i)
        LoadFont(i, *fontsElement);
}

void YStyle::LoadFont(int32_t index, YXMLNode& fontsElement)
{
    YFont& font = fonts[index];
    double factor = 1.0;
    YXMLNode* element = fontsElement.FindSubItem(YTextRef(YStandardNames::GetFontName(index)));
    if (element == nullptr)
    {
        // Only the last font may be absent from the definition. It is then built from "large3" at
        // three times the size, so a height of 20 there becomes 60; the factor applies to the
        // sizes of its faces as well.
        if (index != kFontCount - 1)
            element = fontsElement.GetRequiredSubItem(YTextRef(YStandardNames::GetFontName(index)));
        element = fontsElement.GetRequiredSubItem(YTextRef("large3"));
        factor = 3.0;
    }
    int32_t width = 0;
    int32_t height = 12;
    ReadFontSize(*element, factor, width, height);

    bool selected = false;
    const YXMLNode* firstFace = nullptr;
    // Faces are tried in document order until one can be selected. Width and height carry over
    // between turns, so a face without a height uses the size of the one before it, even though
    // that one failed.
    for (YXMLNode* face = element->GetFirstSubItem(); face != nullptr && !selected; face = face->GetNext())
    {
        if (CompareNoCase(face->GetName().GetRef(), YTextRef("face")) != 0)
            continue;
        const YString name = face->GetAttributeString(YHashedName("name"), YString());
        if (name.IsEmpty())
            continue;
        // Remembered for the last resort, which takes its style from the first named face.
        if (firstFace == nullptr)
            firstFace = face;
        ReadFontSize(*face, factor, width, height);
        YFontRequest request;
        request.name = name;
        request.bold = StyleIntAttribute(*face, "bold", 0) != 0;
        request.italic = StyleIntAttribute(*face, "italic", 0) != 0;
        request.allowOtherStyles = true;
        request.size = height;
        request.width = width;
        try
        {
            font.Select(request);
            selected = true;
        }
        catch (const YException&)
        {
        }
    }
    // The font stored in the style's own resources is tried only after all faces have failed, at
    // the size the last of them left behind.
    if (!selected && element->HasAttribute(YHashedName("id")))
    {
        const YString id = element->GetRequiredAttribute(YHashedName("id")).GetString();
        try
        {
            YResourceEntry& entry = GetResources().GetResource(id);
            font.LoadFromStream(entry.OpenStream(), StyleIntAttribute(*element, "bold", 0) != 0,
                                StyleIntAttribute(*element, "italic", 0) != 0, height, width);
            selected = true;
        }
        catch (const YException&)
        {
        }
    }
    if (!selected)
    {
        YXMLNode empty(YTextRef("face"));
        // The first named face supplies bold, italic and, if it has a height, the size. With no
        // such face an empty element stands for it, giving a plain style at the current size.
        SelectDefaultFace(font, firstFace != nullptr ? *firstFace : empty, factor, width, height);
    }
    // Kept in 64ths: 0.5 becomes 32. The limit of a million keeps the product at 64,000,000, well
    // within int32_t.
    font.letterSpacing = int32_t(std::nearbyint(std::clamp(StyleDoubleAttribute(*element, "spacebetweenchars", 0.0), -1e6, 1e6) * 64.0));
    font.verticalShift = StyleIntAttribute(*element, "verticalshift", 0);
    font.extraLineSpacing = StyleIntAttribute(*element, "verticalspace", 0);
}

void YStyle::SelectDefaultFace(YFont& font, const YXMLNode& source, double factor, int32_t width, int32_t height)
{
    ReadFontSize(source, factor, width, height);
    // StyleIntAttribute needs a writable element for its two-step lookup. The cast holds because
    // LoadFont passes elements that are not themselves const; a new caller must do the same.
    YXMLNode& element = const_cast<YXMLNode&>(source);
    YFontRequest request;
    request.bold = StyleIntAttribute(element, "bold", 0) != 0;
    request.italic = StyleIntAttribute(element, "italic", 0) != 0;
    request.allowOtherStyles = true;
    request.size = height;
    request.width = width;
    SelectStyleDefaultFace(font, std::move(request));
}

// The request comes by value because its name is overwritten for each face, while size and width
// stay as asked.
void SelectStyleDefaultFace(YFont& font, YFontRequest request)
{
    for (const char* face : kStyleDefaultFaces)
    {
        request.name = YString(face);
        try
        {
            font.Select(request);
            return;
        }
        catch (const YException&)
        {
        }
    }
    const auto& list = GetSystemFontList();
    // None of the default faces worked, so the first font of the system list is next; with an
    // empty list there is nothing left to try.
    if (list.empty())
        throw YException(YString::Literal("No fonts are available on the system."), 0);
    font.Clear();
    request.name = list.front()->Face;
    // Bold and italic now follow the listed font instead of the request. This last Select is
    // outside any try, so its failure reaches the caller.
    request.bold = list.front()->bold;
    request.italic = list.front()->italic;
    font.Select(request);
}

// Elements that are absent get added, so reading changes the definition's tree, and a later
// SaveResources works on the tree with these additions.
void YStyle::ReadTextShadowAlphas(YXMLNode& root)
{
    YXMLNode* rendering = root.GetOrAddSubItem(YTextRef("contentrendering"));
    for (int32_t t = 0; t < kControlTypeCount; ++t)
    {
        YXMLNode* child = rendering->GetOrAddSubItem(YTextRef(kStyleControlTypeNames[t]));
        textShadowAlpha[t] = uint8_t(StyleIntAttribute(*child, "textshadowalpha", 0));
    }
}

} // namespace corvale
