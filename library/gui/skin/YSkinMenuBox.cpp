/*
 * Shows the current choice of a value as text over a skinned box and turns mouse, wheel and key
 * input into steps of that value. LoadSkin supplies the look, the size and the click zones;
 * PaintBackground draws fill, image, text and arrows from them. HandleEvent sorts the input and
 * passes it to SwitchChoice, which wraps around, to StepChoice, or to the inherited input and
 * reset. Every edit made here runs between a begin and an end gesture. GetZoneAt serves both
 * clicks and the cursor, so the two agree on where the arrow zones lie.
 */
#include "gui/skin/YSkinMenuBox.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSetChoice.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YInt64Property.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/properties/YListProperty.h"

#include <algorithm>
#include <cstdlib>

namespace corvale
{

namespace
{

constexpr int32_t kMenuBoxBlend = 1;
constexpr int32_t kMenuLinkCursor = 4;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyUpArrow = 38;
constexpr int32_t kKeyDownArrow = 40;
constexpr int32_t kWheelNotch = 120;
constexpr uint8_t kMenuModifierKeys = YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;

// The value types whose definitions mark them as integers (whole numbers and lists): Enter edits
// them through the value control.
bool IsIntegerValue(YValueProperty* value)
{
    // A null value fails every cast and answers false.
    return dynamic_cast<YIndexProperty*>(value) != nullptr || dynamic_cast<YRangedProperty<int32_t>*>(value) != nullptr ||
           dynamic_cast<YRangedProperty<int64_t>*>(value) != nullptr ||
           dynamic_cast<YRangedProperty<int16_t>*>(value) != nullptr ||
           dynamic_cast<YRangedProperty<uint8_t>*>(value) != nullptr;
}

// Fill and outline are independent: each is skipped when its scaled alpha is 0, so a skin can use
// either alone.
void PaintMenuArrow(YDrawer& drawer, YPoint tip, YPoint first, YPoint second, uint32_t fillColor, uint32_t lineColor,
                    uint8_t opacity)
{
    const uint8_t fillAlpha = ScaleSkinAlpha(fillColor >> 24, opacity);
    if (fillAlpha != 0)
        drawer.FillTriangle(tip, first, second, (fillColor & 0x00FFFFFFu) | uint32_t(fillAlpha) << 24, kMenuBoxBlend);
    const uint8_t lineAlpha = ScaleSkinAlpha(lineColor >> 24, opacity);
    if (lineAlpha != 0)
    {
        const YPen pen{(lineColor & 0x00FFFFFFu) | uint32_t(lineAlpha) << 24, 1, kMenuBoxBlend};
        drawer.Line(tip, first, pen);
        drawer.Line(first, second, pen);
        drawer.Line(second, tip, pen);
    }
}

} // namespace

YSkinMenuBox::YSkinMenuBox(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YValueControl(parent, name, boundValue, ownsBoundValue)
{
}

YSkinMenuBox::~YSkinMenuBox() = default;

void YSkinMenuBox::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    textStyle.Load(node);
    const YImageAdjustment adjustment = ReadSkinImageAdjustment(node);
    ReadSkinImage(images, node, "image", imageSource, adjustment);
    ReadSkinImage(disabledImages, node, "imagedisabled", imageSource, adjustment);
    if (IsSkinSetEmpty(images))
    {
        // Without an image the element has to carry "size"; with one, the image's size is used and
        // the attribute is not read.
        const YPoint pair = ParseSkinPair(node.GetRequiredAttribute("size").GetString());
        size = YSize{pair.x, pair.y};
    }
    else
    {
        size = GetSkinSetSize(images);
    }
    backgroundColor = ReadSkinColor(node, "colorbg", backgroundColor);
    corner = ReadSkinPair(node, "corner", corner);
    contentCorner = ReadSkinPair(node, "contentcorner", contentCorner);
    // These set the clickable zones and are separate from the drawn arrows below, so zones work
    // even when no arrows are shown.
    arrowZoneWidth = ReadSkinInt(node, "arrowwidth", 0);
    arrowZoneHeight = ReadSkinInt(node, "arrowheight", 0);
    disabledAlpha = ReadSkinDisabledAlpha(node);
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);
    showArrows = ReadSkinFlag(node, "showarrows");
    clickSwitching = ReadSkinFlag(node, "clickswitch");
    hideCategory = ReadSkinFlag(node, "hidecategory");
    if (showArrows)
    {
        arrowColor = ReadSkinColor(node, "arrowcolor", 0);
        arrowFillColor = ReadSkinColor(node, "arrowfillcolor", 0);
        arrowX = ReadSkinInt(node, "arrowx", 0);
        arrowWidth = ReadSkinInt(node, "arroww", 0);
        arrowHeight = ReadSkinInt(node, "arrowh", 0);
    }
    resize = ReadSkinDouble(node, "resize", 1.0);
}

bool YSkinMenuBox::PaintBackground(YDrawer& drawer)
{
    const YSize effective = GetEffectiveSize();
    const int32_t w = effective.width;
    const int32_t h = effective.height;
    if (w <= 0 || h <= 0 || !IsShown())
        return false;
    const bool enabled = IsEnabledInTree();
    const uint8_t opacity = enabled ? 255 : disabledAlpha;
    const double sx = displayScaleX;
    const double sy = displayScaleY;
    if ((backgroundColor >> 24) != 0)
        drawer.FillRectangle(YRect{0, 0, w - 1, h - 1}, ScaleSkinColorAlpha(backgroundColor, opacity), kMenuBoxBlend);

    if (!IsSkinSetEmpty(images))
    {
        const YSize skinSize = GetSkinSetSize(images);
        const YSkinSetChoice choice = YSkinSetChoice::For(images, disabledImages, enabled, disabledAlpha);
        choice.PaintNinePart(drawer, YRect{0, 0, w - 1, h - 1}, skinSize, corner, w, resize * sx,
                             ScaleSkinAlpha(bitmapAlpha, choice.opacity));
    }

    YValueProperty* value = GetValue();
    YString text = value != nullptr ? value->GetText() : YString();
    // Leaves before the arrows too, so a box without a value or text shows only its background and
    // image.
    if (text.IsEmpty())
        return false;
    if (hideCategory)
    {
        const int32_t separator = text.FindNoCase(YString::Literal(" # "));
        // Keeps what follows the three-character separator: in "Synth # Pad" it is found at 5, and
        // the 11 - 5 - 3 = 3 characters from index 8 give "Pad".
        if (separator >= 0)
            text = text.Mid(separator + 3, text.GetLength() - separator - 3);
    }
    text = textStyle.PrepareText(text);
    textStyle.UpdateFont(sx, sy);
    const int32_t inset = RoundSkinValue(contentCorner.x * sx * resize);
    const int32_t fx = ScaleSkinValue(textStyle.textShift.x, sx);
    const int32_t fy = ScaleSkinValue(textStyle.textShift.y, sy);
    // The inset narrows the text area on both sides while the shift moves it: w = 100, inset 6 and
    // fx 2 give 8 to 95.
    YRect textRect{inset + fx, fy, w - 1 + fx - inset, h - 1 + fy};
    const uint32_t color = enabled ? textStyle.textColor : ScaleSkinColorAlpha(textStyle.textColor, disabledAlpha);
    drawer.AlignedTextOut(textStyle.font, textRect, text, textStyle.layout, &color, kMenuBoxBlend);

    if (showArrows)
        PaintArrows(drawer, w, h, opacity);
    return false;
}

void YSkinMenuBox::PaintArrows(YDrawer& drawer, int32_t w, int32_t h, uint8_t opacity)
{
    const int32_t cy = (h - 1) / 2;
    const int32_t ax = ScaleSkinValue(arrowX, displayScaleX);
    const int32_t aw = ScaleSkinValue(arrowWidth, displayScaleX);
    const int32_t ah = ScaleSkinValue(arrowHeight, displayScaleY);
    PaintMenuArrow(drawer, YPoint{ax, cy}, YPoint{ax + aw, cy - ah}, YPoint{ax + aw, cy + ah}, arrowFillColor,
                   arrowColor, opacity);
    // Mirrors the left arrow. With w = 100, ax = 4 and aw = 6 the left tip is at 4 with its base
    // at 10, and the right tip at 95 with its base at 89.
    const int32_t right = w - 1 - ax;
    PaintMenuArrow(drawer, YPoint{right, cy}, YPoint{right - aw, cy - ah}, YPoint{right - aw, cy + ah}, arrowFillColor,
                   arrowColor, opacity);
}

YSkinMenuBox::Zone YSkinMenuBox::GetZoneAt(YPoint point) const
{
    const YSize effective = GetEffectiveSize();
    int32_t distance = point.x;
    int32_t zone = ScaleSkinValue(arrowZoneWidth, displayScaleX);
    int32_t extent = effective.width;
    // A zone height switches the test to the vertical direction and overrides the zone width.
    // Distance is then measured from the bottom: with a height of 40 and a zone of 10, y = 35 is
    // previous and y = 5 is next.
    if (arrowZoneHeight > 0)
    {
        distance = effective.height - point.y;
        zone = ScaleSkinValue(arrowZoneHeight, displayScaleY);
        extent = effective.height;
    }
    // Without a zone the whole box counts as the middle.
    if (zone <= 0)
        return Zone::kMiddle;
    if (distance < zone)
        return Zone::kPrevious;
    if (distance > extent - zone)
        return Zone::kNext;
    return Zone::kMiddle;
}

// Moves by the given direction and wraps at both ends. The value must not be null, which
// HandleEvent checks before calling.
void YSkinMenuBox::SwitchChoice(int32_t direction)
{
    YValueProperty* value = GetValue();
    const int32_t n = value->GetStepCount();
    int32_t index = 0;
    if (n >= 2)
        index = ((RoundSkinValue((n - 1) * value->GetNormalized()) + direction) % n + n) % n;
    RunGesture(kGestureBegin);
    ValueEdited(value->SetStep(index));
    RunGesture(kGestureEnd);
}

// With always set, ValueEdited is called even when the step changed nothing, as for clicks on the
// arrow zones; the arrow keys report real changes only. Needs a bound value, as SwitchChoice does.
void YSkinMenuBox::StepChoice(int32_t steps, bool always)
{
    RunGesture(kGestureBegin);
    const bool changed = GetValue()->Step(steps, 0);
    if (changed || always)
        ValueEdited(changed);
    RunGesture(kGestureEnd);
}

int32_t YSkinMenuBox::HandleEvent(YControlEvent& event)
{
    YValueProperty* value = GetValue();
    // Everything below, helpers included, relies on a value being present.
    if (value == nullptr)
        return YControl::HandleEvent(event);
    const bool modifierHeld = (event.modifiers & kMenuModifierKeys) != 0;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
    {
        if (modifierHeld)
            return YControl::HandleEvent(event);
        // In this mode a click anywhere moves on to the next choice, and the zones are not
        // consulted.
        if (clickSwitching)
        {
            SwitchChoice(1);
            return 1;
        }
        // Zones are measured from the control's own corner, so the window origin is taken off
        // first.
        const Zone zone = GetZoneAt(YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
        if (zone == Zone::kMiddle)
            return HandleInput(event) ? 1 : 0;
        StepChoice(zone == Zone::kPrevious ? -1 : 1, true);
        return 1;
    }
    case YControlEvent::kRightDown:
        // A right click goes back one choice in click-switching mode and otherwise resets the
        // value. Unlike the left click, it does not look at modifier keys.
        if (clickSwitching)
            SwitchChoice(-1);
        else
            ResetToDefault(event);
        return 1;
    case YControlEvent::kRightUp:
        return 1;
    case YControlEvent::kWheel:
    {
        if (modifierHeld)
            return YControl::HandleEvent(event);
        // Whole notches are counted, so 300 gives 2, while a smaller movement still counts as one:
        // 60 gives 1 and -30 gives -1. Zero stays zero.
        const int32_t notches = std::abs(event.wheel) >= kWheelNotch ? event.wheel / kWheelNotch
                                                                     : (event.wheel > 0) - (event.wheel < 0);
        RunGesture(kGestureBegin);
        if (value->FineStep(notches))
            ValueEdited(true);
        RunGesture(kGestureEnd);
        return 1;
    }
    case YControlEvent::kKeyDown:
        if (event.key == kKeyUpArrow || event.key == kKeyDownArrow)
        {
            StepChoice(event.key == kKeyUpArrow ? 1 : -1, false);
            return 1;
        }
        // Enter goes to the inherited input only for whole-number and list values, and only while
        // GetMaxValue returns null.
        if (event.key == kKeyReturn && GetMaxValue() == nullptr && IsIntegerValue(value))
            return HandleInput(event) ? 1 : 0;
        return YControl::HandleEvent(event);
    case YControlEvent::kKeyUp:
        // Repeats the key-down conditions, so the release of a key handled there is claimed here
        // and not passed on to the base class.
        if (event.key == kKeyUpArrow || event.key == kKeyDownArrow ||
            (event.key == kKeyReturn && GetMaxValue() == nullptr && IsIntegerValue(value)))
            return 1;
        return YControl::HandleEvent(event);
    default:
        return YControl::HandleEvent(event);
    }
}

int32_t YSkinMenuBox::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    return GetZoneAt(point) == Zone::kMiddle ? 0 : kMenuLinkCursor;
}

} // namespace corvale
