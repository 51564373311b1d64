/*
 * Runs the plot that graph items share: its layout, its zoomed view, its input and its help. The
 * view is four limits, normally within 0 .. 1, with y growing upwards, while the vertical zoomer
 * counts downwards, so each exchange between them flips y. ReadZoomers carries the zoomers' state
 * into the view and UpdatePlotArea carries the view back to the zoomers, and both then have the
 * items remap themselves. An event passes through the zoom gestures, the items, the wheel and the
 * arrow keys before the base control sees it. Items are linked, not owned, so adding, removing and
 * destruction keep the links on both sides in step.
 */
#include "gui/graphs/YGraphEditor.h"

#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "dsp/analysis/YGraphRange.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YOffsetDrawer.h"
#include "gui/graphs/YGraph.h"
#include "gui/look/YLook.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/containers/YZoomer.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;
namespace gef = graph_editor_flags;

// Standard cursor indices of the style.
constexpr int32_t kCursorCross = 2;
constexpr int32_t kCursorMove = 9;
constexpr int32_t kCursorNorthSouth = 11;
constexpr int32_t kCursorWestEast = 12;

constexpr double kMinimumZoomWindow = 1e-8;
// A dragged rectangle thinner than this on either axis, in view units, counts as a plain click and
// zooms nothing.
constexpr double kThinnestZoomRect = 1e-10;

// All wanted bits must be set, not just one of them.
bool HasGraphFlags(const YGraph* item, uint8_t wanted) noexcept { return (item->flags & wanted) == wanted; }

bool PlotContains(const YRect& plot, YPoint point) noexcept
{
    // The right and bottom edges belong to the plot, as a rectangle's last column and row are part
    // of it.
    return point.x >= plot.left && point.x <= plot.right && point.y >= plot.top && point.y <= plot.bottom;
}

// A view limit read from a zoomer, held to 0 .. 1 (rounding may step an ulp beyond).
double ClampView(double value) noexcept { return std::min(1.0, std::max(0.0, value)); }

// The name of an item's window-state element: "graph" and the index.
YString GraphStateName(int32_t index)
{
    YString text(kLiteral, "graph");
    text.Append(YString::FromInteger(index, 10, 0, ' ').GetRef());
    return text;
}

// Wheel steps of a delta: whole notches, at least one in the delta's direction.
int32_t WheelSteps(int32_t delta) noexcept
{
    // Division drops the rest of a notch: 300 gives 2 and -180 gives -1, while a small delta such
    // as 30 still gives 1 below.
    if (delta >= 120 || delta <= -120)
        return delta / 120;
    return delta > 0 ? 1 : delta < 0 ? -1 : 0;
}

} // namespace

YString FormatAxisMilliseconds(const void*, double seconds)
{
    return FormatMilliseconds(seconds);
}

void YGraphEditorBase::ResetState()
{
    // The event follows the control's own reset, but YGraphEditor::ResetState calls this method
    // before it resets the items, so subscribers run while the items still hold their old state.
    YControl::ResetState();
    resetEvent.ExecuteImmediately(YGraphEditorPayload{nullptr, this});
}

YGraphEditor::YGraphEditor(YControl* parent, const YString& name)
    : YGraphEditorBase(parent, name), xTextFunction(FormatAxisPercent), yTextFunction(FormatAxisPercent),
      y2TextFunction(FormatAxisPercent), hintTextFunction(DefaultHintText)
{
    auto* corners = new YCornerLayout(this);
    zoomerX = new YZoomer(this, YString(kLiteral, "ZoomerX"), YScrollBar::kHorizontal, 0.0, 1.0, YZoomer::kAllButtons,
                          kMinimumZoomWindow);
    corners->bottom.Add(zoomerX);
    zoomerY = new YZoomer(this, YString(kLiteral, "ZoomerY"), 2, 0.0, 1.0, YZoomer::kAllButtons, kMinimumZoomWindow);
    corners->right.Add(zoomerY);
    // A change of either zoomer reads both back, so one handler serves the two axes.
    zoomerX->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ReadZoomers(); });
    zoomerY->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ReadZoomers(); });
    SetFlag(cf::kTabStop, true);
    controlType = 5; // "display": the style frames and fills it as a display
}

YGraphEditor::~YGraphEditor()
{
    for (YGraph* item : graphs)
    {
        // An item that was added to another editor afterwards points there, and its links must
        // stay. For the others the back link has to go, or the item's destructor would call
        // RemoveGraph on an editor that no longer exists.
        if (item->editor == this)
        {
            item->editor = nullptr;
            item->itemControl = nullptr;
        }
    }
    graphs.Clear(false, true);
    UnsubscribeAll();
}

// --- Items ----------------------------------------------------------------------------------------

void YGraphEditor::AddGraph(YGraph* item, bool takeRange)
{
    if (item == nullptr)
        return;
    graphs.Add(item);
    item->editor = this;
    // The first item sets the axis ranges; items added later are shown within them.
    if (takeRange && graphs.Count() == 1)
        item->GetRange(rangeX[0], rangeX[1], rangeY[0], rangeY[1]);
    // The separate control is made just for software drawing and for items that ask for it. One
    // that the item already has is kept.
    if (GetGPUSettings().enableOpenGL.load() == 0 && (item->flags & graph_flags::kOwnControl) != 0 &&
        item->itemControl == nullptr)
        item->itemControl = new YGraphItemControl(this, item);
    // Besides remapping the items, this places the item control made above, which has no position
    // or size of its own yet.
    UpdatePlotArea();
    item->UpdateMapping(*this);
    Invalidate();
}

void YGraphEditor::RemoveGraph(YGraph* item)
{
    // An item that is not listed is left untouched, so removing it a second time does no harm.
    const int32_t index = graphs.IndexOf(item);
    if (index < 0)
        return;
    if (item->editor == this)
    {
        // Both links are cleared before the delete, so a layout pass set off by the control's
        // destruction finds no control on the item, which is still listed at that point.
        YControl* own = item->itemControl;
        item->itemControl = nullptr;
        item->editor = nullptr;
        delete own;
    }
    graphs.RemoveAt(index);
    Invalidate();
}

void YGraphEditor::InvalidateGraph(YGraph* item)
{
    // An item without its own control is part of the editor's painting, so the whole editor has to
    // repaint; a null item does the same.
    if (item != nullptr && item->itemControl != nullptr)
        item->itemControl->Invalidate();
    else
        Invalidate();
}

// --- View -----------------------------------------------------------------------------------------

void YGraphEditor::BindViewRange(YGraphRange& range)
{
    if (zoomerX != nullptr)
    {
        // From here on the view limits are bound to the range's fields, and the zoomer's lock to
        // the range's lock for that axis.
        viewMinX = YBoundValue<double>::Bind(&range.MinX);
        viewMaxX = YBoundValue<double>::Bind(&range.MaxX);
        zoomerX->BindLock(YBoolReference::Shared(&range.LX), false);
    }
    if (zoomerY != nullptr)
    {
        viewMinY = YBoundValue<double>::Bind(&range.MinY);
        viewMaxY = YBoundValue<double>::Bind(&range.MaxY);
        zoomerY->BindLock(YBoolReference::Shared(&range.LY), false);
    }
    // Ends in UpdatePlotArea, which moves the zoomers and the items to the limits just bound.
    UpdatePlacement();
}

void YGraphEditor::SetView(double minX, double maxX, double minY, double maxY)
{
    // The limits are stored as given, without the clamping that ReadZoomers does.
    viewMinX.Set(minX);
    viewMaxX.Set(maxX);
    viewMinY.Set(minY);
    viewMaxY.Set(maxY);
    UpdatePlotArea();
}

void YGraphEditor::ReadZoomers()
{
    // The vertical axis is flipped: a zoomer at 0.1 with size 0.3 gives the view 0.6 to 0.9. All
    // four limits must be set before Actualise, because that writes the view back to the zoomers
    // and would overwrite whatever had not been read yet.
    const double x = zoomerX->GetPosition();
    const double y = zoomerY->GetPosition();
    viewMinX.Set(ClampView(x));
    viewMaxX.Set(ClampView(x + zoomerX->GetSize()));
    viewMinY.Set(ClampView(1.0 - (y + zoomerY->GetSize())));
    viewMaxY.Set(ClampView(1.0 - y));
    Actualise();
    for (YGraph* item : graphs)
        item->UpdateMapping(*this);
}

void YGraphEditor::HideZoomers()
{
    // The flags first: hiding re-lays the editor out, and the plot area shows the zoomers by them.
    flags &= ~(gef::kShowZoomerX | gef::kShowZoomerY | gef::kXLabels | gef::kYLabels | gef::kY2Labels |
               gef::kAxisLines);
    zoomerX->SetVisible(false);
    zoomerY->SetVisible(false);
}

void YGraphEditor::ZoomInAt(YPoint point, int32_t axes) { ZoomAt(point, axes, true); }

void YGraphEditor::ZoomOutAt(YPoint point, int32_t axes) { ZoomAt(point, axes, false); }

void YGraphEditor::ZoomAt(YPoint point, int32_t axes, bool in)
{
    const YRect& p = plotRect;
    const double rows = double(p.bottom) - double(p.top);
    // With a view of 0.2 to 0.8, the bottom row maps to 0.8 and the top row to 0.2 on the downward
    // axis. A plot without height counts as its bottom edge.
    const double minY = viewMinY.Get();
    const double maxY = viewMaxY.Get();
    // The point on the vertical zoomer's downward axis.
    const double u = rows > 0.0 ? 1.0 - minY + (minY - maxY) * (double(p.bottom) - point.y) / rows : 1.0 - minY;
    const double vx = ViewX(point.x);
    const auto zoom = [in](YZoomer* zoomer, double at, bool notify) {
        if (in)
            zoomer->ZoomInAt(at, notify, false);
        else
            zoomer->ZoomOutAt(at, notify, false);
    };
    // Over the left margin just the vertical axis zooms, and below the plot just the horizontal
    // one, whatever axes asks for; the left margin wins in the corner. Elsewhere bit 1 of axes
    // stands for x and bit 2 for y, and an axis whose zoomer is hidden stays as it is.
    if (point.x < p.left)
        zoom(zoomerY, u, true);
    else if (point.y > p.bottom)
        zoom(zoomerX, vx, true);
    else
    {
        if ((axes & 1) != 0 && (flags & gef::kShowZoomerX) != 0)
            zoom(zoomerX, vx, false);
        if ((axes & 2) != 0 && (flags & gef::kShowZoomerY) != 0)
            zoom(zoomerY, u, false);
    }
    // The zooms inside the plot ask for no notification, so both axes reach the view here in a
    // single update.
    ReadZoomers();
}

YRect YGraphEditor::ComputeMargins()
{
    // The result holds four margin widths, not a rectangle's corners. Without labels or axis lines
    // the plot takes the whole client area.
    if ((flags & (gef::kAxisLines | gef::kXLabels | gef::kYLabels | gef::kY2Labels)) == 0)
        return YRect{0, 0, 0, 0};
    YLook* look = GetWindowLook();
    const int32_t a = look != nullptr ? look->ScaleValue(12) : 12;
    const int32_t b = look != nullptr ? look->ScaleValue(36) : 36;
    // The label room scales with the look, the 5 pixel gap does not. Without a look, x and y
    // labels together give 41 on the left, 5 at the top and right, and 17 at the bottom.
    return YRect{(flags & gef::kYLabels) != 0 ? b + 5 : 5, 5, (flags & gef::kY2Labels) != 0 ? b + 5 : 5,
                 (flags & gef::kXLabels) != 0 ? a + 5 : 5};
}

void YGraphEditor::UpdatePlotArea()
{
    const YRect m = ComputeMargins();
    const YRect& c = clientRect;
    // For a client area of 0, 0 to 299, 199 and margins of 41, 5, 5 and 17 the plot is 41, 5 to
    // 294, 182, and the frame lies 2 pixels outside it. The item area then runs from 39, 0 to 299,
    // 184, which leaves items room above and to the right of the plot.
    plotRect = YRect{c.left + m.left, c.top + m.top, c.right - m.right, c.bottom - m.bottom};
    frameRect = YRect{plotRect.left - 2, plotRect.top - 2, plotRect.right + 2, plotRect.bottom + 2};
    itemArea = YRect{frameRect.left, c.top, c.right, frameRect.bottom};

    const bool showX = (flags & gef::kShowZoomerX) != 0;
    const bool showY = (flags & gef::kShowZoomerY) != 0;
    zoomerY->SetVisible(showY);
    zoomerX->SetFlag(cf::kVisible, showX);
    zoomerY->SetFlag(cf::kVisible, showY);
    if (showX)
        zoomerX->SetView(0.0, 1.0, viewMinX.Get(), viewMaxX.Get() - viewMinX.Get(), false);
    // Undoes the flip of ReadZoomers: a view of 0.6 to 0.9 becomes position 0.1 and size 0.3.
    if (showY)
        zoomerY->SetView(0.0, 1.0, 1.0 - viewMaxY.Get(), viewMaxY.Get() - viewMinY.Get(), false);

    for (YGraph* item : graphs)
    {
        item->UpdateMapping(*this);
        if (YControl* own = item->itemControl)
        {
            // The item control covers the item area, with its position counted from the client
            // area's corner. The 1 is added because both edges are part of the area, and the size
            // is held at 0 when the editor is smaller than its margins.
            own->position = YPoint{itemArea.left - clientArea.left, itemArea.top - clientArea.top};
            own->size = YSize{std::max(itemArea.right - itemArea.left + 1, 0), std::max(itemArea.bottom - itemArea.top + 1, 0)};
            own->UpdatePlacement();
        }
    }
}

// --- Coordinates ----------------------------------------------------------------------------------

double YGraphEditor::ViewX(double pixelX) const noexcept
{
    const double columns = double(plotRect.right) - double(plotRect.left);
    const double minX = viewMinX.Get();
    // A plot without width has no scale, so the left limit serves instead of a division by zero.
    if (!(columns > 0.0))
        return minX;
    // Points outside the plot extend the scale: with columns 100 to 300 and a view of 0.25 to
    // 0.75, pixel 200 gives 0.5 and pixel 50 gives 0.125. Zooming and dragging rely on this beyond
    // the edges.
    return minX + (viewMaxX.Get() - minX) * (pixelX - plotRect.left) / columns;
}

double YGraphEditor::ViewY(double pixelY) const noexcept
{
    const double rows = double(plotRect.bottom) - double(plotRect.top);
    const double minY = viewMinY.Get();
    if (!(rows > 0.0))
        return minY;
    // Measured from the bottom edge, because pixel rows grow downwards and the view grows upwards.
    return minY + (viewMaxY.Get() - minY) * (plotRect.bottom - pixelY) / rows;
}

double YGraphEditor::PixelX(double viewX) const noexcept
{
    const double width = viewMaxX.Get() - viewMinX.Get();
    if (width == 0.0)
        return plotRect.left;
    // The inverse of ViewX, left unrounded; the caller decides how to reach whole pixels.
    return plotRect.left + (viewX - viewMinX.Get()) * (double(plotRect.right) - plotRect.left) / width;
}

double YGraphEditor::PixelY(double viewY) const noexcept
{
    const double height = viewMaxY.Get() - viewMinY.Get();
    if (height == 0.0)
        return plotRect.bottom;
    return plotRect.bottom - (viewY - viewMinY.Get()) * (double(plotRect.bottom) - plotRect.top) / height;
}

// --- Texts ----------------------------------------------------------------------------------------

void YGraphEditor::SetXTextFunction(YAxisTextFunction function) noexcept
{
    // Null restores the percent text, so the stored pointer can be called without a test. The
    // other setters keep the same rule with their own defaults.
    xTextFunction = function != nullptr ? function : FormatAxisPercent;
}

void YGraphEditor::SetYTextFunction(YAxisTextFunction function) noexcept
{
    yTextFunction = function != nullptr ? function : FormatAxisPercent;
}

void YGraphEditor::SetY2TextFunction(YAxisTextFunction function) noexcept
{
    y2TextFunction = function != nullptr ? function : FormatAxisPercent;
}

void YGraphEditor::SetHintTextFunction(YGraphHintTextFunction function) noexcept
{
    hintTextFunction = function != nullptr ? function : DefaultHintText;
}

YString DefaultHintText(const YGraphEditor* editor, const double point[2])
{
    // Asks the editor for the axis texts, so the hint follows whatever text functions are set.
    YString text = editor->GetXText(point[0]);
    text.Append("\n");
    text.Append(editor->GetYText(point[1]).GetRef());
    return text;
}

void YGraphEditor::SetHint(const YString& text, uint32_t textColor)
{
    hintText = text;
    hintColor = textColor;
    // A new hint follows the mouse again, even if an earlier one had been given a fixed position.
    hintPosition = YPoint{kAtMouse, kAtMouse};
}

// --- Control operations ---------------------------------------------------------------------------

void YGraphEditor::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // Items lie over each other in one plot, so the largest need on each axis counts, not the sum.
    // The label spacing and 30 pixels are the least the plot asks for.
    const YRect m = ComputeMargins();
    int32_t widest = minXLabelSpacing;
    int32_t tallest = 30;
    for (YGraph* item : graphs)
    {
        int32_t w = 0, h = 0;
        item->GetOwnSize(w, h, *this);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    width = m.left + m.right + widest;
    height = m.top + m.bottom + tallest;
}

void YGraphEditor::GetResizableAxes(uint8_t& axes) { axes = 3; }

void YGraphEditor::UpdatePlacement()
{
    // The base placement runs first, because the plot area is worked out from the client
    // rectangle.
    YControl::UpdatePlacement();
    UpdatePlotArea();
}

void YGraphEditor::Actualise()
{
    Invalidate();
    UpdatePlotArea();
}

void YGraphEditor::ResetState()
{
    YGraphEditorBase::ResetState();
    for (YGraph* item : graphs)
        item->ResetState(*this);
}

void YGraphEditor::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    SetHelpDescription(help, "Graph editor", "Graph editor will show and edit one or more graphs.");
    const bool showX = (flags & gef::kShowZoomerX) != 0;
    const bool showY = (flags & gef::kShowZoomerY) != 0;
    if (showX || showY)
        AddHelpItem(help, YString(kLiteral, "<control>Zoomers</control> below and on the right control the zoom "
                                            "amount and position of the view."));
    // The gestures are described when both zoomers are shown, since the texts speak of moving and
    // zooming on both axes.
    if (showX && showY)
    {
        AddHelpItem(help, YString(kLiteral, "<control>Mouse wheel</control> zooms in or out. With "
                                            "<control>Shift</control> it moves the view horizontally, with "
                                            "<control>Ctrl</control> vertically. <control>Alt + right "
                                            "double-click</control> zooms in, <control>Alt + left "
                                            "double-click</control> zooms out."));
        AddHelpItem(help, YString(kLiteral, "<control>Drag a rectangle using the left mouse button while holding "
                                            "Alt</control> zooms into the selected rectangle if possible."));
        AddHelpItem(help, YString(kLiteral, "<control>Drag using the left mouse button while holding Alt and "
                                            "Ctrl</control> to scroll the view. This is impossible when zoomed out "
                                            "all the way."));
    }
    const YHashedName controlName("controlname");
    const YHashedName controlText("control");
    YString sections;
    for (YGraph* item : graphs)
    {
        if ((item->flags & graph_flags::kVisible) == 0)
            continue;
        // Each item fills a scratch node of its own, whose texts are then folded into the editor's
        // entry. An item that gives no control name adds nothing, even if it filled in other
        // entries.
        YXMLNode node;
        item->BuildHelp(node);
        const YXMLAttribute* named = node.FindAttribute(controlName);
        if (named == nullptr)
            continue;
        sections.Append("<header1>");
        sections.Append(named->GetValue().GetString().GetRef());
        sections.Append("</header1>");
        if (const YXMLAttribute* text = node.FindAttribute(controlText); text != nullptr)
            sections.Append(text->GetValue().GetString().GetRef());
        for (YXMLNode* line = node.GetFirstSubItem(); line != nullptr; line = line->GetNext())
        {
            if (CompareNoCase(line->GetName(), YString(kLiteral, "controlitem")) != 0)
                continue;
            sections.Append("<li>");
            sections.Append(line->GetValue().GetString().GetRef());
            sections.Append("</li>");
        }
    }
    if (!sections.IsEmpty())
    {
        // The sections are added to the text already gathered, which setting the attribute
        // directly would replace.
        YString text = help.GetAttributeString(controlText, YString());
        text.Append(sections.GetRef());
        help.SetAttribute(controlText, YVariant(text));
    }
}

int32_t YGraphEditor::HandleEvent(YControlEvent& event)
{
    // The items get a copy with the position in editor coordinates. The caller's event stays
    // unchanged, because the base control at the end is handed the original.
    YControlEvent local = event;
    local.position = YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    const YPoint point = local.position;
    const uint8_t keys = event.modifiers;
    const bool alt = (keys & YControlEvent::kAltKey) != 0;
    const bool ctrl = (keys & YControlEvent::kControlKey) != 0;
    const bool shift = (keys & YControlEvent::kShiftKey) != 0;

    // 1. The zoom gestures, with a zoomer shown.
    if ((flags & (gef::kShowZoomerX | gef::kShowZoomerY)) != 0)
    {
        switch (event.kind)
        {
        case YControlEvent::kLeftDown:
            if (alt && !shift && PlotContains(plotRect, point))
            {
                // The first two values keep the pressed corner and the last two follow the
                // pointer, all in view units. While panning, the first two are the grabbed point.
                zoomRect[0] = zoomRect[2] = ViewX(point.x);
                zoomRect[1] = zoomRect[3] = ViewY(point.y);
                flags |= ctrl ? gef::kPanning : gef::kRectZooming;
                Invalidate();
                return 1;
            }
            break;
        case YControlEvent::kLeftUp:
            Invalidate();
            // The release that ends a pan goes on to the items and the base control, while the one
            // that ends a rectangle is consumed here.
            flags &= ~gef::kPanning;
            if ((flags & gef::kRectZooming) != 0)
            {
                flags &= ~(gef::kRectZooming | gef::kPanning);
                // The drag may have gone in any direction, so the corners are put in order before
                // the size is taken.
                const double x1 = std::min(zoomRect[0], zoomRect[2]);
                const double x2 = std::max(zoomRect[0], zoomRect[2]);
                const double y1 = std::min(zoomRect[1], zoomRect[3]);
                const double y2 = std::max(zoomRect[1], zoomRect[3]);
                zoomRect[0] = x1;
                zoomRect[1] = y1;
                zoomRect[2] = x2;
                zoomRect[3] = y2;
                if (x2 - x1 < kThinnestZoomRect || y2 - y1 < kThinnestZoomRect)
                    return 1;
                // The size goes first, because a window that still spans the full range leaves no
                // room for a position other than 0.
                zoomerX->SetSize(YBoundValue<double>(x2 - x1), false);
                zoomerX->SetPosition(YBoundValue<double>(x1), false);
                zoomerY->SetSize(YBoundValue<double>(y2 - y1), false);
                // The zoomer counts from the top: a rectangle from y 0.2 to 0.5 gives size 0.3 and
                // position 0.5.
                zoomerY->SetPosition(YBoundValue<double>(1.0 - y2), false);
                ReadZoomers();
                return 1;
            }
            break;
        case YControlEvent::kLeftDoubleClick:
        case YControlEvent::kRightDoubleClick:
            if (alt && !ctrl && !shift && PlotContains(plotRect, point))
            {
                if (event.kind == YControlEvent::kLeftDoubleClick)
                    ZoomOutAt(point, 3);
                else
                    ZoomInAt(point, 3);
                return 1;
            }
            break;
        case YControlEvent::kMouseMove:
            if ((flags & (gef::kMouseReadout | gef::kCursorLineX | gef::kCursorLineY)) != 0)
                Invalidate();
            if ((flags & gef::kPanning) != 0)
            {
                // Keeps the grabbed point under the pointer: moving right from 0.5 to 0.6 lowers
                // the horizontal position by 0.1. The vertical difference has the opposite sign
                // because that zoomer runs downwards.
                zoomerX->SetPosition(YBoundValue<double>(zoomerX->GetPosition() + zoomRect[0] - ViewX(point.x)),
                                     false);
                zoomerY->SetPosition(YBoundValue<double>(zoomerY->GetPosition() + ViewY(point.y) - zoomRect[1]),
                                     false);
                ReadZoomers();
                // Measured again in the moved view. This is normally the same point, but once the
                // view has stopped at an edge the pointer has slid on to another one, and that
                // becomes the new anchor, so a move back takes effect at once.
                zoomRect[0] = ViewX(point.x);
                zoomRect[1] = ViewY(point.y);
                return 1;
            }
            if ((flags & gef::kRectZooming) != 0)
            {
                zoomRect[2] = ViewX(point.x);
                zoomRect[3] = ViewY(point.y);
                Invalidate();
                return 1;
            }
            break;
        default:
            break;
        }
    }

    // 2. The items, while there is a plot to work in.
    if (!plotRect.IsEmpty())
    {
        // Items are asked in list order and the first non-zero answer ends the event. The count is
        // read again at each step, so a handler that changes the list does not leave a stale end.
        for (int32_t i = 0; i < graphs.Count(); ++i)
        {
            YGraph* item = graphs[i];
            if (!HasGraphFlags(item, graph_flags::kInteractive | graph_flags::kVisible))
                continue;
            if (const int32_t result = item->HandleEvent(*this, local); result != 0)
                return result;
        }
    }

    // 3. The wheel.
    if (event.kind == YControlEvent::kWheel && !alt)
    {
        const int32_t steps = WheelSteps(event.wheel);
        // Shift and Ctrl held together scroll both axes.
        if (shift || ctrl)
        {
            if (shift)
                zoomerX->Scroll(steps, true);
            if (ctrl)
                zoomerY->Scroll(steps, true);
        }
        else if (event.wheel >= 0)
            ZoomInAt(point, 3);
        else
            ZoomOutAt(point, 3);
        return 1;
    }

    // 4. The arrow keys move the view.
    if (event.kind == YControlEvent::kKeyUp || event.kind == YControlEvent::kKeyDown)
    {
        namespace vk = virtual_keys;
        const int32_t key = event.key;
        if (key == vk::kLeft || key == vk::kRight || key == vk::kUp || key == vk::kDown)
        {
            if (event.kind == YControlEvent::kKeyDown)
            {
                YZoomer* zoomer = key == vk::kLeft || key == vk::kRight ? zoomerX : zoomerY;
                if (YScrollBar* bar = zoomer != nullptr ? zoomer->GetScrollBar() : nullptr)
                {
                    // The sum is formed in 64 bits and held to the bar's range before it is
                    // narrowed, so a large step cannot overflow. Up subtracts because the vertical
                    // bar runs downwards.
                    const int64_t step = bar->GetLineStep();
                    const int64_t moved = int64_t(bar->GetPosition()) + (key == vk::kLeft || key == vk::kUp ? -step : step);
                    bar->SetPosition(int32_t(std::clamp<int64_t>(moved, 0, YZoomer::kBarUnits)), true);
                }
            }
            // The key release is consumed too, so the base control does not see a release without
            // its press.
            return 1;
        }
    }

    // 5. The control's own handling.
    return YControl::HandleEvent(event);
}

int32_t YGraphEditor::GetCursor(YPoint point, void*& customCursor)
{
    customCursor = nullptr;
    // A gesture in progress decides before the items, so the cursor does not change as the drag
    // passes over them.
    if ((flags & gef::kPanning) != 0)
        return kCursorMove;
    if ((flags & gef::kRectZooming) != 0)
        return kCursorCross;
    const YPoint local{point.x - windowOrigin.x, point.y - windowOrigin.y};
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        YGraph* item = graphs[i];
        if (!HasGraphFlags(item, graph_flags::kInteractive | graph_flags::kVisible))
            continue;
        // Any answer but -1 is a cursor index, 0 included.
        if (const int32_t cursor = item->GetCursor(*this, local); cursor != -1)
            return cursor;
    }
    const uint8_t keys = GetKeyState();
    // Shows beforehand what a press with Alt would start: moving with Ctrl, a rectangle without it
    // when both zoomers are shown.
    if ((keys & YControlEvent::kAltKey) != 0 && (keys & YControlEvent::kShiftKey) == 0)
    {
        const bool ctrl = (keys & YControlEvent::kControlKey) != 0;
        if ((flags & gef::kShowZoomerX) != 0)
        {
            if (ctrl)
                return kCursorMove;
            if ((flags & gef::kShowZoomerY) != 0)
                return kCursorCross;
        }
        else if (ctrl && (flags & gef::kShowZoomerY) != 0)
            return kCursorMove;
    }
    // The margins show the one axis that ZoomAt changes there.
    if (local.x < plotRect.left)
        return kCursorNorthSouth;
    if (local.y > plotRect.bottom)
        return kCursorWestEast;
    return YControl::GetCursor(point, customCursor);
}

bool YGraphEditor::SaveWindowState(YXMLNode& element)
{
    bool wrote = YControl::SaveWindowState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        // The state is stored by position in the list, so the items must be added in the same
        // order before loading, or an item would receive another one's state.
        YXMLNode* child = element.GetOrAddSubItem(GraphStateName(i).GetRef());
        if (graphs[i]->SaveState(*child))
            wrote = true;
    }
    return wrote;
}

void YGraphEditor::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i)
    {
        // An item without a stored element keeps its present state, and elements beyond the last
        // item are ignored.
        if (YXMLNode* child = element.FindSubItem(GraphStateName(i).GetRef()))
            graphs[i]->LoadState(*child);
    }
    // The zoomers' stored state may name other totals: the editor's view always spans 0 .. 1.
    for (YZoomer* zoomer : {zoomerX, zoomerY})
        zoomer->SetView(0.0, 1.0, zoomer->GetPosition(), zoomer->GetSize(), false);
    // Brings the view and the items in line with the zoomers' restored state.
    ReadZoomers();
}

// --- Item controls --------------------------------------------------------------------------------

YGraphItemControl::YGraphItemControl(YGraphEditor* owner, YGraph* shown)
    : YControl(owner, YString()), editor(owner), item(shown)
{
    controlType = 1; // "nobackground": the editor's painting shows through
    SetFlag(cf::kPassive, true);
    SetFlag(cf::kTabStop, false);
}

int32_t YGraphItemControl::HandleEvent(YControlEvent& event)
{
    // The event is passed on unchanged, because the editor subtracts its own origin from the
    // position.
    return editor != nullptr ? editor->HandleEvent(event) : YControl::HandleEvent(event);
}

int32_t YGraphItemControl::GetCursor(YPoint point, void*& customCursor)
{
    return editor != nullptr ? editor->GetCursor(point, customCursor) : YControl::GetCursor(point, customCursor);
}

void YGraphItemControl::Paint(YDrawer& drawer)
{
    if (editor == nullptr || item == nullptr || editor->plotRect.IsEmpty())
        return;
    // Items draw in the editor's coordinates, so the drawing is moved back by the item area's
    // corner: with that corner at 39, 0, the editor's pixel 50, 20 lands at 11, 20 in this
    // control.
    YOffsetDrawer shifted(drawer, YPoint{-editor->itemArea.left, -editor->itemArea.top});
    editor->PaintItem(item, shifted);
}

} // namespace corvale
