// The pointer of the X11 window service: capture, the cursors (the system's shapes and pictures
// made from the style's cursor records), the pointer's position, warping it, and the input flags.

#include "gui/windows/YX11WindowSystem.h"

#include "gui/windows/YCursorImage.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{

namespace
{

namespace p = platform;

// The cursor font shape of each of the controls' cursor shapes 0 to 15 (13 is blank).
constexpr int32_t kX11BlankShape = 13;
// Indexed by the shape number. Entry 13 is not read, because SetMouseCursor takes the blank cursor
// for it first; it keeps 14 and 15 in their places.
constexpr p::NativeCursorShape kX11CursorShapes[16] = {
    p::NativeCursorShape::Arrow,    p::NativeCursorShape::Wait,    p::NativeCursorShape::Cross,  p::NativeCursorShape::IBeam,
    p::NativeCursorShape::Hand,     p::NativeCursorShape::No,      p::NativeCursorShape::Arrow,  p::NativeCursorShape::Arrow,
    p::NativeCursorShape::Arrow,    p::NativeCursorShape::SizeAll, p::NativeCursorShape::SizeNWSE, p::NativeCursorShape::SizeNS,
    p::NativeCursorShape::SizeWE,   p::NativeCursorShape::Arrow,   p::NativeCursorShape::Pin,    p::NativeCursorShape::Hand,
};

} // namespace

// Capturing needs a record and does nothing without one. Releasing works for any control, even one
// whose record is gone, and ends the grab whichever window holds it.
void YX11WindowSystem::CaptureMouse(YWindowClient* control, bool capture)
{
    YX11NativeWindow* record = Record(control);
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (capture && record != nullptr)
    {
        // The window is noted only when the grab succeeds; a refused grab leaves grabWindow as it
        // was.
        if (p::GrabNativePointer(record->windowHandle))
            grabWindow = record->windowHandle;
        return;
    }
    if (!capture)
    {
        p::UngrabNativePointer();
        grabWindow = 0;
    }
}

void YX11WindowSystem::SetMouseCursor(YWindowClient* control, YCursorImage* image, int32_t shape)
{
    // The cursor is set on the top record's window, so the controls within it share one cursor and
    // the last call decides.
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (UsesSystemCursors() && shape >= 0 && shape < 16)
    {
        const p::NativeCursor cursor =
            shape == kX11BlankShape ? p::GetBlankCursor() : p::GetShapeCursor(kX11CursorShapes[shape]);
        // Comparing with the cursor last set spares a request when the shape has not changed.
        if (cursor != record->cursor)
        {
            p::SetNativeWindowCursor(record->windowHandle, cursor);
            record->cursor = cursor;
        }
        return;
    }
    // Every other shape, and every shape without the system cursors: the style's picture.
    const unsigned long cursor = GetImageCursor(image);
    // A 0 means that no cursor could be made from the picture; the window then keeps the one it
    // has.
    if (cursor != 0 && cursor != record->cursor)
    {
        p::SetNativeWindowCursor(record->windowHandle, cursor);
        record->cursor = cursor;
    }
}

unsigned long YX11WindowSystem::GetImageCursor(YCursorImage* image)
{
    // The cast gives null for a null image as well as for one of another type, so both end in the
    // 0 below.
    auto* styleCursor = dynamic_cast<YStyleCursor*>(image);
    if (styleCursor == nullptr || styleCursor->image == nullptr || styleCursor->image->IsEmpty())
        return 0;
    const YBitmap& picture = *styleCursor->image;
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    // Cursors already made are found by the picture's address and size, which spares scaling the
    // picture at each cursor change.
    for (const ImageCursor& made : imageCursors)
        if (made.picture == &picture && made.width == width && made.height == height)
            return made.cursor;
    // The picture is drawn for its display divisor: at the display's scale the cursor is the
    // picture's size times scale / divisor, each pixel the mean of the block it covers.
    const double divisor = std::max<int32_t>(picture.GetDisplayDivisor(), 1);
    // Pictures are only ever shrunk, to a sixteenth at the least. A width of 64 with divisor 2 at
    // scale 1 gives the factor 0.5 and a cursor 32 wide.
    const double factor = std::clamp(GetDefaultScale() / divisor, 0.0625, 1.0);
    const int32_t w = std::max(1, int32_t(std::lround(width * factor)));
    const int32_t h = std::max(1, int32_t(std::lround(height * factor)));
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    const uint32_t* source = picture.GetPixels();
    const int32_t threshold = styleCursor->maskAlphaThreshold;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // Each block ends where the next begins, so no source pixel is skipped or counted
            // twice: 5 columns made into 2 give the blocks 0 to 1 and 2 to 4. The max keeps a
            // block at least one pixel wide, so that the division by n below is never by 0.
            const int32_t x0 = x * width / w, x1 = std::max(x0 + 1, (x + 1) * width / w);
            const int32_t y0 = y * height / h, y1 = std::max(y0 + 1, (y + 1) * height / h);
            // Premultiplied sums, so that transparent pixels add no colour.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx)
                {
                    const uint32_t c = source[size_t(sy) * size_t(width) + size_t(sx)];
                    const uint32_t a = c >> 24;
                    sum[0] += a;
                    // For the pixel 0x80FF0000 the alpha is 128 and red adds 255 * 128 / 255 =
                    // 128.
                    sum[1] += ((c >> 16) & 0xFFu) * a / 255u;
                    sum[2] += ((c >> 8) & 0xFFu) * a / 255u;
                    sum[3] += (c & 0xFFu) * a / 255u;
                }
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            // The mean alpha covers the whole block, transparent pixels included: one pixel of
            // alpha 128 beside an empty one gives 64. The colours are divided by the same n, so
            // the result stays premultiplied.
            const uint32_t a = sum[0] / n;
            // Below the picture's threshold a pixel is transparent, as the style asks.
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                int32_t(a) < threshold ? 0u : a << 24 | (sum[1] / n) << 16 | (sum[2] / n) << 8 | (sum[3] / n);
        }
    // The hot spot is scaled by the rounded size actually made and not by factor, so it fits the
    // final picture: 15 in a width of 64 becomes 7.5 at 32, rounded to 8.
    const unsigned long cursor =
        p::CreateImageCursor(pixels.data(), w, h, int32_t(std::lround(styleCursor->hotSpotX * double(w) / width)),
                             int32_t(std::lround(styleCursor->hotSpotY * double(h) / height)));
    // A failure is not remembered, so the next call tries again.
    if (cursor != 0)
        imageCursors.push_back(ImageCursor{&picture, width, height, cursor});
    return cursor;
}

void YX11WindowSystem::GetPointerScreenPosition(YPoint& point)
{
    point = YPoint();
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t windowX = 0, windowY = 0;
    // Window 0 stands for no particular window; the root coordinates are the answer and the window
    // ones are dropped.
    p::QueryNativePointer(0, point.x, point.y, windowX, windowY);
}

void YX11WindowSystem::GetPointerPosition(YPoint& point, YWindowClient* control)
{
    point = YPoint();
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    // While an event of this very window is being handled, its own coordinates answer: they match
    // the event even if the pointer has moved on since, and need no query. An event of another
    // window has coordinates relative to that one, so the pointer is queried instead.
    if (currentEvent != nullptr && currentEvent->window == record->windowHandle)
    {
        point = YPoint{currentEvent->x, currentEvent->y};
        return;
    }
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t rootX = 0, rootY = 0;
    p::QueryNativePointer(record->windowHandle, rootX, rootY, point.x, point.y);
}

// False means just that warping is not allowed; a control without a record still gets true.
bool YX11WindowSystem::SetPointerPosition(YWindowClient* control, YPoint point)
{
    if (!pointerWarpingAllowed)
        return false;
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return true;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    int32_t rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    // A pointer already at the point is left there, so no motion is discarded and the double click
    // tracking is not told of a warp.
    if (p::QueryNativePointer(record->windowHandle, rootX, rootY, windowX, windowY) && windowX == point.x &&
        windowY == point.y)
        return true;
    p::WarpNativePointer(record->windowHandle, point.x, point.y);
    // Discarding follows the warp, so that motion still queued for the window is not handled as if
    // it came after the jump.
    p::DiscardMotionEvents(record->windowHandle);
    record->doubleClicks.Warped(point.x, point.y);
    return true;
}

void YX11WindowSystem::GetInputFlags(uint8_t& flags)
{
    // During an event the flags come from the state kept with it, not from the keys and buttons
    // held by now. Outside of one the pointer is queried, and a failed query leaves the flags 0.
    if (currentEvent != nullptr)
    {
        flags = ModifiersOfState(currentState);
        return;
    }
    flags = 0;
    int32_t rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    uint32_t mask = 0;
    if (p::QueryNativePointer(0, rootX, rootY, windowX, windowY, &mask))
        flags = ModifiersOfState(mask);
}

} // namespace corvale
