/*
 * Loads and paints a slider from layered images and colours: background, track, fill between
 * origin and value, highlight, shadow and handle, in that order. LoadSkin settles size and
 * direction first, since the missing parts of a size come from the loaded images. GetHandleRect
 * turns the value into the handle's place, along a straight line or a path of three points, and
 * PaintBackground draws shadow and handle there. Geometry is kept in skin pixels and scaled when
 * used.
 */
#include "gui/skin/YSkinSlider.h"

#include "core/YException.h"
#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinSetChoice.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kSliderBlend = 1;

// The handle or its shadow stretched into the handle rectangle, at fractional coordinates with
// subpixel drawing, else at the rounded ones.
void PaintSliderHandleImage(YDrawer& drawer, const YRectF& target, YBitmapSet& set, int32_t width, bool subpixel,
                            uint8_t alpha)
{
    YBitmap* bitmap = set.SelectForSize(width, true);
    if (bitmap == nullptr)
        return;
    const YRect source{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1};
    if (subpixel)
        drawer.StretchBlt(target, *bitmap, source, alpha, kSliderBlend);
    else
        drawer.StretchBlt(YRect{RoundSkinValue(target.left), RoundSkinValue(target.top), RoundSkinValue(target.right),
                                RoundSkinValue(target.bottom)},
                          *bitmap, source, alpha, kSliderBlend);
}

YPointF ReadSliderPoint(YXMLNode& node, const char* name)
{
    // An absent pair gives 0, 0. The points become doubles because the handle is interpolated
    // between them.
    const YPoint pair = ReadSkinPair(node, name, YPoint{});
    return YPointF{double(pair.x), double(pair.y)};
}

} // namespace

YSkinSlider::YSkinSlider(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinValueControl(parent, name, boundValue, ownsBoundValue)
{
    controlType = 1;
    SetFlag(control_flags::kHoverState, true);
    skinFlags |= kSlider;
}

YSkinSlider::~YSkinSlider() = default;

void YSkinSlider::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    YImageAdjustment handleAdjustment;
    YImageAdjustment trackAdjustment;
    YXMLNode* colorize = node.FindSubItem("colorize");
    YXMLNode* colorizeTrack = node.FindSubItem("colorizebg");
    // Once either child exists, the slider's own adjustment attributes are not read: a lone
    // "colorize" changes the handle images and leaves the track images as they are.
    if (colorize != nullptr || colorizeTrack != nullptr)
    {
        // A missing child stands for an empty one: no adjustment.
        if (colorize != nullptr)
            handleAdjustment = ReadSkinImageAdjustment(*colorize);
        if (colorizeTrack != nullptr)
            trackAdjustment = ReadSkinImageAdjustment(*colorizeTrack);
    }
    else
    {
        handleAdjustment = ReadSkinImageAdjustment(node);
        trackAdjustment = handleAdjustment;
    }

    const bool hasSize = node.HasAttribute("size");
    if (hasSize)
    {
        const YPoint pair = ReadSkinPair(node, "size", YPoint{});
        size = YSize{pair.x, pair.y};
    }
    // An explicit attribute wins. Otherwise a size of 20 x 100 or a square is vertical, 100 x 20
    // is horizontal, and a slider without a size is vertical.
    vertical = ReadSkinInt(node, "vertical", !hasSize || size.height >= size.width ? 1 : 0) != 0;

    ReadSkinImage(handleImages, node, "image", imageSource, handleAdjustment);
    ReadSkinImage(disabledHandleImages, node, "imagedisabled", imageSource, handleAdjustment);
    // Shadows share the handle's adjustment, while the highlights below share the track's.
    ReadSkinImage(shadowImages, node, "imageshadow", imageSource, handleAdjustment);
    ReadSkinImage(disabledShadowImages, node, "imageshadowdisabled", imageSource, handleAdjustment);
    ReadSkinImage(backgroundImages, node, "imagebg", imageSource, trackAdjustment);
    ReadSkinImage(disabledBackgroundImages, node, "imagebgdisabled", imageSource, trackAdjustment);
    ReadSkinImage(highlightImages, node, "imagehighlight", imageSource, trackAdjustment);
    ReadSkinImage(disabledHighlightImages, node, "imagehighlightdisabled", imageSource, trackAdjustment);

    // With neither image set these attributes are not read, and the members keep their values. The
    // fill and GetHandleRect use start and border even then.
    if (!IsSkinSetEmpty(backgroundImages) || !IsSkinSetEmpty(highlightImages))
    {
        backgroundInset = ReadSkinPair(node, "bgsmaller", YPoint{});
        backgroundShift = ReadSkinPair(node, "bgshift", YPoint{});
        border = ReadSkinInt(node, "border", 0);
        backgroundCorner = ReadSkinPair(node, "bgcorner", YPoint{});
        start = ReadSkinInt(node, "start", 0);
        if (!IsSkinSetEmpty(highlightImages))
            highlightAlpha = ReadSkinByte(node, "highlightalpha", 255);
    }
    subpixel = ReadSkinInt(node, "subpixel", 1) != 0;
    shadowAlpha = ReadSkinByte(node, "shadowalpha", 128);
    disabledAlpha = ReadSkinDisabledAlpha(node);
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);
    backgroundBitmapAlpha = ReadSkinByte(node, "bitmapalphabg", 255);
    // The current colour is passed as the default, so an absent attribute leaves it unchanged.
    fillColor = ReadSkinColor(node, "color", fillColor);
    backgroundColor = ReadSkinColor(node, "colorbg", backgroundColor);

    const YSize handleSize = GetSkinSetSize(handleImages);
    if (!hasSize)
    {
        vertical = ReadSkinInt(node, "vertical", 1) != 0;
        // Handle images are required here even if a background could supply the size.
        if (IsSkinSetEmpty(handleImages))
            throw YException(YString::Literal("Slider requires size if there are no images."));
        // A background gives both dimensions. Without one the handle gives the thickness and the
        // skin must name the length: "height" for a vertical slider, "width" for a horizontal one.
        if (!IsSkinSetEmpty(backgroundImages))
            size = GetSkinSetSize(backgroundImages);
        else if (vertical)
            size = YSize{handleSize.width, node.GetRequiredAttribute("height").GetInt()};
        else
            size = YSize{ReadSkinDecimal(ReadSkinText(node, "width")), handleSize.height};
    }
    else
    {
        // A path is read only for a slider with a size, and "pos0" alone switches it on.
        if (node.HasAttribute("pos0"))
        {
            hasPath = true;
            pathPoints[0] = ReadSliderPoint(node, "pos0");
            pathPoints[1] = ReadSliderPoint(node, "pos1");
            pathPoints[2] = ReadSliderPoint(node, "pos2");
        }
        // Whole-pixel halves: a handle 15 wide is shifted by 7. Only the path placement uses them.
        handleHalfSize = YPointF{double(handleSize.width / 2), double(handleSize.height / 2)};
    }
    // Only an explicit 0 selects horizontal dragging; an absent attribute clears the flag. This is
    // independent of the direction in which the slider is drawn.
    const bool horizontal = node.HasAttribute("verticaldragging") && ReadSkinInt(node, "verticaldragging", 1) == 0;
    skinFlags = horizontal ? uint8_t(skinFlags | kHorizontalDrag) : uint8_t(skinFlags & ~kHorizontalDrag);
}

// Answers fractional display coordinates, so that subpixel drawing can move the handle by less
// than a pixel. The value is the quantized one, which makes the handle rest on the steps of a
// stepped value.
YRectF YSkinSlider::GetHandleRect()
{
    const YSize effective = GetEffectiveSize();
    const int32_t w = effective.width;
    const int32_t h = effective.height;
    const double sx = scaleX;
    const double sy = scaleY;
    YValueProperty* value = GetValue();
    const double v = value != nullptr ? value->GetQuantizedNormalized() : 0.0;
    const YSize image = GetSkinSetSize(handleImages);
    YRectF rect;
    if (hasPath)
    {
        // The first half of the travel runs from point 0 to point 1, the second on to point 2.
        const double t = 2.0 * v;
        // At v = 0.75, t is 1.5 and u 0.5, halfway from point 1 to point 2. At v = 0.5 the first
        // segment applies with u = 1, exactly point 1, so the two halves join without a jump.
        const YPointF& a = t <= 1.0 ? pathPoints[0] : pathPoints[1];
        const YPointF& b = t <= 1.0 ? pathPoints[1] : pathPoints[2];
        const double u = t <= 1.0 ? t : t - 1.0;
        const YPointF p{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
        // The path point marks the handle's centre, so half the handle is taken off before
        // scaling.
        rect.left = (p.x - handleHalfSize.x) * sx;
        rect.top = (p.y - handleHalfSize.y) * sy;
        rect.right = rect.left + ScaleSkinValue(image.width, sx);
        rect.bottom = rect.top + ScaleSkinValue(image.height, sy);
    }
    else if (vertical)
    {
        // The handle fills the slider's width and keeps its image's proportions: 20 wide with an
        // image of 40 x 80 gives a length of 40. A set without a width gives 0 instead of dividing
        // by it.
        const int32_t d = image.width != 0 ? int32_t(int64_t(w) * image.height / image.width) : 0;
        const int32_t b = ScaleSkinValue(border, sy);
        // The value grows upwards while y grows downwards. With h = 100, d = 20 and no border the
        // handle covers rows 80 to 99 at 0 and rows 0 to 19 at 1.
        rect.bottom = (h - 1) - (v * (h - d - 2 * b) + b);
        rect.top = rect.bottom + 1 - d;
        rect.left = 0;
        rect.right = w - 1;
    }
    else
    {
        const int32_t d = image.height != 0 ? int32_t(int64_t(h) * image.width / image.height) : 0;
        const int32_t b = ScaleSkinValue(border, sx);
        // The border is kept free at both ends: with w = 100, d = 20 and b = 5 the handle covers 5
        // to 24 at 0 and 75 to 94 at 1.
        rect.left = b + v * (w - d - 2 * b);
        rect.right = rect.left + d - 1;
        rect.top = 0;
        rect.bottom = h - 1;
    }
    return rect;
}

bool YSkinSlider::PaintBackground(YDrawer& drawer)
{
    const YSize effective = GetEffectiveSize();
    const int32_t w = effective.width;
    const int32_t h = effective.height;
    if (w <= 0 || h <= 0 || !IsShown())
        return false;
    const bool enabled = IsEnabledInTree();
    // This opacity serves the plain colours. Images take theirs from YSkinSetChoice, which may
    // switch to a disabled set at full opacity instead.
    const uint8_t opacity = enabled ? 255 : disabledAlpha;
    const double sx = scaleX;
    const double sy = scaleY;
    YValueProperty* value = GetValue();
    const double v = value != nullptr ? value->GetQuantizedNormalized() : 0.5;
    const double o = value != nullptr ? value->GetOriginNormalized() : 0.0;
    // Sorting the two lets the fill grow either way from the origin: an origin of 0.5 and a value
    // of 0.3 fill from 0.3 to 0.5.
    const double hi = std::max(v, o);
    const double lo = std::min(v, o);

    if ((backgroundColor >> 24) != 0)
        drawer.FillRectangle(YRect{0, 0, w - 1, h - 1}, ScaleSkinColorAlpha(backgroundColor, opacity), kSliderBlend);

    const int32_t ix = ScaleSkinValue(backgroundInset.x, sx);
    const int32_t iy = ScaleSkinValue(backgroundInset.y, sy);
    const int32_t shx = ScaleSkinValue(backgroundShift.x, sx);
    const int32_t shy = ScaleSkinValue(backgroundShift.y, sy);
    // The inset narrows the track from both sides, the shift moves it whole: with w = 100, an
    // inset of 4 and a shift of 2 it runs from 6 to 97.
    const YRect track{ix + shx, iy + shy, w - 1 - ix + shx, h - 1 - iy + shy};

    double cornerScale = 1.0;
    if (!IsSkinSetEmpty(backgroundImages))
    {
        const YSkinSetChoice choice =
            YSkinSetChoice::For(backgroundImages, disabledBackgroundImages, enabled, disabledAlpha);
        // The answered corner scale is used for the start inset below, so that the fill follows
        // the background's drawn corners. Without a background it stays 1.0.
        cornerScale = choice.PaintNinePart(drawer, track, GetSkinSetSize(backgroundImages), backgroundCorner, w, sx,
                                           ScaleSkinAlpha(backgroundBitmapAlpha, choice.opacity));
    }

    // The fill between origin and value, inset by the scaled start at both ends.
    const int32_t st = RoundSkinValue(start * cornerScale);
    YRect fill = track;
    if (vertical)
    {
        // The higher value gives the upper edge. For a track from 0 to 120 with st = 10 the length
        // is 100, so values from 0.25 to 0.75 fill rows 85 up to 35.
        const int32_t length = track.bottom - 2 * st - track.top;
        fill.top = track.bottom - st - RoundSkinValue(hi * length);
        fill.bottom = track.bottom - st - RoundSkinValue(lo * length);
    }
    else
    {
        const int32_t length = track.right - 2 * st - track.left;
        fill.left = track.left + st + RoundSkinValue(lo * length);
        fill.right = track.left + st + RoundSkinValue(hi * length);
    }
    if ((fillColor >> 24) != 0)
        drawer.FillRectangle(fill, ScaleSkinColorAlpha(fillColor, opacity), kSliderBlend);

    // A value within 0.001 of its origin shows no highlight.
    if (!IsSkinSetEmpty(highlightImages) && std::abs(v - o) >= 0.001)
    {
        const YSkinSetChoice choice =
            YSkinSetChoice::For(highlightImages, disabledHighlightImages, enabled, disabledAlpha);
        // The highlight is laid out over the whole track like the background and merely clipped to
        // the fill, so its corners and pattern stay in place as the value moves. The guard's scope
        // ends before the handle is painted.
        YDrawerClipGuard clip(drawer, fill, true);
        if (!clip.IsEmpty())
            choice.PaintNinePart(drawer, track, GetSkinSetSize(highlightImages), backgroundCorner, w, sx,
                                 ScaleSkinAlpha(backgroundBitmapAlpha, ScaleSkinAlpha(choice.opacity, highlightAlpha)));
    }

    if (!IsSkinSetEmpty(handleImages))
    {
        const YRectF handle = GetHandleRect();
        const int32_t n = RoundSkinValue(handle.right - handle.left);
        if (!IsSkinSetEmpty(shadowImages))
        {
            // The shadow goes first, beneath the handle, and into the same rectangle, so any
            // visible offset has to be part of its image.
            const YSkinSetChoice choice = YSkinSetChoice::For(shadowImages, disabledShadowImages, enabled, disabledAlpha);
            PaintSliderHandleImage(drawer, handle, *choice.set, n, subpixel,
                                   ScaleSkinAlpha(bitmapAlpha, ScaleSkinAlpha(choice.opacity, shadowAlpha)));
        }
        const YSkinSetChoice choice = YSkinSetChoice::For(handleImages, disabledHandleImages, enabled, disabledAlpha);
        PaintSliderHandleImage(drawer, handle, *choice.set, n, subpixel, ScaleSkinAlpha(bitmapAlpha, choice.opacity));
    }
    return false;
}

void YSkinSlider::Invalidate()
{
    YSkinValueControl::Invalidate();
    // The qualified call bypasses the linked control's own override. Two sliders linked to each
    // other would otherwise invalidate each other without end.
    if (linkedControl != nullptr)
        linkedControl->YControl::Invalidate();
}

} // namespace corvale
