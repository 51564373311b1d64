/*
 * Draws a value as a set of layered skin pictures and handles the repaints that go with dragging.
 * LoadSkin turns the skin element into image sets, frame geometry, filler positions and text
 * settings, and throws when no usable frame height results. PaintBackground gets the position from
 * GetPaintPosition, sets up the filler clip, and then calls PaintPictures and PaintUnitsInside
 * under that clip. Positions and origins are fractions of the value's range, turned into frames,
 * angles or pixels only at the point of drawing. A linked control shares repaints and the dragging
 * state with this one.
 */
#include "gui/skin/YSkinKnob.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

constexpr int32_t kBlendAlpha = 1;
constexpr uint8_t kPressedState = 8;

[[noreturn]] void RaiseHeightNotAvailable()
{
    // Shared by the two places in LoadSkin that find no height of at least one pixel.
    throw YException(YString::Literal("Height not available."));
}

// The filler positions of a "fillerx" or "fillery" text: comma-separated decimal integers.
void AppendFillerPositions(std::vector<int32_t>& positions, const YString& text)
{
    YStringArray pieces;
    text.Split(u',', pieces);
    for (int32_t i = 0; i < pieces.Count(); ++i)
        positions.push_back(ReadSkinDecimal(pieces[i]));
}

} // namespace

YSkinKnob::YSkinKnob(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinValueControl(parent, name, boundValue, ownsBoundValue)
{
    controlType = 1;
    // Repainted when hovered or pressed (a knob without a value shows its pressed state).
    SetFlag(control_flags::kHoverState, true);
}

YSkinKnob::~YSkinKnob() = default;

void YSkinKnob::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    const YImageAdjustment adjustment = ReadSkinImageAdjustment(node);
    ReadSkinImage(images, node, "image", imageSource, adjustment);
    ReadSkinImage(disabledImages, node, "imagedisabled", imageSource, adjustment);
    // The disabled variant is read only together with its main picture, so "imagearcdisabled"
    // alone has no effect. The rotated and highlight pictures follow the same rule.
    if (node.HasAttribute("imagearc"))
    {
        ReadSkinImage(arcImages, node, "imagearc", imageSource, adjustment);
        ReadSkinImage(disabledArcImages, node, "imagearcdisabled", imageSource, adjustment);
    }
    if (node.HasAttribute("imagerotated"))
    {
        ReadSkinImage(rotatedImages, node, "imagerotated", imageSource, adjustment);
        ReadSkinImage(disabledRotatedImages, node, "imagerotateddisabled", imageSource, adjustment);
    }
    if (node.HasAttribute("imagehighlight"))
    {
        ReadSkinImage(highlightImages, node, "imagehighlight", imageSource, adjustment);
        ReadSkinImage(disabledHighlightImages, node, "imagehighlightdisabled", imageSource, adjustment);
    }
    // Kept in radians for the painting code. The default of 40 degrees leaves a sweep of 360 - 2 *
    // 40 = 280 degrees.
    baseAngle = ReadSkinDouble(node, "baseangle", 40.0) * std::numbers::pi / 180.0;
    fillerInverted = ReadSkinFlag(node, "fillerinverted");
    alwaysShowArc = ReadSkinFlag(node, "alwaysshowarc");
    blend = ReadSkinFlag(node, "blend");
    // PaintPictures takes the disabled opacity from the text style as well, so it is set here even
    // when no text is drawn inside.
    textStyle.disabledAlpha = ReadSkinDisabledAlpha(node);
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);

    const bool hasCount = node.HasAttribute("count");
    if (hasCount)
        frameCount = std::max(1, ReadSkinInt(node, "count", 1));
    else
        frameCount = IsSkinSetEmpty(arcImages) && IsSkinSetEmpty(rotatedImages) && IsSkinSetEmpty(highlightImages) ? 2 : 1;

    // The set whose size gives the control's width and the frame height.
    const YBitmapSet* sizing = nullptr;
    // The first set that has an image decides the size, in this order; the others are drawn into
    // whatever size results.
    for (const YBitmapSet* candidate : {&images, &rotatedImages, &arcImages, &highlightImages})
        if (!IsSkinSetEmpty(*candidate))
        {
            sizing = candidate;
            break;
        }
    const YSize sizingSize = sizing != nullptr ? GetSkinSetSize(*sizing) : YSize{};
    if (sizing != nullptr)
    {
        const int32_t w = sizingSize.width;
        const int32_t h = sizingSize.height;
        size.width = w;
        if (hasCount)
        {
            // The division truncates, so a count larger than the picture's height gives 0. The
            // height then has to come from "size", or the check further down throws.
            frameHeight = h / frameCount;
        }
        else if (node.HasAttribute("height"))
        {
            const int32_t height = ReadSkinInt(node, "height", 0);
            // Must stay ahead of the division and the remainder below, which would otherwise
            // divide by zero.
            if (height < 1)
                RaiseHeightNotAvailable();
            frameHeight = height;
            // A picture 320 high with "height" 64 has 5 frames. One 330 high leaves a remainder of
            // 10 and is refused below.
            frameCount = std::max(1, h / height);
            if (h % height != 0)
                throw YException(YFormatter("Incorrect image size {1} not vertically divisible by ImageHeight {0}.")
                                     .AddInteger(height)
                                     .AddPoint(w, h)
                                     .GetResult());
        }
        else
        {
            // Square frames count themselves from the aspect; otherwise the strip holds the
            // default count (a switch's or button's two states).
            if (squareFrames)
            {
                // A 64 x 640 strip gives 10 frames. The flag tells PaintPictures to count again
                // from the bitmap it selects, whose pixel size may differ from that of the sizing
                // set.
                frameCount = std::max(1, w > 0 ? h / w : 1);
                framesFromAspect = true;
            }
            frameHeight = std::max(1, h / frameCount);
        }
    }
    // "size" always sets the width, but its height counts only when no picture has given a frame
    // height.
    if (node.HasAttribute("size"))
    {
        const YPoint pair = ReadSkinPair(node, "size", YPoint{});
        size.width = pair.x;
        if (frameHeight < 1)
            frameHeight = pair.y;
    }
    if (frameHeight < 1)
        RaiseHeightNotAvailable();

    // Fillers reveal the drawing along x or y; they replace the filmstrip's frames.
    if (node.HasAttribute("fillerx"))
    {
        AppendFillerPositions(fillerX, ReadSkinText(node, "fillerx"));
        // A filler reveals parts of the whole picture, so the control takes its full height
        // instead of one frame's. Without any picture the height found above stays.
        if (sizing != nullptr)
            frameHeight = sizingSize.height;
        frameCount = 1;
    }
    if (node.HasAttribute("fillery"))
    {
        AppendFillerPositions(fillerY, ReadSkinText(node, "fillery"));
        if (sizing != nullptr)
            frameHeight = sizingSize.height;
        frameCount = 1;
    }
    else
    {
        // The automatic fillers are alternatives: "autofillery" is looked at only without
        // "fillery", and "autofillerx" only when "autofillery" is 0.
        const int32_t autoY = ReadSkinInt(node, "autofillery", 0);
        if (autoY != 0)
        {
            if (sizing != nullptr)
                frameHeight = sizingSize.height;
            // The stored 0 is only a marker. PaintBackground treats a table of one entry as
            // continuous and works out the edge from the position, without reading the entry.
            if (autoY == 2)
                fillerY.push_back(0);
            else
                for (int32_t i = frameCount; i >= 0; --i)
                    fillerY.push_back(int32_t(int64_t(frameHeight) * i / frameCount));
            // Only now, because the loop above still needs the old count as its number of steps.
            frameCount = 1;
        }
        else
        {
            const int32_t autoX = ReadSkinInt(node, "autofillerx", 0);
            if (autoX != 0)
            {
                const int32_t w0 = GetSkinSetSize(images).width;
                if (sizing != nullptr)
                    frameHeight = sizingSize.height;
                if (autoX == 2)
                    fillerX.push_back(0);
                else
                    for (int32_t i = 0; i <= frameCount; ++i)
                        fillerX.push_back(int32_t(int64_t(i) * w0 / frameCount));
                frameCount = 1;
            }
        }
    }
    corner = ReadSkinPair(node, "corner", corner);

    unitsInside = ReadSkinFlag(node, "unitsinside");
    if (unitsInside)
    {
        unitsInsideWhenDragging = ReadSkinFlag(node, "unitsinsidewhendragging");
        depthWhenNotDragging = ReadSkinByte(node, "unitsinsidedepthwhennotdragging", 255);
        unitsColor = ReadSkinColor(node, "unitsinsidecolor", 0xFFFFFFFFu);
        unitsBackgroundColor = ReadSkinColor(node, "unitsinsidebgcolor", 0);
        unitsBorder = ReadSkinPair(node, "unitsinsideborder", YPoint{});
        textStyle.Load(node);
    }
    // Dragging turns horizontal only when the attribute is present and 0. The flag is cleared
    // otherwise, so an earlier setting does not survive a reload.
    const bool horizontal = node.HasAttribute("verticaldragging") && ReadSkinInt(node, "verticaldragging", 1) == 0;
    skinFlags = horizontal ? uint8_t(skinFlags | kHorizontalDrag) : uint8_t(skinFlags & ~kHorizontalDrag);
    // Comes last because the filler branches may have changed the frame height.
    size.height = frameHeight;
}

double YSkinKnob::GetPaintPosition()
{
    YValueProperty* value = GetValue();
    // A momentary knob ignores its bound value here and shows only whether it is pressed.
    if (value == nullptr || momentary)
        return (GetControlState() & kPressedState) != 0 ? 1.0 : 0.0;
    // Kept inside 0 .. 1 (NaN at 0), so that frame and filler indexes stay inside their tables.
    const double position = value->GetQuantizedNormalized();
    return position > 0.0 ? std::min(position, 1.0) : 0.0;
}

bool YSkinKnob::PaintBackground(YDrawer& drawer)
{
    if (IsSkinSetEmpty(images) && IsSkinSetEmpty(rotatedImages) && IsSkinSetEmpty(arcImages) &&
        IsSkinSetEmpty(highlightImages) && !unitsInside)
        return true;
    const YSize effective = GetEffectiveSize();
    const int32_t w = effective.width;
    const int32_t h = effective.height;
    if (w <= 0 || h <= 0 || !IsShown())
        return false;
    double v = GetPaintPosition();
    YValueProperty* value = GetValue();
    double o = value != nullptr ? value->GetOriginNormalized() : 0.0;
    // A downward meter shows the span from the top end down by the value.
    if (meterDown)
    {
        // A value of 0.3 becomes the span from 0.7 to 1.0.
        v = 1.0 - v;
        o = 1.0;
    }
    const double sx = scaleX;
    const double sy = scaleY;

    // The filler clip reveals the drawing from one side; a single position follows 1 - v.
    YRect filler{0, 0, w - 1, h - 1};
    const bool hasFiller = !fillerX.empty() || !fillerY.empty();
    if (!fillerX.empty())
    {
        const int32_t n = int32_t(fillerX.size());
        // With several entries the position picks the nearest one: five entries at v = 0.6 use
        // index 2. A single entry moves continuously: for w = 101 and v = 0.25 the edge is 75.
        // Inverted, that is the left edge and columns 75 to 100 show; otherwise columns 0 to 75
        // show.
        const int32_t f = n == 1 ? RoundSkinValue((w - 1) * (1.0 - v))
                                 : ScaleSkinValue(fillerX[size_t(RoundSkinValue((n - 1) * v))], sx);
        (fillerInverted ? filler.left : filler.right) = f;
    }
    if (!fillerY.empty())
    {
        const int32_t m = int32_t(fillerY.size());
        // The edge is the top one unless inverted, so with a single entry the drawing grows
        // upwards from the bottom as v rises.
        const int32_t g = m == 1 ? RoundSkinValue((h - 1) * (1.0 - v))
                                 : ScaleSkinValue(fillerY[size_t(RoundSkinValue((m - 1) * v))], sy);
        (fillerInverted ? filler.bottom : filler.top) = g;
    }
    // Declared at function level so that the clip is still in place for the text as well as the
    // pictures.
    YDrawerClipGuard clip(drawer);
    if (hasFiller)
    {
        // An empty filler ends the whole paint, including the text inside. The answer stays false,
        // which keeps the plain value display from running.
        if (filler.IsEmpty())
            return false;
        clip.Set(filler, true);
        if (clip.IsEmpty())
            return false;
    }
    PaintPictures(drawer, w, h, v, o);
    PaintUnitsInside(drawer, w, h);
    return false;
}

// Paints in a fixed order: filmstrip, arc, rotated picture, highlight. Later pictures cover
// earlier ones, so reordering the blocks changes the look. The caller guarantees a positive width
// and height.
void YSkinKnob::PaintPictures(YDrawer& drawer, int32_t w, int32_t h, double v, double o)
{
    const bool enabled = IsEnabledInTree();
    const uint8_t disabledOpacity = textStyle.disabledAlpha;
    const double sx = scaleX;
    const YRect whole{0, 0, w - 1, h - 1};
    const bool noCorner = corner.x == 0 && corner.y == 0;
    auto alphaFor = [this](uint32_t opacity) { return ScaleSkinAlpha(bitmapAlpha, opacity); };

    if (!IsSkinSetEmpty(images))
    {
        const YSkinSetChoice choice = YSkinSetChoice::For(images, disabledImages, enabled, disabledOpacity);
        if (YBitmap* bitmap = choice.set->SelectForSize(w, noCorner))
        {
            const int32_t bw = bitmap->GetWidth();
            const int32_t bh = bitmap->GetHeight();
            // Counts frames from the selected bitmap's own aspect when LoadSkin did so too;
            // otherwise the loaded count applies to every variant.
            const int32_t count = framesFromAspect ? std::max(1, bw > 0 ? bh / bw : 1) : frameCount;
            const int32_t fh = bh / std::max(1, count);
            // Ten frames span 0 to 9, so v = 0.5 gives 4.5; the fraction is either rounded away or
            // used for the cross-fade.
            const double f = (count - 1) * v;
            auto paintFrame = [&](int32_t k, uint8_t alpha) {
                // Frames are stacked from top to bottom: frame 3 of height 64 covers rows 192 to
                // 255.
                const YRect source{0, k * fh, bw - 1, k * fh + fh - 1};
                drawer.PaintBitmapLayout(whole, *bitmap, source, corner.x, corner.y, 0, 0, 0, alpha, kBlendAlpha, sx);
            };
            if (!blend || count < 2)
            {
                paintFrame(RoundSkinValue(f), alphaFor(choice.opacity));
            }
            else
            {
                // Capped so that frame k + 1 exists. With 5 frames at v = 1, f is 4 and k is 3,
                // and the last frame is laid over at full weight.
                const int32_t k = std::min(int32_t(f), count - 2);
                paintFrame(k, alphaFor(choice.opacity));
                // The lower frame is painted at its normal opacity, and the next one goes over it
                // weighted by the fraction. At opacity 255 a full fraction gives 255 * 256 >> 8 =
                // 255, so nothing is lost at the end.
                const uint32_t mix = uint32_t(RoundSkinValue((f - k) * 255.0)) * (choice.opacity + 1u) >> 8;
                paintFrame(k + 1, alphaFor(mix));
            }
        }
    }
    if (!IsSkinSetEmpty(arcImages))
    {
        const YSkinSetChoice choice = YSkinSetChoice::For(arcImages, disabledArcImages, enabled, disabledOpacity);
        if (YBitmap* bitmap = choice.set->SelectForSize(w, true))
        {
            // With a base angle of 40 degrees, an origin of 0.5 lies at 40 + 140 = 180 degrees and
            // a value of 1 at 320.
            const double sweep = 2.0 * std::numbers::pi - 2.0 * baseAngle;
            const double a0 = baseAngle + sweep * o;
            const double a1 = baseAngle + sweep * v;
            double start = a0;
            double end = a1;
            if (alwaysShowArc)
            {
                // Widens the arc by 90 / w degrees on both sides, 1 degree for w = 90, so a sliver
                // stays visible when value and origin coincide. This branch also sorts the two
                // ends; without it the origin is passed first even when it is the larger angle.
                start = std::min(a0, a1) - (std::numbers::pi / 2.0) / w;
                end = std::max(a0, a1) + (std::numbers::pi / 2.0) / w;
            }
            const YRect source{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1};
            drawer.StretchBltArc(whole, *bitmap, source, start, end, alphaFor(choice.opacity), kBlendAlpha);
        }
    }
    if (!IsSkinSetEmpty(rotatedImages))
    {
        const YSkinSetChoice choice =
            YSkinSetChoice::For(rotatedImages, disabledRotatedImages, enabled, disabledOpacity);
        if (YBitmap* bitmap = choice.set->SelectForSize(w, true))
        {
            // Position 0 shows the picture unturned, and position 1 turns it by the full sweep
            // with a negative sign, -280 degrees at the default base angle.
            const float angle = float(-(2.0 * std::numbers::pi - 2.0 * baseAngle) * v);
            const YRect source{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1};
            drawer.RotatedBlt(whole, *bitmap, source, angle, alphaFor(choice.opacity), kBlendAlpha);
        }
    }
    // Within a thousandth of the origin there is no span worth showing, so the highlight is left
    // out.
    if (!IsSkinSetEmpty(highlightImages) && std::abs(o - v) >= 0.001)
    {
        const YSkinSetChoice choice =
            YSkinSetChoice::For(highlightImages, disabledHighlightImages, enabled, disabledOpacity);
        if (YBitmap* bitmap = choice.set->SelectForSize(w, noCorner))
        {
            const int32_t bw = bitmap->GetWidth();
            const int32_t bh = bitmap->GetHeight();
            const double lo = std::min(v, o);
            const double hi = std::max(v, o);
            YRect source{0, 0, bw - 1, bh - 1};
            YRect target = whole;
            // The picture's shape selects the direction: wider than tall is revealed along x, and
            // anything else, square included, along y.
            if (bw > bh)
            {
                // Source and target use the same fractions, so the picture is uncovered in place
                // instead of squeezed into the span. For 0.25 to 0.75 with bw = 201 and w = 101,
                // source columns 50 to 150 go to 25 to 75.
                source.left = RoundSkinValue(lo * (bw - 1));
                source.right = RoundSkinValue(hi * (bw - 1));
                target.left = RoundSkinValue(lo * (w - 1));
                target.right = RoundSkinValue(hi * (w - 1));
            }
            else
            {
                // The value grows upwards.
                source.top = (bh - 1) - RoundSkinValue(hi * (bh - 1));
                source.bottom = (bh - 1) - RoundSkinValue(lo * (bh - 1));
                // Flipped because y runs downwards: for h = 101 and a span of 0.2 to 0.7, the top
                // is 30 and the bottom 80.
                target.top = (h - 1) - RoundSkinValue(hi * (h - 1));
                target.bottom = (h - 1) - RoundSkinValue(lo * (h - 1));
            }
            drawer.PaintBitmapLayout(target, *bitmap, source, corner.x, corner.y, 0, 0, 0, alphaFor(choice.opacity),
                                     kBlendAlpha, sx);
        }
    }
}

void YSkinKnob::PaintUnitsInside(YDrawer& drawer, int32_t w, int32_t h)
{
    const bool dragging = IsDragging() || (linkedControl != nullptr && linkedControl->IsDragging());
    if (!unitsInside || (!dragging && unitsInsideWhenDragging))
        return;
    YString text;
    // The linked parameter's display text takes precedence over the bound value's own text.
    if (textSource != nullptr)
        text = textSource->GetValueText();
    else if (YValueProperty* value = GetValue())
        text = value->GetText();
    if (text.IsEmpty())
        return;
    const double sx = scaleX;
    const double sy = scaleY;
    textStyle.UpdateFont(sx, sy);
    // Fades text and background together while the knob is at rest; a drag shows both at their
    // configured alpha.
    const uint32_t depth = dragging ? 255u : depthWhenNotDragging;
    uint8_t textAlpha = ScaleSkinAlpha(unitsColor >> 24, depth);
    uint8_t backgroundAlpha = ScaleSkinAlpha(unitsBackgroundColor >> 24, depth);
    // Applied on top of the resting fade, so a disabled knob at rest is dimmed twice.
    if (!IsEnabledInTree())
    {
        textAlpha = ScaleSkinAlpha(textAlpha, textStyle.disabledAlpha);
        backgroundAlpha = ScaleSkinAlpha(backgroundAlpha, textStyle.disabledAlpha);
    }
    const int32_t bx = ScaleSkinValue(unitsBorder.x, sx);
    const int32_t by = ScaleSkinValue(unitsBorder.y, sy);
    const int32_t tx = ScaleSkinValue(textStyle.textShift.x, sx);
    const int32_t ty = ScaleSkinValue(textStyle.textShift.y, sy);
    // The border insets both sides and the text shift moves the box, so background and text stay
    // together. For w = 100, bx = 4 and tx = 2 it runs from 6 to 97.
    const YRect rect{bx + tx, by + ty, w - 1 - bx + tx, h - 1 - by + ty};
    if (backgroundAlpha != 0)
    {
        // Swaps only the alpha byte: 0xFF102030 at alpha 128 becomes 0x80102030.
        const uint32_t color = (unitsBackgroundColor & 0x00FFFFFFu) | uint32_t(backgroundAlpha) << 24;
        drawer.FillRectangle(rect, color, kBlendAlpha);
    }
    if (textAlpha != 0)
    {
        const uint32_t color = (unitsColor & 0x00FFFFFFu) | uint32_t(textAlpha) << 24;
        YRect textRect = rect;
        drawer.AlignedTextOut(textStyle.font, textRect, textStyle.PrepareText(text), textStyle.layout, &color,
                              kBlendAlpha);
    }
}

void YSkinKnob::Invalidate()
{
    YSkinValueControl::Invalidate();
    // The linked control's own override is not asked, so two controls linked to each other
    // cannot repaint each other in a loop.
    if (linkedControl != nullptr)
        linkedControl->YControl::Invalidate();
}

void YSkinKnob::EndDrag(bool restore)
{
    // Asked before the base class ends the drag, while IsDragging can still tell that one was
    // running.
    if (IsDragging() && GetWindow() != nullptr)
        GetWindow()->Invalidate();
    YSkinValueControl::EndDrag(restore);
}

} // namespace corvale
