/*
 * Holds the shared part of every drawer: answering style questions, adapting overloads to the
 * back-end's operations, drawing shadowed text and guarding the clip rectangle. A paint context
 * answers from its style, while another drawer passes the question along its delegate chain until
 * a context or the end is reached. The clip guard saves the clip when it is built and puts it back
 * when it goes out of scope, so guards must end in reverse order of their creation.
 */
#include "gui/drawing/YDrawer.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/fonts/YFont.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YColorSource::~YColorSource() = default;
YStyle::~YStyle() = default;

bool YStyle::IsInCaption(YControl* window, YPoint point)
{
    // Just the row is tested, over the whole width: a frame height of 24 accepts y from 0 to 23.
    YSize frame;
    GetFrameExtent(frame, window);
    return point.y >= 0 && point.y < frame.height;
}
YDrawer::~YDrawer() = default;

int32_t RoundHalfEven(double value) noexcept
{
    // nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

YAlphaMask* YDrawer::GetStdIcon(int32_t index)
{
    // A context without a style answers null and does not fall back to its delegate; the questions
    // below follow the same rule.
    if (paintContext)
        return style != nullptr ? style->GetStdIcon(index, control, state) : nullptr;
    return delegate != nullptr ? delegate->GetStdIcon(index) : nullptr;
}

YBitmap* YDrawer::GetStdBitmap(int32_t index)
{
    if (paintContext)
        return style != nullptr ? style->GetStdBitmap(index, control, state) : nullptr;
    return delegate != nullptr ? delegate->GetStdBitmap(index) : nullptr;
}

YFont* YDrawer::GetFont(int32_t index)
{
    if (paintContext)
    {
        // Resolved just in a context. Another drawer passes -1 on unchanged, so the delegate
        // applies its own control's font.
        if (index == -1)
            index = control != nullptr ? controlFontIndex : 0;
        return style != nullptr ? style->GetFont(index, control, state) : nullptr;
    }
    return delegate != nullptr ? delegate->GetFont(index) : nullptr;
}

uint32_t& YDrawer::GetColor(uint32_t& color, int32_t index)
{
    // The colour may come back untouched, so callers must initialise it first.
    if (paintContext)
        return style != nullptr ? style->GetColor(color, index, control, state) : color;
    return delegate != nullptr ? delegate->GetColor(color, index) : color;
}

uint32_t& YDrawer::ApplyStateToColor(uint32_t& color, const uint32_t& source)
{
    if (paintContext)
    {
        const uint32_t copy = source; // the out value may be the source itself
        return style != nullptr ? style->ApplyStateToColor(color, copy, control, state) : color;
    }
    return delegate != nullptr ? delegate->ApplyStateToColor(color, source) : color;
}

int32_t YDrawer::GetMetric(int32_t index)
{
    if (paintContext)
        return style != nullptr ? style->GetMetric(index) : 0;
    return delegate != nullptr ? delegate->GetMetric(index) : 0;
}

int32_t YDrawer::ScaleValue(int32_t value)
{
    // The neutral answer is the unscaled value, so layouts keep their size without a style,
    // whereas GetMetric answers 0.
    if (paintContext)
        return style != nullptr ? style->ScaleValue(value) : value;
    return delegate != nullptr ? delegate->ScaleValue(value) : value;
}

int32_t YDrawer::ScaleSize(int32_t value)
{
    if (paintContext)
        return style != nullptr ? style->ScaleSize(value) : value;
    return delegate != nullptr ? delegate->ScaleSize(value) : value;
}

uint8_t& YDrawer::GetState(uint8_t& out)
{
    if (paintContext)
    {
        out = state;
        return out;
    }
    return delegate != nullptr ? delegate->GetState(out) : out;
}

void YDrawer::SetState(uint8_t newState)
{
    if (paintContext)
        state = newState;
    else if (delegate != nullptr)
        delegate->SetState(newState);
}

void YDrawer::StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                         int32_t blendMode)
{
    const YRect rounded{RoundHalfEven(destination.left), RoundHalfEven(destination.top),
                        RoundHalfEven(destination.right), RoundHalfEven(destination.bottom)};
    const YRect sourceCopy = source;
    StretchBlt(rounded, bitmap, sourceCopy, alpha, blendMode);
}

void YDrawer::AlphaMask(const YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                        int32_t blendMode)
{
    // The non-const copy selects the back-end's overload; passing the const destination on would
    // call this same function again without end.
    YRect copy = destination;
    const uint32_t colorCopy = color;
    AlphaMask(copy, mask, source, colorCopy, blendMode);
}

void YDrawer::BitBlt(const YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode)
{
    // A non-const copy for the same overload choice as in AlphaMask above.
    YRect copy = destination;
    BitBlt(copy, bitmap, source, alpha, blendMode);
}

int32_t YDrawer::AlignedTextOut(YFont& font, YRect& rect, const YString& text, uint8_t flags, const uint32_t* color,
                                int32_t blendMode) noexcept
{
    return GuardedCall("YDrawer::AlignedTextOut", int32_t(0), [&]() -> int32_t {
        // The pointer is read unconditionally, so it must not be null.
        const uint32_t colour = *color;
        if ((colour >> 24) == 0 || font.GetFace() == nullptr)
            return 0;
        // The caller's rectangle stays moved after the call, so drawing with it again would add
        // the origin twice. The early return above leaves it unmoved.
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
        if (font.GetFace()->lineHeight >= 11)
        {
            // The shadow's alpha is the text's alpha scaled by the kind flag: opaque text with
            // flag 128 gives 256 * 128 = 32768, shifted down to 128. Below 256 the result would be
            // alpha 0, so no shadow is drawn; flag 0 therefore turns it off.
            const uint32_t d = ((colour >> 24) + 1) * kindFlag;
            if (d >= 256)
            {
                // The shadow takes the inverted colour channels, so dark text gets a light shadow
                // and light text a dark one.
                const uint32_t shadow = ((d >> 8) << 24) | (~colour & 0x00FFFFFFu);
                const YRect shadowRect{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
                AlignedTextOut(font, shadowRect, text, int32_t(flags), shadow, blendMode);
            }
        }
        const YRect textRect = rect;
        // The const rectangle and the int32_t flags select the back-end's text operation instead
        // of this function.
        return AlignedTextOut(font, textRect, text, int32_t(flags), colour, blendMode);
    });
}

// ---------------------------------------------------------------------------------------------
// YDrawerClipGuard

YDrawerClipGuard::YDrawerClipGuard(YDrawer& drawer) : drawer(drawer)
{
    drawer.GetClipRect(saved);
}

// The delegated constructor has completed before Set runs, so the destructor still restores the
// clip if Set throws.
YDrawerClipGuard::YDrawerClipGuard(YDrawer& drawer, const YRect& rect, bool intersect) : YDrawerClipGuard(drawer)
{
    Set(rect, intersect);
}

YDrawerClipGuard::~YDrawerClipGuard()
{
    GuardedCall("YDrawerClipGuard::~YDrawerClipGuard", [&] { Restore(); });
}

void YDrawerClipGuard::Set(const YRect& rect, bool intersect)
{
    YRect wanted = rect;
    if (intersect)
    {
        // Cut to the saved clip, not the current one, so repeated calls do not add up: with 0 to
        // 100 saved, setting 10 to 50 and then 40 to 80 gives 40 to 80.
        wanted.left = std::max(wanted.left, saved.left);
        wanted.top = std::max(wanted.top, saved.top);
        wanted.right = std::min(wanted.right, saved.right);
        wanted.bottom = std::min(wanted.bottom, saved.bottom);
    }
    if (wanted.IsEmpty())
    {
        // The drawer keeps its previous, wider clip here, so the painter must check IsEmpty and
        // skip its drawing.
        empty = 1;
        return;
    }
    empty = 0;
    changed = 1;
    drawer.SetClipRect(wanted);
}

void YDrawerClipGuard::Restore()
{
    if (changed == 0)
        return;
    // Cleared so that the destructor does nothing after an explicit Restore; a later Set marks the
    // clip as changed again.
    changed = 0;
    drawer.SetClipRect(saved);
}

} // namespace corvale
