// The skin's layout (element scale, element places and sizes, the stored editor size, the aspect
// rule of resizing, the resizing border) and the background painting.

#include "gui/plugin/YSkinEditor.h"

#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "gui/raster/YBlendMode.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/styles/YStyle.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void YSkinEditor::ResetPlacement() { YControl::ResetPlacement(); }

void YSkinEditor::UpdatePlacement()
{
    const YSize laid = GetEffectiveSize();
    YStyle* style = GetEffectiveStyle();
    const double styleScale = style != nullptr ? style->GetScaleFactor() : 1.0;
    if (YAudioPlugin* plugin = GetPlugin(); plugin != nullptr && styleScale > 0.0 && !TakesHostAppliedSize(laid))
    {
        plugin->storedEditorWidth = RoundSkinValue(laid.width / styleScale);
        plugin->storedEditorHeight = RoundSkinValue(laid.height / styleScale);
    }
    const YSize design = GetDesignSize();
    YSize skin = laid;
    if (!definition->resizableEditor)
    {
        skin = YSize{RoundSkinValue(design.width * skinScaleX), RoundSkinValue(design.height * skinScaleY)};
        SetDefaultSize(skin);
    }
    YControl::UpdatePlacement();
    skinRect = YRect{0, 0, skin.width - 1, skin.height - 1};
    const double k = design.width > 0 ? double(skin.width) / double(design.width) : 1.0;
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
        control->position = YPoint{RoundSkinValue(record.rect.left * k), RoundSkinValue(record.rect.top * k)};
        control->SetDefaultSize(YSize{RoundSkinValue((record.rect.right - record.rect.left + 1) * k),
                                      RoundSkinValue((record.rect.bottom - record.rect.top + 1) * k)});
        if (record.scale != nullptr)
        {
            record.scale[0] = k;
            record.scale[1] = k;
        }
    }
}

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
    drawer.PaintBitmapFitWidth(skinRect, *chosen, rows, bottomColor, 255, kBlendCopy);
    return false;
}

YSize YSkinEditor::ConstrainSize(YSize proposed) const
{
    const YSize design = GetDesignSize();
    if (design.width <= 0 || design.height <= 0)
        return proposed;
    if (design.width < design.height)
        return YSize{design.width * proposed.height / design.height, proposed.height};
    return YSize{proposed.width, design.height * proposed.width / design.width};
}

void YSkinEditor::ConstrainSize(int32_t& width, int32_t& height)
{
    YPluginWindow::ConstrainSize(width, height);
}

void YSkinEditor::GetResizableAxes(uint8_t& axes)
{
    YPluginWindow::GetResizableAxes(axes);
    if (definition->resizableEditor)
        axes = 3;
}

int32_t YSkinEditor::GetResizingBorderSize() const { return RoundSkinValue(resizeBorderWidth * elementScale[0]); }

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
