// The skin's layout (element scale, element places and sizes, the stored editor size, the aspect
// rule of resizing, the resizing border) and the background painting.

#include "gui/plugin/YSkinEditor.h"

#include "gui/YBlendMode.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace corvale
{

void YSkinEditor::ResetPlacement() { YControl::ResetPlacement(); }

void YSkinEditor::UpdatePlacement()
{
    const YSize laid = GetEffectiveSize();
    YLook* look = GetLook();
    const double styleScale = look != nullptr ? look->GetScaleFactor() : 1.0;
    // A size the host applied, or the stored size fitted to a smaller screen, is not a new choice.
    if (YAudioPlugin* plugin = GetPlugin();
        plugin != nullptr && styleScale > 0.0 && !TakesHostAppliedSize(laid) && !ShowsStoredSizeFitted(laid))
    {
        plugin->storedEditorWidth = RoundSkinValue(laid.width / styleScale);
        plugin->storedEditorHeight = RoundSkinValue(laid.height / styleScale);
    }
    const YSize design = GetDesignSize();
    const YSize fixed{RoundSkinValue(design.width * skinScaleX), RoundSkinValue(design.height * skinScaleY)};
    if (!definition->resizableEditor)
        SetDefaultSize(fixed);
    YControl::UpdatePlacement();
    if (!definition->resizableEditor)
        skinRect = YRect{0, 0, fixed.width - 1, fixed.height - 1};
    else if (design.width <= 0 || design.height <= 0 ||
             (bottomStretch > 0 && int64_t(laid.width) * design.height <= int64_t(laid.height) * design.width))
    {
        // The stretched rows fill a window taller than the skin: it spans the whole window.
        skinRect = YRect{0, 0, laid.width - 1, laid.height - 1};
    }
    else
    {
        // The whole skin at the largest scale that fits, centred in what is left.
        const YSize fitted = FitInside(laid);
        const int32_t left = (laid.width - fitted.width) / 2;
        const int32_t top = bottomStretch > 0 ? 0 : (laid.height - fitted.height) / 2;
        skinRect = YRect{left, top, left + fitted.width - 1, top + fitted.height - 1};
    }
    const int32_t skinWidth = skinRect.right - skinRect.left + 1;
    const double k = design.width > 0 ? double(skinWidth) / double(design.width) : 1.0;
    elementScale[0] = k;
    elementScale[1] = k;
    // The windows the editor opens (popups, dialogs) draw at the editor's scale (the skin at
    // half its design size is scale 1), in quarter steps so that a size dragged by hand shares
    // the styles of its neighbours, and never smaller than the style draws by itself: over its
    // style's scale (the display's, less when the module shrank its style for a window to fit
    // the screen), they are zoomed by what the editor draws larger.
    const double editorScale = std::round(2.0 * k * 4.0) / 4.0;
    openedWindowZoom = styleScale > 0.0 ? std::max(1.0, editorScale / styleScale) : 1.0;
    for (const YSkinElementRecord& record : elementRecords)
    {
        YControl* control = record.control;
        control->position = YPoint{skinRect.left + RoundSkinValue(record.rect.left * k),
                                   skinRect.top + RoundSkinValue(record.rect.top * k)};
        control->SetDefaultSize(YSize{RoundSkinValue((record.rect.right - record.rect.left + 1) * k),
                                      RoundSkinValue((record.rect.bottom - record.rect.top + 1) * k)});
        if (record.scale != nullptr)
        {
            record.scale[0] = k;
            record.scale[1] = k;
        }
    }
}

namespace
{

// The lowest left pixel of a background variant, opaque: the ground the skin stands on.
uint32_t LowestLeftPixel(YBitmap& bitmap)
{
    return bitmap.GetPixels()[size_t(bitmap.GetHeight() - 1) * size_t(bitmap.GetWidth())] | 0xFF000000u;
}

// Stretches one column of the bitmap across the columns left to right, row for row as
// YDrawer::PaintBitmapFitWidth lays the bitmap into the skin rectangle (its last fillRows rows
// stretched over what the picture leaves below, or that part filled with the fill colour).
void PaintEdgeColumn(YDrawer& drawer, const YRect& skin, YBitmap& bitmap, int32_t fillRows, uint32_t fillColor,
                     int32_t column, int32_t left, int32_t right)
{
    const int32_t bitmapWidth = bitmap.GetWidth();
    const int32_t bitmapHeight = bitmap.GetHeight();
    const int32_t shown = int32_t(int64_t(bitmapHeight) * (skin.right - skin.left + 1) / bitmapWidth);
    int32_t bottom = skin.top + shown - 1;
    int32_t lastRow = bitmapHeight - 1;
    if (fillRows > 0)
    {
        bottom -= int32_t(int64_t(fillRows) * shown / bitmapHeight);
        lastRow -= fillRows;
    }
    drawer.StretchBlt(YRect{left, skin.top, right, bottom}, bitmap, YRect{column, 0, column, lastRow}, 255, kBlendCopy);
    if (bottom >= skin.bottom)
        return;
    if (fillRows > 0)
        drawer.StretchBlt(YRect{left, bottom + 1, right, skin.bottom}, bitmap,
                          YRect{column, lastRow + 1, column, bitmapHeight - 1}, 255, kBlendCopy);
    else
        drawer.FillRectangle(YRect{left, bottom + 1, right, skin.bottom}, fillColor, kBlendCopy);
}

} // namespace

bool YSkinEditor::PaintBackground(YDrawer& drawer)
{
    // The images the build started decoding: what the workers have not finished yet is decoded
    // here.
    if (imagePreload.IsPending())
        imagePreload.Finish();
    const YSize laid = GetEffectiveSize();
    if (IsSkinSetEmpty(background))
    {
        drawer.FillRectangle(YRect{0, 0, laid.width - 1, laid.height - 1}, 0xFF000000u, kBlendAlphaBlend);
        return false;
    }
    YBitmap* chosen = background.SelectForSize(skinRect.right - skinRect.left + 1, true);
    if (chosen == nullptr || chosen->GetPixels() == nullptr)
        return false;
    int32_t rows = 0;
    if (bottomStretch > 0)
    {
        const int32_t largest = std::max(1, GetDesignSize().height);
        rows = std::max(1, int32_t(int64_t(bottomStretch) * chosen->GetHeight() / largest));
    }
    YBitmap& picture = *chosen;
    const bool bottomColored = (bottomColor >> 24) != 0;
    // What the picture leaves of the skin rectangle (a window taller than its aspect without
    // stretched rows) takes the skin's own colour: the bottom colour, or its ground.
    const uint32_t ground = bottomColored ? (bottomColor | 0xFF000000u) : LowestLeftPixel(picture);
    const int32_t lastColumn = picture.GetWidth() - 1;
    const int32_t lastRow = picture.GetHeight() - 1;
    const auto pixel = [&picture](int32_t x, int32_t y) {
        return picture.GetPixels()[size_t(y) * size_t(picture.GetWidth()) + size_t(x)] | 0xFF000000u;
    };
    const auto fill = [&drawer](const YRect& band, uint32_t color) {
        if (band.right >= band.left && band.bottom >= band.top)
            drawer.FillRectangle(band, color, kBlendCopy);
    };
    if (skinRect.left > 0)
        PaintEdgeColumn(drawer, skinRect, picture, rows, ground, 0, 0, skinRect.left - 1);
    if (skinRect.right < laid.width - 1)
        PaintEdgeColumn(drawer, skinRect, picture, rows, ground, lastColumn, skinRect.right + 1, laid.width - 1);
    if (skinRect.top > 0)
    {
        drawer.StretchBlt(YRect{skinRect.left, 0, skinRect.right, skinRect.top - 1}, picture,
                          YRect{0, 0, lastColumn, 0}, 255, kBlendCopy);
        fill(YRect{0, 0, skinRect.left - 1, skinRect.top - 1}, pixel(0, 0));
        fill(YRect{skinRect.right + 1, 0, laid.width - 1, skinRect.top - 1}, pixel(lastColumn, 0));
    }
    if (skinRect.bottom < laid.height - 1)
    {
        const YRect below{0, skinRect.bottom + 1, laid.width - 1, laid.height - 1};
        if (bottomColored)
        {
            fill(below, ground);
        }
        else
        {
            drawer.StretchBlt(YRect{skinRect.left, below.top, skinRect.right, below.bottom}, picture,
                              YRect{0, lastRow, lastColumn, lastRow}, 255, kBlendCopy);
            fill(YRect{0, below.top, skinRect.left - 1, below.bottom}, pixel(0, lastRow));
            fill(YRect{skinRect.right + 1, below.top, below.right, below.bottom}, pixel(lastColumn, lastRow));
        }
    }
    drawer.PaintBitmapFitWidth(skinRect, picture, rows, ground, 255, kBlendCopy);
    return false;
}

uint32_t YSkinEditor::GetGroundColor()
{
    if ((bottomColor >> 24) != 0)
        return bottomColor | 0xFF000000u;
    for (YBitmapSetEntry* variant : background.GetVariants())
    {
        if (variant != nullptr && variant->loaded && variant->bitmap.GetPixels() != nullptr &&
            variant->bitmap.GetWidth() > 0 && variant->bitmap.GetHeight() > 0)
            return LowestLeftPixel(variant->bitmap);
    }
    return YPluginWindow::GetGroundColor();
}

namespace
{

// The sizes with the background's aspect: the longer side of the design (the width when the
// design is as wide as high) at any length, the shorter one its proportion of that length
// rounded to the nearest pixel, so that it is never half a pixel off the skin's.
struct YAspectSides
{
    explicit YAspectSides(YSize design) noexcept
        : wide(design.width >= design.height), longDesign(wide ? design.width : design.height),
          shortDesign(wide ? design.height : design.width)
    {
    }
    int64_t LongOf(YSize size) const noexcept { return wide ? size.width : size.height; }
    int64_t ShortOf(YSize size) const noexcept { return wide ? size.height : size.width; }
    // The size whose longer side has the length, at least 1 x 1.
    YSize AtLength(int64_t length) const noexcept
    {
        const int64_t longSide = std::clamp<int64_t>(length, 1, INT32_MAX);
        const int64_t shortSide = (2 * longSide * shortDesign + longDesign) / (2 * longDesign);
        const YSize size{int32_t(longSide), int32_t(std::clamp<int64_t>(shortSide, 1, INT32_MAX))};
        return wide ? size : YSize{size.height, size.width};
    }
    // The longest length whose shorter side fits the room: rounded, L s / l + 1/2 < room + 1.
    int64_t LongestFor(int64_t shortRoom) const noexcept
    {
        return (longDesign * (2 * shortRoom + 1) - 1) / (2 * shortDesign);
    }

    bool wide;
    int64_t longDesign;
    int64_t shortDesign;
};

} // namespace

YSize YSkinEditor::ConstrainSize(YSize proposed) const
{
    const YSize design = GetDesignSize();
    if (design.width <= 0 || design.height <= 0)
        return proposed;
    const YAspectSides sides(design);
    return sides.AtLength(sides.LongOf(proposed));
}

YSize YSkinEditor::FitInside(YSize available) const
{
    const YSize design = GetDesignSize();
    if (design.width <= 0 || design.height <= 0 || available.width < 1 || available.height < 1)
        return available;
    // One of the sizes ConstrainSize gives, so that it is its own answer.
    const YAspectSides sides(design);
    return sides.AtLength(std::min(sides.LongOf(available), sides.LongestFor(sides.ShortOf(available))));
}

void YSkinEditor::ConstrainSize(int32_t& width, int32_t& height)
{
    if (!definition->resizableEditor)
    {
        YPluginWindow::ConstrainSize(width, height);
        return;
    }
    const YSize limited{std::clamp(std::max(width, minimalSize.width), 1, std::max(1, maximalSize.width)),
                        std::clamp(std::max(height, minimalSize.height), 1, std::max(1, maximalSize.height))};
    const YSize fitted = FitInside(CutToWorkArea(limited));
    // Inside the proposal, but never below the least size.
    width = std::max(fitted.width, minimalSize.width);
    height = std::max(fitted.height, minimalSize.height);
}

YSize YSkinEditor::FitToScreen(YSize chosen)
{
    const YSize room = YPluginWindow::FitToScreen(chosen);
    if (room == chosen || !definition->resizableEditor)
        return room;
    return FitInside(room);
}

bool YSkinEditor::FitsScreenBySize() const { return definition->resizableEditor; }

void YSkinEditor::GetResizableAxes(uint8_t& axes)
{
    YPluginWindow::GetResizableAxes(axes);
    if (definition->resizableEditor)
        axes = 3;
}

int32_t YSkinEditor::GetResizingBorderSize() const { return RoundSkinValue(resizeBorderWidth * elementScale[0]); }

YSize YSkinEditor::GetSizeStep(int32_t percent)
{
    YNativeWindowSystem* system = GetWindowSystem();
    const double displayScale = system != nullptr ? system->GetScaleFactor(this) : 1.0;
    const double factor = percent * 0.005 * (std::isfinite(displayScale) && displayScale > 0.0 ? displayScale : 1.0);
    const YSize design = GetDesignSize();
    return YSize{int32_t(std::lround(design.width * factor)), int32_t(std::lround(design.height * factor))};
}

int32_t YSkinEditor::GetCurrentSizeStep()
{
    const YSize chosen = GetChosenSizePixels();
    for (const int32_t percent : kSizeStepPercents)
    {
        const YSize step = GetSizeStep(percent);
        if (std::abs(step.width - chosen.width) <= 1 && std::abs(step.height - chosen.height) <= 1)
            return percent;
    }
    return 0;
}

void TakeEditorScreenshot(YSkinEditor& editor, YBitmap& bitmap)
{
    if (!editor.HasFlag(control_flags::kLaidOut))
        editor.LayoutWindow();
    const YSize shown = editor.GetEffectiveSize();
    if (shown.width < 1 || shown.height < 1)
    {
        bitmap.Free();
        return;
    }
    bitmap.SetSize(shown.width, shown.height);
    bitmap.Fill(0);
    YDrawerToYBitmap drawer(&bitmap);
    PaintControlTree(editor, drawer, YPoint{});
}

} // namespace corvale
