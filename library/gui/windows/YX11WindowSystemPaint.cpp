// Painting the X11 window service's windows: the areas to paint, the OpenGL frames and the
// software back buffer presented from shared memory, the ground colour, the drawer of a paint and
// screenshots.

#include "gui/windows/YX11WindowSystem.h"

#include "core/threads/YScopedLock.h"
#include "gui/YDeviceContext.h"
#include "gui/drawing/YDrawer.h"
#include "gui/windows/YWindowClient.h"
#include "module/YSharedResources.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace p = platform;

} // namespace

void YX11WindowSystem::DrawScreenFrame(YWindowClient*, int32_t x, int32_t y, int32_t width, int32_t height)
{
    for (int32_t i = 0; i < 4; ++i)
        p::DrawFocusRectangle(x + i, y + i, x + width - i, y + height - i);
}

void YX11WindowSystem::InvalidateArea(YWindowClient* control, const YRect* nativeRectangle)
{
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr)
        return;
    if (nativeRectangle == nullptr)
        record->Invalidate(0, 0, 0x7fff, 0x7fff);
    else
        record->Invalidate(nativeRectangle->left, nativeRectangle->top, nativeRectangle->right,
                           nativeRectangle->bottom);
}

void YX11WindowSystem::RepaintNow(YWindowClient* control)
{
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    PaintPending(control);
}

bool YX11WindowSystem::PaintPending(YWindowClient* control)
{
    YX11NativeWindow* record = TopRecord(control);
    if (record == nullptr || !record->HasInvalidArea())
        return false;
    PaintWindow(*record);
    return true;
}

void YX11WindowSystem::PaintWindowTree(YWindowClient* window, YDrawer&)
{
    // The control base paints through GetDrawer, which is the drawer of this paint.
    window->PerformPaintDispatch();
}

void YX11WindowSystem::PrimeOpenGLFrame(YX11NativeWindow& record)
{
    if (!record.openGL)
        return;
    const YSize size = record.control->GetWindowGeometry().shownSize;
    if (size.width < 1 || size.height < 1 || (size.width == record.glFrameWidth && size.height == record.glFrameHeight))
        return;
    // The driver learns a drawable's size only at a swap: a window about to be mapped swaps one
    // empty frame at its size while nothing of it shows, so that its first frame on the screen
    // is drawn whole at that size, not into a buffer of the size it was created at (which shows
    // the frame's black clearing and little else until the frame after it).
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    YScopedLock hold(GetPaintLock());
    record.glFrameWidth = size.width;
    record.glFrameHeight = size.height;
    record.openGLDrawer.BeginFrame(size.width, size.height, 1.0, 1.0);
    record.openGLDrawer.EndFrame();
}

void YX11WindowSystem::UpdateGroundColor(YX11NativeWindow& record)
{
    const uint32_t ground = record.control->GetGroundColor();
    if (record.groundHeld)
    {
        // Given back once the paint that covers what the held background kept is on the screen
        // (the end of PaintWindow).
        if ((ground >> 24) != 0)
            record.groundColor = ground;
        return;
    }
    if (ground == record.groundColor || (ground >> 24) == 0)
        return;
    record.groundColor = ground;
    p::SetNativeWindowBackground(record.windowHandle, ground & 0xFFFFFFu);
}

void YX11WindowSystem::HoldGroundUnder(const YX11NativeWindow& leaving)
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (leaving.windowHandle == 0 || !p::GetNativeWindowGeometry(leaving.windowHandle, x, y, width, height))
        return;
    for (YX11NativeWindow* record : records)
    {
        if (record == &leaving || !record->shown || record->windowHandle == 0 || record->groundHeld ||
            (record->groundColor >> 24) == 0)
            continue;
        int32_t left = 0, top = 0, recordWidth = 0, recordHeight = 0;
        if (!p::GetNativeWindowGeometry(record->windowHandle, left, top, recordWidth, recordHeight) ||
            left >= x + width || x >= left + recordWidth || top >= y + height || y >= top + recordHeight)
            continue;
        p::ClearNativeWindowBackground(record->windowHandle);
        record->groundHeld = true;
    }
}

void YX11WindowSystem::GiveHeldGroundBack(YX11NativeWindow& record)
{
    if (!record.groundHeld)
        return;
    record.groundHeld = false;
    if ((record.groundColor >> 24) != 0)
        p::SetNativeWindowBackground(record.windowHandle, record.groundColor & 0xFFFFFFu);
}

void YX11WindowSystem::PaintWindow(YX11NativeWindow& record)
{
    // A dialog waiting for its first exposure paints after it, once it has asked for the focus:
    // nothing of it shows before it takes the keys (a window manager may map it while the paint
    // is on its way, before its exposure reaches us).
    if (record.focusWhenExposed)
        return;
    YWindowClient* control = record.control;
    // Lock order: the GUI lock, then the paint lock.
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    YScopedLock hold(GetPaintLock());
    // What the server shows of the window before its next paint (a size step's new strip, an
    // area uncovered later) follows the look it paints in now.
    UpdateGroundColor(record);
    int32_t left = record.invalidLeft, top = record.invalidTop;
    int32_t right = record.invalidRight, bottom = record.invalidBottom;
    record.invalidLeft = record.invalidTop = record.invalidRight = record.invalidBottom = 0;
    if ((right <= left || bottom <= top) && GetDocumentationExportMode() == 0)
        return;
    const YSize paintSize = control->GetWindowGeometry().shownSize;
    if (paintSize.width < 1 || paintSize.height < 1)
        return;
    if (record.openGL)
    {
        // The driver learns a drawable's new size only at the swap: the first frame at a new
        // size (the first of all, of a window sized after its context was made) may not reach
        // the window, so one more follows it: at once for our own windows, at the host's next
        // idle pass for an editor in the host's window, whose first paint then stays one frame.
        const bool resized = paintSize.width != record.glFrameWidth || paintSize.height != record.glFrameHeight;
        record.glFrameWidth = paintSize.width;
        record.glFrameHeight = paintSize.height;
        if (resized && record.hosted)
            record.followUpFrame = true;
        else if (resized)
            record.Invalidate(0, 0, paintSize.width, paintSize.height);
        // Every frame is drawn whole.
        record.openGLDrawer.BeginFrame(paintSize.width, paintSize.height, 1.0, 1.0);
        // A new or resized off-screen frame holds nothing of the last one: the whole window
        // paints into it.
        if (record.openGLDrawer.NeedsFullRepaint())
        {
            control->MarkAllDirty();
            record.openGLDrawer.ClearFullRepaint();
        }
        PaintWindowTree(control, record.openGLDrawer);
        record.openGLDrawer.EndFrame();
        GiveHeldGroundBack(record);
        return;
    }
    YBitmap& buffer = record.backBuffer;
    if (buffer.GetWidth() != paintSize.width || buffer.GetHeight() != paintSize.height)
    {
        buffer.CreateSystemBitmap(paintSize.width, paintSize.height);
        record.softwareDrawer.target = &buffer;
        // The back buffer keeps the last frame, so later paints repaint only the dirty
        // rectangles of the controls that changed (a moving knob repaints the knob and its
        // value text, not the whole skin). A new buffer holds nothing yet: the whole window
        // paints.
        control->RepaintAfterLostPicture();
        left = top = 0;
        right = paintSize.width;
        bottom = paintSize.height;
    }
    if (right <= left || bottom <= top)
    {
        left = top = 0;
        right = paintSize.width;
        bottom = paintSize.height;
    }
    record.softwareDrawer.SetClipRect(YRect{0, 0, paintSize.width - 1, paintSize.height - 1});
    PaintWindowTree(control, record.softwareDrawer);
    left = std::clamp(left, 0, paintSize.width);
    top = std::clamp(top, 0, paintSize.height);
    right = std::clamp(right, 0, paintSize.width);
    bottom = std::clamp(bottom, 0, paintSize.height);
    YDeviceContext window(record.windowHandle);
    YDeviceContext memory;
    memory.CreateCompatible(window);
    YSystemBitmap* image = buffer.GetSystemBitmap();
    if (image == nullptr)
        return;
    memory.SelectObject(*image);
    record.paintDeviceContext = &memory;
    window.BitBlt(left, top, right - left, bottom - top, memory, left, top, 0x00CC0020);
    memory.RestoreObject(*image);
    record.paintDeviceContext = nullptr;
    GiveHeldGroundBack(record);
}

YDrawer* YX11WindowSystem::GetDrawer(YWindowClient* control)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return nullptr;
    YDrawer* drawer = record->openGL ? static_cast<YDrawer*>(&record->openGLDrawer) : &record->softwareDrawer;
    drawer->SetClipRect(YRect{0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1});
    return drawer;
}

bool YX11WindowSystem::TakeScreenshot(YWindowClient* control, YBitmap& bitmap)
{
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return false;
    for (int32_t i = 0; i < 2; ++i)
    {
        InvalidateArea(control, nullptr);
        PaintPending(control);
    }
    if (record->openGL)
        return record->openGLDrawer.GetScreenShot(bitmap) != 0;
    // Nothing was read when the window never painted (no back buffer yet).
    if (record->backBuffer.GetWidth() < 1 || record->backBuffer.GetHeight() < 1)
        return false;
    bitmap.CopyFrom(record->backBuffer);
    bitmap.SetAlpha(255);
    return true;
}

} // namespace corvale
