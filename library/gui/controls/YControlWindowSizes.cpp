// Setting control and window sizes, the size search of plastic controls, the screen size in
// unscaled units, and the start of a window resize by its borders.

#include "gui/controls/YControl.h"

#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// The distance between the mouse and the right and bottom borders when a resize starts; one
// resize runs at a time (GUI thread).
YPoint resizeGrabOffset;

} // namespace

// The size is stored as given, without the raise to the minimal size that SetWindowSize makes. A
// top-level window is laid out and its native window moved at once; other controls only repaint.
void YControl::SetSize(YSize newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    if (IsTopLevelWindow())
    {
        if (HasFlag(cf::kLaidOut))
            LayoutWindow();
        if (GetWindowSystem() != nullptr && HasFlag(cf::kNativeWindow))
        {
            // The cut comes before MoveNativeWindow, which builds the native rectangle from size.
            size = CutToWorkArea(size);
            if (HasFlag(cf::kLaidOut))
                MoveNativeWindow();
        }
        return;
    }
    // Until its window has been laid out once, a control only keeps the new size, and nothing is
    // repainted.
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    // A client control belongs to its parent's placement, so the parent's tree is updated and the
    // parent repaints instead of this control.
    if (parent != nullptr && parent->clientControl == this)
    {
        parent->UpdatePlacementTree();
        parent->Invalidate();
    }
    else
    {
        Invalidate();
    }
}

// Limits only the upper end. The area's edges are inclusive, hence the + 1: an area from 0 to 1919
// is 1920 wide, so a proposed width of 2500 becomes 1920. Without a window service, a native
// top-level window or a work area, the proposal comes back unchanged.
YSize YControl::CutToWorkArea(YSize proposed)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr || !IsTopLevelWindow() || !HasFlag(cf::kNativeWindow))
        return proposed;
    YRect area;
    system->GetWindowWorkArea(area, this);
    if (area.IsEmpty())
        return proposed;
    return YSize{std::min(proposed.width, area.right - area.left + 1),
                 std::min(proposed.height, area.bottom - area.top + 1)};
}

void YControl::SetWindowSize(YSize newSize)
{
    // A width or height below 1 asks for the minimal size in both directions.
    if (newSize.width < 1 || newSize.height < 1)
    {
        size = minimalSize;
    }
    else
    {
        if (newSize == size)
            return;
        // A collapsed window keeps its stored size, which is the one it has when expanded; the
        // call then only lays it out again.
        if (!IsCollapsed())
            size = YSize{std::max(newSize.width, minimalSize.width), std::max(newSize.height, minimalSize.height)};
    }
    Relayout();
}

void YControl::SetDefaultSize(YSize newSize)
{
    // The flags change before SetSize, because SetSize can lay out a top-level window at once and
    // the layout must already find the size fixed.
    SetFlag(cf::kAutoMinimalWidth, false);
    SetFlag(cf::kAutoMinimalHeight, false);
    SetFlag(cf::kFixedMinimalSize, true);
    SetFlag(cf::kResizableX, false);
    SetFlag(cf::kResizableY, false);
    SetFlag(cf::kResizableFromAxes, false);
    SetSize(newSize);
    // The minimum is the requested size, even where SetSize cut a native window to the work area.
    minimalSize = newSize;
}

// Divides the work area by the window's scale factor: 1920 pixels at a factor of 1.5 give 1280. A
// control without a window gets the general work area at factor 1, and without a window service
// the result is an empty size.
YSize YControl::GetScreenSize()
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return YSize{};
    YRect area;
    double scale = 1.0;
    if (window != nullptr)
    {
        system->GetWindowWorkArea(area, window);
        scale = system->GetScaleFactor(window);
    }
    else
    {
        system->GetWorkArea(area, nullptr);
    }
    if (scale <= 0.0)
        scale = 1.0;
    return YSize{static_cast<int32_t>(std::lround((area.right - area.left + 1) / scale)),
                 static_cast<int32_t>(std::lround((area.bottom - area.top + 1) / scale))};
}

// Searches for a size whose width is close to its height times k. It starts from two candidates,
// one from the incoming width and one from the screen, and replaces one of them in each of four
// rounds.
void YControl::ComputePlasticSize(int32_t& width, int32_t& height)
{
    // The flag gets its earlier value back afterwards.
    const bool wasPlastic = HasFlag(cf::kPlastic);
    SetFlag(cf::kPlastic, true);
    // A destructor restores the flag, so an exception from one of the measurements below does it
    // too.
    struct RestorePlastic
    {
        YControl* control;
        bool plastic;
        ~RestorePlastic() { control->SetFlag(cf::kPlastic, plastic); }
    } restore{this, wasPlastic};

    struct Candidate
    {
        int32_t w = 0;
        int32_t h = 0;
    };
    auto heightFor = [this](int32_t w) { return ComputePlasticControlSize(0, w); };
    auto widthFor = [this](int32_t h) { return ComputePlasticControlSize(1, h); };

    Candidate a;
    a.w = width;
    int32_t ownHeight = 0;
    ComputeOwnSize(a.w, ownHeight);
    a.h = heightFor(a.w);

    const YSize screen = GetScreenSize();
    const int32_t sw = screen.width;
    // The lower bound of 1 keeps the division for k defined when GetScreenSize returns an empty
    // size.
    const int32_t sh = std::max(1, screen.height);
    const int32_t m = std::min(sw, sh);
    // On a landscape screen m equals sh, so k is proportionFactor itself. On a portrait one it
    // shrinks: 1080 by 1920 with a factor of 1.6 gives 0.9.
    const double k = double(m) * proportionFactor / sh;

    YLook* look = GetLook();
    const int32_t inner = look != nullptr ? look->RemoveBorders(this, false, m) : m;
    Candidate b;
    b.h = heightFor(inner);
    b.w = widthFor(b.h);

    // Folds the ratio so that 1 is a perfect fit and larger is worse in both directions. With k
    // 1.6, 300 by 150 gives 0.8 and so 1.25. A height of 0 gets 1e300 and loses to every real
    // size.
    auto deviation = [k](const Candidate& c) {
        const double r = c.h * k / std::max(1, c.w);
        return r >= 1.0 ? r : (r > 0.0 ? 1.0 / r : 1e300);
    };
    for (int32_t round = 0; round < 4; ++round)
    {
        Candidate p;
        // The width that fits the mean of the two heights: heights 100 and 300 with k 1.5 give 600
        // / 2 = 300.
        const int32_t probe = static_cast<int32_t>(std::lround((a.h + b.h) * k)) / 2;
        p.h = heightFor(probe);
        p.w = widthFor(p.h);
        // A width that a or b already has brings nothing new, so the round tries the middle of the
        // two widths instead.
        if (p.w == a.w || p.w == b.w)
        {
            p.h = heightFor((a.w + b.w) / 2);
            p.w = widthFor(p.h);
        }
        // The candidate with the larger deviation gives way to the probe; on a tie that is b.
        if (deviation(a) <= deviation(b))
            b = p;
        else
            a = p;
    }
    // The incoming width and height act as lower bounds, since the result can only raise them.
    width = std::max(width, b.w);
    height = std::max(height, b.h);
}

// The bits of borders are 1 for left, 2 for right, 4 for top and 8 for bottom, as
// ComputeResizeRect reads them.
void YControl::BeginWindowResize(YPoint point, int32_t borders, uint8_t)
{
    ReleaseMouseCapture();
    if (YControl* hovered = hoveredChild)
    {
        hovered->MouseLeave();
        hoveredChild = nullptr;
    }
    const YSize shown = GetEffectiveSize();
    // Keeps the border from jumping to the mouse: a window 400 wide grabbed at 396 has an offset
    // of 4, and a mouse at 450 then gives a width of 454.
    resizeGrabOffset = YPoint{(borders & 0x03) != 0 ? shown.width - point.x : 0,
                              (borders & 0x0C) != 0 ? shown.height - point.y : 0};
    YNativeWindowSystem* system = GetWindowSystem();
    // A maximised window does not start a resize, but its mouse capture and hover are already
    // cleared by now.
    if (IsMaximized())
        return;
    if (system != nullptr && HasFlag(cf::kNativeWindow))
    {
        // The resize rectangle is built from position, so position first takes over where the
        // native window really is.
        YRect rectangle;
        system->GetWindowRectangle(rectangle, this);
        if (!rectangle.IsEmpty())
            position = YPoint{rectangle.left, rectangle.top};
    }
    resizeBorders = borders;
    ComputeResizeRect(point);
    int32_t kind = 0;
    if (system != nullptr)
        system->GetKind(kind);
    if (system != nullptr && (kind & 2) == 0)
    {
        const YSize adjusted = AdjustDragSize(YSize{resizeRect.right - resizeRect.left + 1,
                                                    resizeRect.bottom - resizeRect.top + 1});
        // The adjusted size moves the right and bottom edges; left and top stay.
        resizeRect.right = resizeRect.left + adjusted.width - 1;
        resizeRect.bottom = resizeRect.top + adjusted.height - 1;
        system->DrawScreenFrame(this, resizeRect.left, resizeRect.top, adjusted.width, adjusted.height);
    }
    SetFlag(cf::kWindowDragCapture, true);
    CaptureAlongPath(true);
}

namespace
{

// One axis of the resize rectangle: the start and extent for the point, the leading and trailing
// border bits, the grab offset, and the limits.
void ResizeAxis(int32_t start, int32_t extent, int32_t point, bool leading, bool trailing, int32_t grab,
                bool resizable, int32_t minimum, int32_t maximum, int32_t& newStart, int32_t& newExtent)
{
    newStart = start;
    // The point counts from the window's start. Start 100, extent 300 and point 20 give start 120
    // and extent 280; with a minimum of 290 the start stops at 110, so the far edge stays at 399.
    if (leading)
    {
        newStart = start + point;
        newExtent = extent - point;
        if (newExtent < minimum)
        {
            newStart = start + extent - minimum;
            newExtent = minimum;
        }
    }
    else if (trailing)
        newExtent = grab + point;
    else
        newExtent = extent;
    // An axis that is not resizable ends at exactly the minimum. The raise to the minimum comes
    // last, so it wins over a smaller maximum.
    newExtent = std::min(newExtent, resizable ? maximum : minimum);
    newExtent = std::max(newExtent, minimum);
}

} // namespace

// Reads position, size, resizeBorders and resizeGrabOffset, which must be set before the call.
void YControl::ComputeResizeRect(YPoint point)
{
    YLook* look = GetLook();
    // kUnlimited marks a missing limit and must not be scaled like a real width.
    const int32_t maxWidth = maximalSize.width == kUnlimited || look == nullptr ? maximalSize.width
                                                                                 : look->ScaleValue(maximalSize.width);
    const int32_t maxHeight = maximalSize.height == kUnlimited || look == nullptr ? maximalSize.height
                                                                                   : look->ScaleSize(maximalSize.height);
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    ResizeAxis(position.x, size.width, point.x, (resizeBorders & 1) != 0, (resizeBorders & 2) != 0, resizeGrabOffset.x,
               HasFlag(cf::kResizableX), minimalSize.width, maxWidth, x, w);
    ResizeAxis(position.y, size.height, point.y, (resizeBorders & 4) != 0, (resizeBorders & 8) != 0,
               resizeGrabOffset.y, HasFlag(cf::kResizableY), minimalSize.height, maxHeight, y, h);
    resizeRect = YRect{x, y, x + w - 1, y + h - 1};
}

} // namespace corvale
