/*
 * Turns clicks into edits of a bound value with several states and draws the current state through
 * the knob or as rounded rectangles. HandleEvent works out the new state from the click and passes
 * it to ApplyClick as state / (frameCount - 1), so the third of four states is stored as 0.667.
 * Actualise compares the value's position with shownPosition and may start the timer; the ticks
 * then move shownPosition, which GetPaintPosition hands to the drawing. A momentary switch takes a
 * separate path that leaves the value alone.
 */
#include "gui/skin/YSkinSwitch.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kSwitchBlend = 1;
constexpr int32_t kLinkCursor = 4;
constexpr uint8_t kSwitchModifierKeys = YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;

// Masks out other modifier bits first; Ctrl together with Shift or Alt does not count.
bool IsCtrlAlone(const YControlEvent& event) noexcept
{
    return (event.modifiers & kSwitchModifierKeys) == YControlEvent::kControlKey;
}

YRect ReadSwitchItemRect(YXMLNode& item)
{
    const YPoint position = ParseSkinPair(item.GetRequiredAttribute("pos").GetString());
    const YPoint extent = ParseSkinPair(item.GetRequiredAttribute("size").GetString());
    // Right and bottom are inclusive, hence the -1: pos 10 with size 20 covers 10 to 29.
    return YRect{position.x, position.y, position.x + extent.x - 1, position.y + extent.y - 1};
}

} // namespace

YSkinSwitch::YSkinSwitch(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YSkinKnob(parent, name, boundValue, ownsBoundValue)
{
    squareFrames = false;
    animationTimer.GetEvent().Subscribe(this, [this](const YTimerPayload&) { OnAnimationTick(); });
}

void YSkinSwitch::Actualise()
{
    YSkinKnob::Actualise();
    const double target = YSkinKnob::GetPaintPosition();
    // The negated test holds for the initial -1 and for NaN, so the first known position appears
    // without a fade.
    if (!blend || momentary || frameCount < 2 || !(shownPosition >= 0.0))
    {
        animationTimer.Stop();
        shownPosition = target;
        return;
    }
    // A running timer is left alone: the tick reads the target afresh, so a value that changes
    // during a fade just redirects it.
    if (target != shownPosition && !animationTimer.IsTimerRunning())
        animationTimer.Start(kAnimationMilliseconds);
}

// Outside a fade this also records the position in shownPosition, which becomes the starting point
// of the next fade. A paint between a value change and Actualise therefore takes over the new
// position, and no fade follows.
double YSkinSwitch::GetPaintPosition()
{
    if (animationTimer.IsTimerRunning() && shownPosition >= 0.0)
        return shownPosition;
    const double position = YSkinKnob::GetPaintPosition();
    shownPosition = position;
    return position;
}

void YSkinSwitch::OnAnimationTick()
{
    // The base's position is the value's own; the override would return shownPosition while the
    // timer runs and the fade would have no target.
    const double target = YSkinKnob::GetPaintPosition();
    // Positions run from 0 to 1 over frameCount - 1 intervals. With 4 frames a tick moves 0.25 / 3
    // = 0.083, so a neighbouring state takes about four ticks, some 100 ms, and a longer jump
    // proportionally more.
    const double step = kAnimationStatesPerTick / double(std::max(1, frameCount - 1));
    // Within one step of the target the position snaps to it, which prevents swinging around the
    // target and lets the timer stop.
    if (!(shownPosition >= 0.0) || std::abs(target - shownPosition) <= step)
    {
        shownPosition = target;
        animationTimer.Stop();
    }
    else
    {
        shownPosition += target > shownPosition ? step : -step;
    }
    YSkinKnob::Invalidate();
}

YSkinSwitch::~YSkinSwitch() = default;

void YSkinSwitch::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    YSkinKnob::LoadSkin(node, imageSource);
    // Uses the images and frame count, so the base has to load first. A strip 120 high with 4
    // frames gives a default height of 30; fewer than 2 frames count as one.
    const int32_t stripHeight = GetSkinSetSize(images).height / (frameCount < 2 ? 1 : frameCount);
    frameHeight = ReadSkinInt(node, "height", stripHeight);
    size.height = frameHeight;
    if (node.HasAttribute("size"))
    {
        // Overrides the control's size only; frameHeight keeps the value read above.
        const YPoint pair = ReadSkinPair(node, "size", YPoint{});
        size = YSize{pair.x, pair.y};
    }
    rectanglesEnabled = ReadSkinInt(node, "rectenable", 0) != 0;
    if (rectanglesEnabled)
    {
        // An absent colour reads as the empty text: opaque black.
        rectangleColors[0] = ReadSkinColor(node, "rectcolor0", 0xFF000000u);
        rectangleColors[1] = ReadSkinColor(node, "rectcolor1", 0xFF000000u);
        rectangleFillAlphas[0] = ReadSkinByte(node, "rectfilled0", 255);
        rectangleFillAlphas[1] = ReadSkinByte(node, "rectfilled1", 255);
        rectangleRadius = ReadSkinInt(node, "rectround", 0);
    }
    textStyle.Load(node);
    // Falls back to the text colour, so the text style must be loaded before this line.
    pressedColor = ReadSkinColor(node, "colorpressed", textStyle.textColor);
    spacing = ReadSkinInt(node, "spacing", 0);
    blend = ReadSkinFlag(node, "blend");
    clickSwitching = ReadSkinInt(node, "clickswitch", 1) != 0;
    arrows = ReadSkinInt(node, "arrows", 0) != 0;
    verticalStates = ReadSkinInt(node, "vertical", 0) != 0;
    bitmapAlpha = ReadSkinByte(node, "bitmapalpha", 255);
    stateAlphas[0] = ReadSkinByte(node, "alpha0", 255);
    stateAlphas[1] = ReadSkinByte(node, "alpha1", 255);
    minimumClickAlpha = ReadSkinByte(node, "minclickalpha", 0);
    for (YXMLNode* child = node.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName().CompareNoCase(0, YTextRef::FromBytes("item"), 0, kWholeText) != 0)
            continue;
        const double value = child->GetRequiredAttribute("value").GetDouble();
        items.push_back(YSkinSwitchItem{value, ReadSwitchItemRect(*child)});
    }
}

bool YSkinSwitch::PaintBackground(YDrawer& drawer)
{
    if (!rectanglesEnabled)
        return YSkinKnob::PaintBackground(drawer);
    PaintRectangles(drawer);
    return false;
}

// Divides the control along one axis into one cell per state and draws the selected cell with the
// second set of colours and alphas. During a fade the selection jumps when the rounded position
// reaches the next state.
void YSkinSwitch::PaintRectangles(YDrawer& drawer)
{
    const int32_t n = frameCount;
    if (n < 1)
        return;
    const YSize effective = GetEffectiveSize();
    const int32_t w = effective.width;
    const int32_t h = effective.height;
    const double sx = scaleX;
    const double v = GetPaintPosition();
    const int32_t current = RoundSkinValue((n - 1) * v);
    const int32_t gap = ScaleSkinValue(spacing, sx);
    // Adding one gap lets every cell carry a trailing gap while the last one still ends at the
    // control's edge. Width 100, gap 4 and 3 states give a length of 104 and cells 0-29, 34-64 and
    // 69-99.
    const int32_t length = (verticalStates ? h : w) + gap;
    const int32_t radius = ScaleSkinValue(rectangleRadius, sx);
    for (int32_t i = 0; i < n; ++i)
    {
        // With one state the index is always 0, so the position itself decides between on and off.
        const bool selected = n == 1 ? v >= 0.5 : i == current;
        YRect rect{0, 0, w - 1, h - 1};
        if (n > 1)
        {
            int32_t& first = verticalStates ? rect.top : rect.left;
            int32_t& last = verticalStates ? rect.bottom : rect.right;
            // Dividing the running product, in 64 bits, spreads the rounding remainder over the
            // cells and keeps large sizes from overflowing.
            first = int32_t(int64_t(i) * length / n);
            last = int32_t(int64_t(i + 1) * length / n) - gap - 1;
        }
        const uint32_t color = rectangleColors[selected ? 1 : 0];
        const uint32_t stateAlpha = stateAlphas[selected ? 1 : 0];
        const uint32_t fillAlpha = rectangleFillAlphas[selected ? 1 : 0];
        // The +1 makes a colour alpha of 255 neutral: 128 * 256 >> 8 stays 128, while a colour
        // alpha of 0 gives 0.
        const uint32_t edgeAlpha = (stateAlpha * ((color >> 24) + 1)) >> 8;
        if (fillAlpha != 0)
        {
            const uint32_t fill = (color & 0x00FFFFFFu) | uint32_t(ScaleSkinAlpha(edgeAlpha, fillAlpha)) << 24;
            YRect filled = rect;
            drawer.FillRoundRectangle(filled, radius, fill, kSwitchBlend);
            if (fillAlpha == 255)
                continue;
        }
        drawer.RoundRectangle(rect, radius, (color & 0x00FFFFFFu) | edgeAlpha << 24, kSwitchBlend);
    }
}

// Maps the point to a bitmap pixel and compares its alpha with the minimum. Whenever there is no
// usable pixel to test, the whole control takes clicks.
bool YSkinSwitch::IsClickableAt(YPoint point)
{
    if (minimumClickAlpha == 0 || rectanglesEnabled || IsSkinSetEmpty(images))
        return true;
    const YSize effective = GetEffectiveSize();
    YBitmap* bitmap = images.SelectForSize(effective.width, false);
    if (bitmap == nullptr || bitmap->GetPixels() == nullptr || effective.width <= 0 || effective.height <= 0)
        return true;
    const int32_t bw = bitmap->GetWidth();
    const int32_t bh = bitmap->GetHeight();
    if (bw <= 0 || bh <= 0)
        return true;
    const int32_t n = frameCount;
    const int32_t fh = bh / (n < 2 ? 1 : n);
    // A strip is tested on its second frame, the "on" picture.
    const int32_t rowOffset = n >= 2 ? fh : 0;
    // Scales from shown size to bitmap size and clamps, so points outside the control still read
    // inside the bitmap. For a strip of two frames 41 high shown 20 high, y = 10 gives 40 * 10 /
    // 20 + 41 = row 61.
    const int32_t px = std::clamp(RoundSkinValue(double(bw - 1) * point.x / effective.width), 0, bw - 1);
    const int32_t py =
        std::clamp(RoundSkinValue(double(fh - 1) * point.y / effective.height) + rowOffset, 0, bh - 1);
    return (bitmap->GetPixels()[int64_t(py) * bw + px] >> 24) >= minimumClickAlpha;
}

// Undoes the display scale before comparing, so at scale 2 a point at x = 50 is tested as 25.
// Where items overlap the earlier one wins. The pointer refers into items and is valid only until
// that list changes.
const YSkinSwitchItem* YSkinSwitch::FindItemAt(YPoint point) const
{
    const YPoint skin{RoundSkinValue(point.x / scaleX), RoundSkinValue(point.y / scaleY)};
    for (const YSkinSwitchItem& item : items)
        if (skin.x >= item.rect.left && skin.x <= item.rect.right && skin.y >= item.rect.top &&
            skin.y <= item.rect.bottom)
            return &item;
    return nullptr;
}

// Reads the value, not shownPosition, so a click during a fade steps from the real state. Needs a
// bound value.
int32_t YSkinSwitch::CurrentState() const
{
    return RoundSkinValue((frameCount - 1) * GetValue()->GetNormalized());
}

// Needs a bound value; HandleEvent checks for one before any path that leads here.
void YSkinSwitch::ApplyClick(double normalized)
{
    YValueProperty* value = GetValue();
    // One click is one whole edit for the host: begin, the value, end.
    RunGesture(kGestureBegin);
    ValueEdited(value->SetNormalized(normalized));
    RunGesture(kGestureEnd);
    // Tests the value as read back after storing, not the argument. The event also runs when the
    // value was already above 0.5, for example on a step from state 2 to 3 of 4.
    if (value->GetNormalized() > 0.5)
        onSwitchedOn.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 1});
}

void YSkinSwitch::StepState(int32_t steps)
{
    const int32_t n = frameCount;
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: from state 0 of 4, a step of -1 gives 3.
    const int32_t state = ((CurrentState() + steps) % n + n) % n;
    ApplyClick(double(state) / std::max(n - 1, 1));
}

// Unlike ApplyClick, this does not run onSwitchedOn, even if the default lies above 0.5.
void YSkinSwitch::ResetByCtrlClick()
{
    // The reset is this right click's action: its release opens no "Help" menu of the base.
    SetFlag(control_flags::kRightClickTaken, true);
    RunGesture(kGestureBegin);
    ValueEdited(GetValue()->ResetToDefault());
    RunGesture(kGestureEnd);
}

int32_t YSkinSwitch::PassPressOn(YControlEvent& event)
{
    if (YControl* sibling = FindSiblingAt(event.position, true))
        return sibling->ProcessEvent(event, false);
    return YControl::HandleEvent(event);
}

// Needs no bound value, as nothing here reads or edits one. onClick runs on the press, not on the
// release.
int32_t YSkinSwitch::HandleMomentaryEvent(YControlEvent& event)
{
    const YPoint point{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    if (event.kind == YControlEvent::kLeftDown)
    {
        if (!IsClickableAt(point))
            return PassPressOn(event);
        // The base shows the press while the button is held.
        SetFlag(control_flags::kPressState, true);
        YControl::HandleEvent(event);
        Invalidate();
        onClick.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 1});
        return 1;
    }
    const int32_t handled = YControl::HandleEvent(event);
    if (event.kind == YControlEvent::kLeftUp)
    {
        Invalidate();
        return 1;
    }
    return handled;
}

// The order of the tests matters: momentary switches go first because they work without a value,
// and the code after the next test relies on one. From there on, more than one state means n - 1
// is a valid divisor.
int32_t YSkinSwitch::HandleEvent(YControlEvent& event)
{
    if (momentary)
        return HandleMomentaryEvent(event);
    YValueProperty* value = GetValue();
    if (value == nullptr || stateByCommand)
    {
        if (event.kind == YControlEvent::kLeftDown || event.kind == YControlEvent::kRightDown)
            return 1;
        return YControl::HandleEvent(event);
    }
    const YPoint point{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    const int32_t n = frameCount;
    if (n <= 1)
    {
        switch (event.kind)
        {
        case YControlEvent::kLeftDown:
            if (!IsClickableAt(point))
                return PassPressOn(event);
            // Exactly 0.5 counts as on, matching the selection in PaintRectangles, and so switches
            // to off.
            ApplyClick(value->GetNormalized() >= 0.5 ? 0.0 : 1.0);
            return 1;
        case YControlEvent::kLeftUp:
            return 1;
        case YControlEvent::kRightDown:
            if (IsCtrlAlone(event))
                ResetByCtrlClick();
            return 1;
        default:
            return YControl::HandleEvent(event);
        }
    }
    if (event.kind == YControlEvent::kLeftDown)
    {
        const YSize effective = GetEffectiveSize();
        if (!items.empty())
        {
            // Item values are state indices: value 2 with 4 states is stored as 0.667.
            const YSkinSwitchItem* item = FindItemAt(point);
            // A press outside every item hands -1 to the value, which takes its lowest state.
            ApplyClick(item != nullptr ? item->value / (n - 1) : -1.0);
        }
        else if (!clickSwitching && !arrows)
        {
            const int32_t extent = verticalStates ? effective.height : effective.width;
            const double p = std::clamp(double(verticalStates ? point.y : point.x) / (extent < 2 ? 1 : extent), 0.0, 1.0);
            // The press picks the state under it: x = 60 of 100 with 4 states gives 2.4, so state
            // 2. The far edge gives p = 1 and would yield n, hence the limit.
            const int32_t state = std::min(int32_t(n * p), n - 1);
            ApplyClick(double(state) / (n - 1));
        }
        else if (arrows)
        {
            // The left half steps back, as n - 1 steps forward wrap round to the previous state;
            // the right half steps forward. The halves are horizontal even with verticalStates.
            StepState(point.x < effective.width / 2 ? n - 1 : 1);
        }
        else
        {
            if (!IsClickableAt(point))
                return PassPressOn(event);
            StepState(1);
        }
        return 1;
    }
    if (event.kind == YControlEvent::kRightUp)
    {
        // With plain click switching the right button steps back, Ctrl or not; the reset below is
        // reached only with items, arrows or position clicks.
        if (clickSwitching && !arrows && items.empty())
        {
            StepState(n - 1);
            return 1;
        }
        if (IsCtrlAlone(event))
        {
            ResetByCtrlClick();
            return 1;
        }
    }
    return YControl::HandleEvent(event);
}

int32_t YSkinSwitch::GetCursor(YPoint point, void*& customCursor)
{
    // Cleared first, so the early returns leave no stale custom cursor with the caller.
    customCursor = nullptr;
    if (!IsClickableAt(point))
        return -1;
    if (items.empty() || FindItemAt(point) != nullptr)
        return kLinkCursor;
    return YControl::GetCursor(point, customCursor);
}

} // namespace corvale
