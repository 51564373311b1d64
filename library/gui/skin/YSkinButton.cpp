/*
 * Narrows the skin knob to a push button: a left release posts a click, and other events apart
 * from the left press bypass the knob. Painting falls back to the knob's drawing without a
 * caption; with one it draws the state's images first and the text over them. Loading measures the
 * image before the knob's reader runs and settles the frame height again after it.
 */
#include "gui/skin/YSkinButton.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YSkinButton::YSkinButton(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinKnob(parent, name, boundValue, ownsBoundValue)
{
    squareFrames = false;
}

YSkinButton::~YSkinButton() = default;

void YSkinButton::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    // A button's frames are not square: without "height" its image holds two of them. The knob's
    // reader keeps a frame height it finds, so it is known before that reader runs.
    YBitmapSet probe;
    ReadSkinImage(probe, node, "image", imageSource);
    // Half of the largest variant: an image 60 pixels high presets frames of 30.
    if (!IsSkinSetEmpty(probe) && !node.HasAttribute("height") && !node.HasAttribute("count"))
        frameHeight = GetSkinSetSize(probe).height / 2;
    YSkinKnob::LoadSkin(node, imageSource);
    // Without images there is nothing to measure, so the size stays as the knob's reader left it.
    if (IsSkinSetEmpty(images))
        return;
    frameHeight = node.HasAttribute("height") ? ReadSkinInt(node, "height", 0) : GetSkinSetSize(images).height / 2;
    SetSize(YSize{size.width, frameHeight});
}

int32_t YSkinButton::HandleEvent(YControlEvent& event)
{
    if (event.kind == YControlEvent::kLeftDown)
        return 1;
    if (event.kind == YControlEvent::kLeftUp)
    {
        // The event's position counts from the window, the click's from the control: x 120 with a
        // window origin of 100 gives 20.
        Click(YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
        return 1;
    }
    // Names YControl on purpose: a call to the knob's handler here would let the mouse and keys
    // work it as a knob again.
    return YControl::HandleEvent(event);
}

int32_t YSkinButton::GetCursor(YPoint point, void*& customCursor)
{
    (void)point;
    (void)customCursor;
    return kLinkCursor;
}

void YSkinButton::Click(YPoint point)
{
    // Queued instead of called, so the handlers do not run inside the mouse event's handling.
    onClick.ExecuteLater(&GetGlobalEventQueue(), YControlClickPayload{nullptr, this, point});
}

bool YSkinButton::PaintBackground(YDrawer& drawer)
{
    // Only the released text decides; an on caption by itself does not switch the drawing.
    if (caption.IsEmpty())
        return YSkinKnob::PaintBackground(drawer);
    const bool on = GetPaintPosition() >= 0.5;
    const bool enabled = IsEnabledInTree();
    const YSize shown = GetEffectiveSize();
    const int32_t width = shown.width;
    const int32_t height = shown.height;

    YBitmapSet& stateImages = on ? onImages : offImages;
    // A state without images still gets its text.
    if (!IsSkinSetEmpty(stateImages))
    {
        // The state's opacity itself is the alpha: the knob's bitmap alpha does not apply.
        const YSkinSetChoice choice =
            YSkinSetChoice::For(stateImages, disabledImages, enabled, textStyle.disabledAlpha);
        // The rectangle's right and bottom edges are inclusive, hence the - 1.
        choice.PaintNinePart(drawer, YRect{0, 0, width - 1, height - 1}, GetSkinSetSize(stateImages),
                             YPoint{buttonCorner, buttonCorner}, width, resize * scaleX, choice.opacity);
    }

    // Must precede the text output, which uses the font made for the current scale.
    textStyle.UpdateFont(scaleX, scaleY);
    const uint32_t stateColor = on ? onColor : textStyle.textColor;
    // With an opacity of 30, 0xFFFFFFFF becomes 0x1EFFFFFF: (256 x 30) >> 8 is 30, and the colour
    // bits stay.
    const uint32_t color = enabled ? stateColor : ScaleSkinColorAlpha(stateColor, textStyle.disabledAlpha);
    const YString& text = on && !onCaption.IsEmpty() ? onCaption : caption;
    const int32_t tx = ScaleSkinValue(textStyle.textShift.x, scaleX);
    const int32_t ty = ScaleSkinValue(textStyle.textShift.y, scaleY);
    // The shift is added to both edges of each axis, so the text box moves without changing size.
    YRect rect{tx, ty, width - 1 + tx, height - 1 + ty};
    drawer.AlignedTextOut(textStyle.font, rect, text, textStyle.layout, &color, 1);
    return false;
}

} // namespace corvale
