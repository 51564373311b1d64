/*
 * Gives a GUI style its shared behaviour: indexed lookups, scaling, built-in icons and cursors
 * loaded on first use, and the geometry of control frames. Index lookups fall back to entry 0 when
 * out of range. Images come from tables set through RegisterStdImageTables; until these exist,
 * icons and cursors are answered empty and tried again on the next request. Frame calculations
 * rest on GetBorder and GetCaption, which draw on GetElementBorders and GetCaptionSize; as defined
 * here those two give zero.
 */
#include "gui/styles/YStyle.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/look/YLookIds.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvale
{

namespace
{

// Only the pointer is kept, so the tables must stay alive as long as a style may still load an
// image from them.
std::atomic<const YStdImageTables*> styleImageTables{nullptr};


} // namespace

void RegisterStdImageTables(const YStdImageTables* tables) noexcept { styleImageTables.store(tables); }

const YStdImageTables* GetStdImageTables() noexcept { return styleImageTables.load(); }

// --- Construction ------------------------------------------------------------------------------

YStyle::YStyle()
{
    std::fill(std::begin(colors), std::end(colors), 0xFFFFFFFFu);
}

YStyle::~YStyle()
{
    for (int32_t i = kIconCount - 1; i >= 0; --i)
        icons[i].Free();
    for (int32_t i = kFontCount - 1; i >= 0; --i)
        fonts[i].Clear();
    for (int32_t i = kCursorCount - 1; i >= 0; --i)
        cursors[i].Clear();
    resources.reset();
}

YStyle* YStyle::GetStyleForWindow(YControl*) { return this; }

void YStyle::GetServiceInfo(YServiceInfo& info)
{
    info.name = YString();
    info.description = YString();
}

// YSharedStyles::GetUniqueStyle calls Clone for a style with two or more users. It does so before
// changing a count, so this exception leaves the shared style as it was.
YStyle* YStyle::Clone()
{
    throw YException(YString::Literal("Service \"Clone style\" is not implemented."), 1);
}

YControl* YStyle::CreateSettingsWindow(YControl*) { return nullptr; }

// --- Simple queries ----------------------------------------------------------------------------

YBitmap* YStyle::GetStdBitmap(int32_t index, YControl*, uint8_t)
{
    // The pointer leads into the style's own array: the caller must not delete it or use it after
    // the style is gone.
    return &bitmaps[index >= 0 && index < kBitmapCount ? index : 0];
}

YFont* YStyle::GetFont(int32_t index, YControl* control, uint8_t)
{
    YFont& font = fonts[index >= 0 && index < kFontCount ? index : 0];
    // The flag is written to the shared font on each call and so fits only the latest caller;
    // fetch the font again before using it for another control. A null control counts as wanting
    // upper case.
    font.upperCase = enableUpperCase && (control == nullptr || control->HasFlag(control_flags::kUpperCase));
    return &font;
}

int32_t YStyle::GetMetric(int32_t index) { return index >= 0 && index < kMetricCount ? metrics[index] : metrics[0]; }

// The answer is the kind's entry in textShadowAlpha, with kind 0 standing in for unknown kinds.
uint8_t YStyle::GetControlKindFlag(int32_t controlKind)
{
    return controlKind >= 0 && controlKind < kControlTypeCount ? textShadowAlpha[controlKind] : textShadowAlpha[0];
}

int32_t YStyle::ScaleValue(int32_t pixels)
{
    // A scale within 0.01 of 1 counts as unscaled. With 1.25, 11 pixels give 13.75 and are rounded
    // to 14.
    if (std::fabs(scale - 1.0) < 0.01)
        return pixels;
    const double scaled = std::nearbyint(double(pixels) * scale);
    // Clamped before the cast, because converting a double outside the int range is undefined.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

int32_t YStyle::ScaleSize(int32_t pixels) { return YStyle::ScaleValue(pixels); }

double YStyle::GetScaleFactor() { return scale; }

uint32_t YStyle::GetMainColor(int32_t index) const noexcept
{
    return mainColors[index >= 0 && index < kMainColorCount ? index : 0];
}

// The top byte is forced to FF: 0x00336699 comes back as 0xFF336699.
uint32_t YStyle::GetWindowGroundColor(YControl*) { return GetMainColor(main_colors::kBackground) | 0xFF000000u; }

uint32_t YStyle::GetConfiguredMainColor(int32_t index) const noexcept
{
    return configuredMainColors[index >= 0 && index < kMainColorCount ? index : 0];
}

uint32_t YStyle::GetTableColor(int32_t index) const noexcept
{
    return colors[index >= 0 && index < kColorCount ? index : 0];
}

float YStyle::GetStateAlpha(int32_t index) const noexcept { return stateAlpha[index >= 0 && index < 4 ? index : 0]; }

bool YStyle::UsesAlternateColors(YControl* control, uint8_t)
{
    // True when exactly one of the two flags is set; both together cancel out.
    return control->HasFlag(control_flags::kBackgroundBright) != control->HasFlag(control_flags::kBackgroundBrightPaint);
}

// --- Standard icons and cursors ----------------------------------------------------------------

namespace
{

// Inflates one built-in record into a memory stream the readers take.
void InflateStyleImageRecord(const uint8_t* bytes, int32_t count, YMemoryStream& out)
{
    YMemoryStream packed;
    packed.AttachBuffer(static_cast<const void*>(bytes), count);
    YZlibStream inflater;
    inflater.Init(&packed, false, 0);
    uint8_t block[4096];
    for (;;)
    {
        const int64_t got = inflater.Read(block, sizeof(block));
        // An error ends the loop just like the end of the data, leaving in the stream what was
        // decoded so far.
        if (got <= 0)
            break;
        out.Write(block, got);
    }
    // Rewinds, since the readers would otherwise start at the end of what was just written.
    out.Seek(0, 0);
}

} // namespace

YAlphaMask* YStyle::GetStdIcon(int32_t index, YControl*, uint8_t)
{
    if (index < 0 || index >= kIconCount)
        index = 0;
    YAlphaMask& mask = icons[index];
    // A mask with a size counts as loaded. It was resized when loaded, so a later change of
    // stdIconSize doesn't reach it until the mask is freed.
    if (mask.GetWidth() != 0 && mask.GetHeight() != 0)
        return &mask;
    const YStdImageTables* tables = GetStdImageTables();
    // Size 26 selects its own table; every other value uses the 13 table.
    const YStdImageRecord* table = tables == nullptr ? nullptr : iconTableSize == 26 ? tables->icons26 : tables->icons13;
    if (table == nullptr || table[index].bytes == nullptr)
        return &mask;
    YMemoryStream decoded;
    InflateStyleImageRecord(table[index].bytes, table[index].byteCount, decoded);
    mask.ReadFromStream(decoded);
    mask.Resize(stdIconSize.width, stdIconSize.height, 2);
    return &mask;
}

YStyleCursor* YStyle::GetCursor(int32_t index, YControl*, uint8_t)
{
    if (index < 0 || index >= kCursorCount)
        index = 0;
    YStyleCursor& cursor = cursors[index];
    // The image marks a cursor as loaded, so it must be set only once decoding has succeeded.
    if (cursor.image != nullptr)
        return &cursor;
    const YStdImageTables* tables = GetStdImageTables();
    if (tables == nullptr || tables->cursors == nullptr || tables->cursors[index].bytes == nullptr)
        return &cursor;
    const YStdCursorRecord& record = tables->cursors[index];
    YMemoryStream decoded;
    InflateStyleImageRecord(record.bytes, record.byteCount, decoded);
    // Decoded into a separate bitmap first: if loading throws, the cursor still has no image and
    // the next request tries again.
    auto image = std::make_unique<YBitmap>();
    image->LoadTGA(decoded);
    image->SetDisplayDivisor(2);
    // Clear comes before the new values, as it would wipe them afterwards.
    cursor.Clear();
    cursor.image = std::move(image);
    cursor.hotSpotX = int16_t(record.hotSpotX);
    cursor.hotSpotY = int16_t(record.hotSpotY);
    cursor.maskAlphaThreshold = 50;
    cursor.SetProperty(YStyleCursor::kIndexKey, 1, index);
    return &cursor;
}

// --- Frame geometry ----------------------------------------------------------------------------

YSize YStyle::GetBorder(YControl* control, int32_t variant)
{
    // Window borders come from the metrics alone; the variant matters only for other controls.
    if (control->HasFlag(control_flags::kWindowBorder))
        return YSize{GetMetric(kMetricWindowBorderX), GetMetric(kMetricWindowBorderY)};
    YSize borders;
    return GetElementBorders(borders, control->controlType, variant);
}

int32_t YStyle::GetCaption(YControl* control, bool withoutExtra)
{
    return GetCaptionSize(control->controlType, control->captionType, withoutExtra);
}

// The caption height replaces the top edge instead of adding to it, so the top border is not
// counted a second time. Without a caption the rectangle stays as it is.
void YStyle::ApplyCaptionTop(YControl* control, YRect& rect)
{
    if (control->captionType != 0)
        rect.top = GetCaption(control, control->HasFlag(control_flags::kWindowBorder));
}

// Counts the border on both sides: with a border of 3, 100 becomes 106, and RemoveBorders leads
// back to 100.
int32_t YStyle::AddBorders(YControl* control, bool vertical, int32_t size)
{
    const YSize border = GetBorder(control, 0);
    return size + 2 * (vertical ? border.height : border.width);
}

int32_t YStyle::RemoveBorders(YControl* control, bool vertical, int32_t size)
{
    const YSize border = GetBorder(control, 0);
    // Not limited at zero: a size of 4 with a border of 3 gives -2.
    return size - 2 * (vertical ? border.height : border.width);
}

void YStyle::GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea)
{
    const YSize size = control->GetEffectiveSize();
    const auto inset = [&](YRect& rect, YSize border) {
        // Right and bottom are the last pixels inside: for a width of 100 and a border of 3, the
        // rectangle runs from 3 to 96.
        rect = YRect{border.width, border.height, size.width - 1 - border.width, size.height - 1 - border.height};
        ApplyCaptionTop(control, rect);
    };
    inset(clientRect, GetBorder(control, 0));
    // With a window border both rectangles are equal; otherwise this one uses border variant 1.
    inset(clientArea, GetBorder(control, control->HasFlag(control_flags::kWindowBorder) ? 0 : 1));
}

// Only y is compared, and negative values pass too, so the caller must already know that the point
// is in the control. Without a caption the height of the top border serves as the limit.
bool YStyle::IsInCaption(YControl* control, YPoint point)
{
    int32_t limit = 0;
    if (control->captionType != 0)
    {
        limit = GetCaption(control, false);
    }
    else
    {
        YSize borders;
        limit = GetElementBorders(borders, control->controlType, 1).height;
    }
    return point.y < limit;
}

YSize& YStyle::GetOverhang(YSize& size, YControl* control)
{
    if (control->controlType < 0 || control->controlType >= kControlTypeCount)
        return size = YSize{};
    const YSize border = GetBorder(control, 0);
    // Only negative borders, which reach outside the control, give an overhang: -4 yields 8 for
    // both sides together, while 3 yields 0.
    return size = YSize{std::max(0, -2 * border.width), std::max(0, -2 * border.height)};
}

YSize& YStyle::GetMinimumControlSize(YSize& size, YControl* control)
{
    if (control->controlType < 0 || control->controlType >= kControlTypeCount)
        return size = YSize{};
    return size = minimumSizes[control->controlType];
}

// The width is always 0. The height is the caption alone or, without one, the top and bottom
// borders of variant 1.
YSize& YStyle::GetFrameExtent(YSize& size, YControl* control)
{
    if (control->captionType != 0)
        return size = YSize{0, GetCaption(control, control->HasFlag(control_flags::kWindowBorder))};
    YSize borders;
    return size = YSize{0, 2 * GetElementBorders(borders, control->controlType, 1).height};
}

void YStyle::CollapseControl(YControl* control)
{
    control->size.height = 0;
    control->minimalSize.height = 0;
}

YXMLNode* YStyle::GetControlElement(YControl*) { return nullptr; }

// Works out the outer size for a wanted client size. A caption takes the place of the top border:
// a client of 200 by 100 with borders of 3 and a caption of 20 gives 206 by 123, without a caption
// 206 by 106.
YSize& YStyle::GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant)
{
    const bool windowBorder = control->HasFlag(control_flags::kWindowBorder);
    YSize border;
    if (windowBorder)
        border = YSize{GetMetric(kMetricWindowBorderX), GetMetric(kMetricWindowBorderY)};
    else
        GetElementBorders(border, control->controlType, variant);
    size.width = clientSize.width + 2 * border.width;
    size.height = control->captionType != 0 ? clientSize.height + border.height + GetCaption(control, windowBorder)
                                            : clientSize.height + 2 * border.height;
    return size;
}

void YStyle::PrepareControl(YControl*) {}

void YStyle::PreparePaint(YControl*) {}

void YStyle::ReleaseControl(YControl*) {}

void YStyle::GetTextShadowOffset(YControl*, int32_t& dx, int32_t& dy)
{
    dx = 0;
    dy = 0;
}

int32_t YStyle::GetCaptionSize(int32_t, int32_t, bool) { return 0; }

// Overwrites the caller's object and returns it, so callers can read a member straight from the
// call.
YSize& YStyle::GetElementBorders(YSize& borders, int32_t, int32_t) { return borders = YSize{}; }

} // namespace corvale
