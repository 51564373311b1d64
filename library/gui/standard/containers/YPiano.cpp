/*
 * Paints a piano keyboard and turns mouse input into marked keys, scrolling and zoom. Paint
 * computes two rectangles per key and stores them; HitTest searches those same rectangles, so
 * clicks and hover follow the last painted layout. Scroll positions are kept in unzoomed pixels
 * and multiplied by the zoom when drawn. With a zoomer, its position is the leading one and is
 * copied into the scroll value; otherwise SetScroll limits and stores the value itself. Marking
 * works on a single selected key until a key array is set, which then replaces it.
 */
#include "gui/standard/containers/YPiano.h"

#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/containers/YZoomer.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace corvale
{

namespace piano_detail
{

// Per semitone, in units of a 112-unit octave: the right edge of its area in the black-key row,
// the right edge of the white key below (a black key shares the one of the white key on its
// left), and whether it is a black key.
struct PianoSemitone
{
    int32_t upperEdge;
    // Black keys need this value too: the next white key starts its lower part one pixel after the
    // previous entry's edge. Semitone 2 reads 15 from semitone 1, the right edge of white key 0.
    int32_t lowerEdge;
    bool black;
};

// Semitone 1 covers units 9 to 19 of the upper row, between the narrowed tops of semitones 0 and
// 2. At 4 and 11 both edges are equal, because no black key follows. Edges must rise from left to
// right, as each key starts where the previous one ends.
constexpr PianoSemitone kPianoSemitones[12] = {
    {9, 15, false},  {19, 15, true},  {27, 31, false}, {37, 31, true},  {46, 46, false}, {55, 62, false},
    {65, 62, true},  {73, 78, false}, {83, 78, true},  {91, 94, false}, {101, 94, true}, {110, 110, false},
};

constexpr int32_t kPianoBaseHeight = 56;
constexpr int32_t kPianoLabelHeight = 14;
constexpr int32_t kBorderStep = 55;
constexpr int32_t kWheelScrollStep = 20;
constexpr int32_t kControlTypePiano = 1;
constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kIconLeftTriangle = 9;
constexpr uint8_t kLabelLeft = 8;
constexpr uint8_t kLabelCentred = 9;

uint32_t Channel(uint32_t color, int32_t shift) noexcept { return (color >> shift) & 0xFFu; }

uint32_t LargestChannel(uint32_t color) noexcept
{
    return std::max({Channel(color, 16), Channel(color, 8), Channel(color, 0)});
}

// Every colour channel scaled so that the largest becomes target (all 0 from a black colour, or
// raised to the floor given for black); alpha stays.
uint32_t ScaleLargestChannel(uint32_t color, uint32_t target, uint32_t blackValue) noexcept
{
    // A black colour has no proportions to keep and would divide by zero, so it takes blackValue
    // in all three channels.
    const uint32_t m = LargestChannel(color);
    uint32_t rgb = 0;
    for (const int32_t shift : {16, 8, 0})
    {
        const uint32_t value = m == 0 ? blackValue : Channel(color, shift) * target / m;
        rgb |= std::min(value, 255u) << shift;
    }
    return (color & 0xFF000000u) | rgb;
}

// The largest channel raised by 20 (at most to 255), the others in proportion.
uint32_t Lighter(uint32_t color) noexcept
{
    // Capping at 235 before adding keeps the target within 255. Channels 100, 50, 0 become 120,
    // 60, 0; black becomes 20, 20, 20.
    return ScaleLargestChannel(color, std::min(LargestChannel(color), 235u) + 20, 20);
}

// The largest channel lowered by 40 (at least to 0), the others in proportion.
uint32_t Darker(uint32_t color) noexcept
{
    // The test keeps the unsigned subtraction from wrapping below zero. A largest channel of 180
    // becomes 140; one of 40 or less gives black.
    const uint32_t m = LargestChannel(color);
    return ScaleLargestChannel(color, m > 40 ? m - 40 : 0, 0);
}

// The alpha must not exceed 255, or its upper bits are lost in the shift.
uint32_t WithAlpha(uint32_t color, uint32_t alpha) noexcept { return (color & 0xFFFFFFu) | (alpha << 24); }

// A black key's face: red, green and blue times 0.6, truncated.
uint32_t Shaded(uint32_t color) noexcept
{
    uint32_t rgb = 0;
    for (const int32_t shift : {16, 8, 0})
        rgb |= uint32_t(double(Channel(color, shift)) * 0.6) << shift;
    return (color & 0xFF000000u) | rgb;
}

// All four edges belong to the rectangle, so {0, 0, -1, -1} contains no point. Paint relies on
// this for the lower part of black keys.
bool Contains(const YRect& rect, YPoint point) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

} // namespace piano_detail

using namespace piano_detail;

YPiano::YPiano(YControl* parent, const YString& pianoName, int32_t type) : YControl(parent, pianoName)
{
    SetFlag(control_flags::kTabStop, true);
    controlType = kControlTypePiano;
    pianoFlags = kOctaveLabels;
    if (type == kFitToWidth)
        pianoFlags |= kFitMode;
    if (type == kZoomer || type == kZoomerWithButtons)
    {
        pianoFlags |= kHasZoomer;
        zoomer = new YZoomer(this, YString(kLiteral, "Zoomer"), 1, 0.0, 1.0,
                             type == kZoomerWithButtons ? YZoomer::kZoomInButton | YZoomer::kZoomOutButton : 0u,
                             1e-8);
        zoomer->zoomFlags |= YZoomer::kCustomZoom;
        // Moving the zoomer just repaints; GetScrollInUse fetches the new position during
        // painting.
        zoomer->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { Invalidate(); });
        zoomer->onZoomIn.Subscribe(this, [this](const YZoomerPayload& payload) { OnZoomerZoom(payload, true); });
        zoomer->onZoomOut.Subscribe(this, [this](const YZoomerPayload& payload) { OnZoomerZoom(payload, false); });
        (new YSideLayout(this, 3))->Add(zoomer);
    }
    else if (type == kBorderButtons)
    {
        const auto makeButton = [this](int32_t icon, int32_t step, int32_t side)
        {
            auto* button = new YRepeaterButton(this, YString(), YSharedCaption(icon, uint8_t(0)));
            button->SetFlag(control_flags::kUseParentHelp, true);
            // Both buttons share one handler and differ by this signed step, negative for the left
            // one. It is scaled once, at construction.
            button->AttachValue(kScrollStepKey, step);
            button->onClick.Subscribe(this, &YPiano::OnBorderButton);
            (new YSideLayout(this, side))->Add(button);
            return button;
        };
        leftButton = makeButton(kIconLeftTriangle, -Scale(kBorderStep), 0);
        rightButton = makeButton(kIconRightTriangle, Scale(kBorderStep), 1);
    }
}

YPiano::~YPiano()
{
    // Only arrays handed over as owned are freed, and with delete[], so they must come from new[].
    UnsubscribeAll();
    if ((pianoFlags & kOwnsMarkedKeys) != 0)
        delete[] markedKeys;
    if ((pianoFlags & kOwnsHighlightedKeys) != 0)
        delete[] highlightedKeys;
}

int32_t YPiano::Scale(int32_t value) const
{
    // The window's own look, not its variant for the display and zoom.
    YLook* look = GetWindowLook();
    return look != nullptr ? look->ScaleValue(value) : value;
}

// The octave is scaled before multiplying by the keys, as in ComputeOwnSize, and the product is
// 64-bit. With 128 keys and no scaling: 112 * 128 / 12 = 1194 pixels.
int32_t YPiano::GetKeyboardWidth() const { return int32_t(int64_t(Scale(kOctaveUnits)) * keyCount / 12); }

void YPiano::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // With a zoomer the piano asks for almost no width, since the view can scroll; otherwise it
    // asks for the whole keyboard at the current zoom.
    width = zoomer != nullptr ? 1 : int32_t(int64_t(keyCount) * Scale(kOctaveUnits * zoom.Get()) / 12);
    height = Scale(kPianoBaseHeight + keyboardHeight);
}

void YPiano::UpdatePlacement()
{
    YControl::UpdatePlacement();
    // The client width may have changed, so the visible length is computed again at the same
    // position. This comes before scrolling to the key, which reads the zoomer's position.
    if (zoomer != nullptr)
        SetZoomerView(zoomer->GetPosition());
    if ((pianoFlags & kScrollToMarkedKey) != 0 && markedKeys == nullptr)
        ScrollToKey(selectedKey.Get());
}

void YPiano::SetZoomerView(double position)
{
    // The view is in unzoomed pixels: a client 600 pixels wide at zoom 2 shows a length of 300.
    // Callers must check that the zoomer exists.
    zoomer->SetView(0.0, double(GetKeyboardWidth()), position, double(GetVisibleWidth() / zoom.Get()), false);
}

int32_t YPiano::GetScrollInUse()
{
    if (IsFitting())
        return 0;
    // Copying the position keeps the scroll value in step with the zoomer, which is why this
    // getter is not const.
    if (zoomer != nullptr)
        scroll.Set(int32_t(std::lround(zoomer->GetPosition())));
    return scroll.Get();
}

void YPiano::SetScroll(int32_t position)
{
    if (!IsFitting())
    {
        if (zoomer != nullptr)
            SetZoomerView(double(position));
        else
        {
            const int64_t total = GetKeyboardWidth();
            const int64_t visible = GetVisibleWidth();
            // Stops at the right end first, then at 0, so a keyboard narrower than the control
            // stays at 0. With a total of 1194 and 500 visible, position 800 becomes 694.
            scroll.Set(int32_t(std::max<int64_t>(total - position < visible ? total - visible : position, 0)));
        }
    }
    Invalidate();
}

void YPiano::ScrollToKey(int32_t key)
{
    const int32_t visible = GetVisibleWidth();
    // Without a client width there is no view to scroll.
    if (IsFitting() || visible <= 0)
        return;
    const int32_t z = zoom.Get();
    // A key beyond the keyboard scrolls to its end.
    const int32_t k = std::clamp(key, 0, std::max(keyCount, 1));
    const auto x = int32_t(double(k) / 12.0 * double(Scale(kOctaveUnits * z)));
    const int32_t first = GetScrollInUse() * z;
    // Both x and first are in zoomed pixels; the new position is divided back. Key 60 at zoom 1,
    // unscaled, lies at 560: with 400 visible from 0 it is out of view, so the scroll becomes 360,
    // which centres it. A key already in view causes no scrolling.
    if (x < first || x >= first + visible)
        SetScroll((x - visible / 2) / z);
}

void YPiano::OnZoomIn()
{
    // Does not request a repaint itself; the wheel branch of HandleEvent does so after zooming.
    // The zoomer keeps its position while its visible length changes.
    zoom.Set(std::min(zoom.Get() + 1, kMaximumZoom));
    if (!IsFitting() && zoomer != nullptr)
        SetZoomerView(zoomer->GetPosition());
}

void YPiano::OnZoomOut()
{
    zoom.Set(std::max(zoom.Get() - 1, 1));
    if (!IsFitting() && zoomer != nullptr)
        SetZoomerView(zoomer->GetPosition());
}

void YPiano::OnZoomerZoom(const YZoomerPayload&, bool in)
{
    if (in)
        OnZoomIn();
    else
        OnZoomOut();
}

void YPiano::OnBorderButton(const YButtonValuePayload& payload)
{
    if (payload.button == nullptr)
        return;
    const int64_t step = payload.button->GetAttached().GetValue(kScrollStepKey);
    // The sum is made in 64 bits and limited to the int32_t range, so an extreme scroll value
    // cannot overflow before SetScroll limits it.
    SetScroll(int32_t(std::clamp<int64_t>(int64_t(scroll.Get()) + step, INT32_MIN, INT32_MAX)));
}

void YPiano::SetMarkedKeys(uint8_t* keys, bool owned)
{
    // Passing the current array again must not free it; such a call changes just the ownership.
    if ((pianoFlags & kOwnsMarkedKeys) != 0 && keys != markedKeys)
        delete[] markedKeys;
    // The array needs a byte for each of the keyCount keys, as Paint reads them all and a left
    // press writes to it. One that is not owned must stay valid while set. Null returns to the
    // single selected key.
    markedKeys = keys;
    pianoFlags = uint8_t(owned && keys != nullptr ? pianoFlags | kOwnsMarkedKeys : pianoFlags & ~kOwnsMarkedKeys);
    Invalidate();
}

void YPiano::SetHighlightedKeys(uint8_t* keys, bool owned)
{
    if ((pianoFlags & kOwnsHighlightedKeys) != 0 && keys != highlightedKeys)
        delete[] highlightedKeys;
    // Follows the same size and ownership rules as the marked keys, but is only read, by Paint.
    highlightedKeys = keys;
    pianoFlags = uint8_t(owned && keys != nullptr ? pianoFlags | kOwnsHighlightedKeys
                                                  : pianoFlags & ~kOwnsHighlightedKeys);
    Invalidate();
}

void YPiano::SetSelectedKeys(const YBoundValue<int32_t>& value, bool scrollToKey)
{
    // An unchanged value also skips the scrolling, so setting the same key again does not bring it
    // back into view.
    if (!selectedKey.Assign(value))
        return;
    Invalidate();
    if (scrollToKey)
        ScrollToKey(value.Get());
}

int32_t YPiano::HitTest(YPoint point) const noexcept
{
    // The index in the rectangles is the key number. After a change of scroll, zoom or size,
    // results follow the old layout until the next paint.
    for (size_t k = 0; k < upperRects.size(); ++k)
        if (Contains(upperRects[k], point) || Contains(lowerRects[k], point))
            return int32_t(k);
    return -1;
}

void YPiano::Paint(YDrawer& drawer)
{
    const YRect client = clientRect;
    const int32_t bottom = client.bottom;
    const int32_t keysTop = keyboardHeight > 0 ? bottom - Scale(keyboardHeight) : client.top;
    const bool labels = (pianoFlags & kOctaveLabels) != 0;
    const int32_t whiteBottom = labels ? bottom - kPianoLabelHeight : bottom;
    // The upper row takes two thirds of the height: from 0 to a white bottom of 42, it ends at 28.
    const int32_t blackBottom = keysTop + 2 * (whiteBottom - keysTop) / 3;

    uint32_t base = 0xFFFFFFFFu;
    drawer.GetColor(base, 1);
    const uint32_t baseAlpha = base >> 24;
    const uint32_t white = WithAlpha(0xF0F0F0u, baseAlpha);
    const uint32_t grey = WithAlpha(0xB4B4B4u, baseAlpha);
    const uint32_t black = WithAlpha(0x141414u, baseAlpha);
    const auto resolve = [&drawer](const KeyColor& key)
    {
        uint32_t color = key.color;
        if ((color >> 24) == 0)
            drawer.GetColor(color, key.index);
        return color;
    };
    const uint32_t selected = resolve(selectedColor);
    const uint32_t highlighted = resolve(highlightColor);
    const uint32_t selectedHighlighted = resolve(selectedHighlightColor);
    // Combines the colour's alpha with the base alpha. Adding 1 makes an opaque colour keep the
    // base alpha exactly: 256 * 128 >> 8 = 128.
    const auto gradientColor = [baseAlpha](uint32_t color)
    { return WithAlpha(color, (((color >> 24) + 1) * baseAlpha) >> 8); };

    YDrawerClipGuard clip(drawer, client, true);
    // Leaving here keeps the rectangles of the previous paint, since they are reset further down.
    if (clip.IsEmpty())
        return;

    const int32_t visible = GetVisibleWidth();
    const bool fitting = IsFitting();
    const int32_t z = zoom.Get();
    const int32_t p = GetScrollInUse();
    const int32_t octaveWidth = Scale(kOctaveUnits * z);
    // At least 1, because the fitting branch below divides by it.
    const int32_t fitUnits = std::max(int32_t(int64_t(keyCount) * kOctaveUnits / 12), 1);
    // Maps an octave and a unit to a pixel column. When fitting, the units spread over the client
    // width: 1194 units in 597 pixels put octave 1 at 56. Otherwise scroll and zoom apply: at
    // scroll 100 and zoom 2, unscaled, octave 1 lies at -200 + 224 = 24 from the left.
    const auto at = [&](int32_t octave, int32_t unit) -> int32_t
    {
        if (fitting)
            return client.left +
                   int32_t(std::lround(double(octave * kOctaveUnits + unit) * double(visible) / double(fitUnits)));
        return client.left - p * z + octave * octaveWidth + Scale(unit) * z;
    };

    YFont* font = labels ? drawer.GetFont(-1) : nullptr;
    const int32_t count = std::max(keyCount, 0);
    upperRects.assign(size_t(count), YRect{0, 0, -1, -1});
    lowerRects.assign(size_t(count), YRect{0, 0, -1, -1});
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t octave = k / 12;
        const int32_t s = k % 12;
        const PianoSemitone& key = kPianoSemitones[s];
        YRect& upper = upperRects[size_t(k)];
        upper.left = s == 0 ? at(octave, 0) : at(octave, kPianoSemitones[s - 1].upperEdge) + 1;
        // Neighbours in the upper row touch, except after semitones 4 and 11, where two white keys
        // meet and one column stays free, as between the lower parts.
        upper.right = at(octave, key.upperEdge) - (s == 4 || s == 11 ? 1 : 0);
        upper.top = keysTop;
        upper.bottom = blackBottom;
        YRect& lower = lowerRects[size_t(k)];
        if (!key.black)
        {
            lower.left = s == 0 ? at(octave, 0) : at(octave, kPianoSemitones[s - 1].lowerEdge) + 1;
            lower.right = at(octave, key.lowerEdge) - 1;
            lower.top = blackBottom + 1;
            lower.bottom = whiteBottom;
        }

        // Once an array is set, selectedKey no longer affects the painting.
        const bool isMarked = markedKeys != nullptr ? markedKeys[k] != 0 : k == selectedKey.Get();
        const bool isHighlighted = highlightedKeys != nullptr && highlightedKeys[k] != 0;
        uint32_t face = 0;
        if (isMarked)
            face = isHighlighted ? selectedHighlighted : selected;
        else if (isHighlighted)
            face = highlighted;
        if (key.black)
            face = isMarked || isHighlighted ? Shaded(face) : black;
        else if (!isMarked && !isHighlighted)
            face = s == 0 && keyCount >= 13 ? grey : white;
        // Applied last, so the hover brightens marked and highlighted keys as well. The cap keeps
        // the alpha within 255.
        if (k == hoverKey)
            face = WithAlpha(Lighter(face), std::min(face >> 24, 235u) + 20);

        // The upper part ends in the plain face colour with which the lower part of a white key
        // begins, so the two join without a step.
        drawer.FillRectangleGradient(upper, gradientColor(Lighter(face)), gradientColor(face), 2, 1);
        if (!key.black)
            drawer.FillRectangleGradient(lower, gradientColor(face), gradientColor(Darker(face)), 2, 1);

        // An octave's strip is drawn after its last key. The last key of the keyboard also
        // triggers it, so an incomplete octave gets a shorter strip: with 128 keys, octave 10 ends
        // at semitone 7.
        if (labels && (s == 11 || k == count - 1))
        {
            const YRect strip{at(octave, 0), bottom - Scale(kPianoLabelHeight) + 1, at(octave, key.lowerEdge) - 1,
                              bottom};
            drawer.FillRectangle(strip, black, 1);
            if (font != nullptr)
            {
                const bool named = !octaveNames.empty();
                YString label;
                if (named)
                    label = size_t(octave) < octaveNames.size() ? octaveNames[size_t(octave)] : YString();
                else
                {
                    label = YString(kLiteral, "C");
                    // With the default offset of -1, octave 0 reads "C-1" and octave 5 "C4".
                    label.Append(YString::FromInteger(int64_t(octave) + octaveNumberOffset));
                }
                YRect textRect = strip;
                const uint32_t textColor = WithAlpha(0xFFFFFFu, 255);
                drawer.AlignedTextOut(*font, textRect, label, named ? kLabelCentred : kLabelLeft, &textColor, 1);
            }
        }
    }
}

int32_t YPiano::HandleEvent(YControlEvent& event)
{
    // HitTest expects a point relative to the control.
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    {
        const int32_t key = HitTest(local);
        bool changed = false;
        if (key >= 0)
        {
            if (markedKeys != nullptr)
            {
                // With an array each press toggles the key, so it always counts as a change; in
                // single mode pressing the selected key again does not.
                markedKeys[key] = markedKeys[key] != 0 ? 0 : 1;
                changed = true;
            }
            else
            {
                changed = selectedKey.Get() != key;
                selectedKey.Set(key);
            }
        }
        if (changed)
        {
            onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
            Invalidate();
        }
        keyClickedEvent.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
        return 1;
    }
    case YControlEvent::kMouseMove:
    {
        const int32_t key = HitTest(local);
        // Repaints when the pointer enters another key, not on every move.
        if (key != hoverKey)
        {
            hoverKey = key;
            Invalidate();
        }
        return YControl::HandleEvent(event);
    }
    case YControlEvent::kMouseLeave:
        if (hoverKey != -1)
        {
            hoverKey = -1;
            Invalidate();
        }
        return YControl::HandleEvent(event);
    case YControlEvent::kWheel:
    {
        const uint8_t keys = GetKeyState();
        // With Alt held the wheel goes to the base class. Ctrl without a zoomer scrolls like the
        // plain wheel.
        if ((keys & YControlEvent::kAltKey) != 0)
            break;
        if ((keys & YControlEvent::kControlKey) != 0 && zoomer != nullptr)
        {
            if (event.wheel > 0)
                zoomer->ZoomIn(true, false);
            else
                zoomer->ZoomOut(true, false);
            Invalidate();
            return 1;
        }
        const int64_t delta = event.wheel;
        // Whole notches count once per 120, and any smaller movement counts as one step: 240 gives
        // 2, 60 gives 1, -30 gives -1 and 0 gives 0.
        const int64_t steps = delta >= 120 || delta <= -120 ? delta / 120 : (delta > 0) - (delta < 0);
        SetScroll(int32_t(std::clamp<int64_t>(GetScrollInUse() + kWheelScrollStep * steps, INT32_MIN, INT32_MAX)));
        return 1;
    }
    default:
        break;
    }
    return YControl::HandleEvent(event);
}

void YPiano::BuildHelp(YXMLNode& help)
{
    // The base class fills the help element first; the piano's description and items follow and
    // are the same for every construction type.
    YControl::BuildHelp(help);
    SetHelpDescription(help, "Piano", "Piano provides an easy way to mark a set of keys for some purpose.");
    AddHelpItem(help, YString(kLiteral, "<control>Left mouse button</control> marks or unmarks a particular key."));
    AddHelpItem(help, YString(kLiteral, "<control>Mouse-wheel</control> or <control>border buttons</control> scroll "
                                        "the piano if the display does not fit in the available space."));
}

} // namespace corvale
