/*
 * Shows one content panel through a smaller view and moves it by two scroll bars, and builds a
 * modal text window on top of that. UpdatePlacement is the centre: it measures the content, gives
 * each bar its range and offsets the content by the bars' positions. A bar's change event comes
 * back through OnScroll, which lays the container out again. With a caption, the content holds one
 * wrapping text whose height follows its width, so width is settled before height.
 * ShowInformationViewer wraps such a container in a top-level window with its buttons.
 */
#include "gui/standard/containers/YScrollerContainer.h"

#include "core/maps/YHashedName.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr int32_t kScrollerPanelType = 3;
constexpr int32_t kViewerBorder = 10;
constexpr int32_t kViewerTextMinimumWidth = 200;
// The caption alignment bit the text view clears (one line only).
constexpr uint8_t kSingleLineAlignment = 16;
constexpr int32_t kViewerControlType = 1;

} // namespace

YScrollerContainer::YScrollerContainer(YControl* parent, const YString& name, uint8_t mode, int32_t type)
    : YControl(parent, name), scrollMode(mode)
{
    controlType = type;
    auto* corners = new YCornerLayout(this);
    horizontalBar = new YScrollBar(this, YString(kLiteral, "hscrollbar"), YScrollBar::kHorizontal, 0, 100, 0, 10);
    horizontalBar->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnScroll(); });
    corners->bottom.Add(horizontalBar);
    verticalBar = new YScrollBar(this, YString(kLiteral, "vscrollbar"), YScrollBar::kVertical, 0, 100, 0, 10);
    verticalBar->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnScroll(); });
    corners->right.Add(verticalBar);
    content = new YPanel(this, YString(kLiteral, "ScrollerContainer"), false);
    // The container places the content itself; its placed size is no floor of the container's.
    SetFlag(cf::kMinimalCoversFreeChildren, false);
}

YScrollerContainer::YScrollerContainer(YControl* parent, const YString& name, const YSharedCaption& caption, bool fit)
    : YScrollerContainer(parent, name, kScrollVertical, kScrollerPanelType)
{
    new YOccupyBorderLayout(this, kViewerBorder, kViewerBorder, kViewerBorder, kViewerBorder);
    YSharedCaption shown = caption;
    shown.Edit().alignment = uint8_t(shown.Get()->alignment & ~kSingleLineAlignment);
    text = new YStaticText(content, YString(kLiteral, "static"), shown, true);
    text->layoutRatio = YPoint{100, 100};
    text->minimalClientSize.width = kViewerTextMinimumWidth;
    SetClientControl(content, text);
    scrollerFlags |= kWheelAlwaysScrolls;
    // Last, because FitText measures with the text control and overwrites its minimum size.
    if (fit)
        FitText(shown);
}

// The bars' handlers capture this, so they are cut before the members they use go.
YScrollerContainer::~YScrollerContainer() { UnsubscribeAll(); }

YSize YScrollerContainer::ComputeFittedTextSize(const YSharedCaption& caption, YDrawer& drawer, int32_t halfWidth,
                                                int32_t halfHeight, double scale)
{
    int32_t w = 0;
    int32_t h = 0;
    caption.GetSize(drawer, w, h);
    double width = 0.0;
    double height = 0.0;
    bool done = false;
    if (w > halfWidth)
    {
        const int32_t wrapped = caption.GetHeightForWidth(drawer, halfWidth);
        // Even wrapped, the text is too tall for half the work area: it gets exactly that size and
        // the vertical bar reaches the rest.
        if (wrapped > halfHeight)
        {
            width = halfWidth;
            height = halfHeight;
            done = true;
        }
        else
        {
            w = halfWidth;
            h = wrapped;
        }
    }
    if (!done)
    {
        // An aspect like that of the screen's half, never wider than it; a text is widened
        // towards that aspect, never wrapped narrower than it already is.
        const double aspectWidth = halfHeight > 0 ? std::sqrt(double(halfWidth) * h * w / halfHeight) : double(w);
        // Keeps the text's area w * h while matching the aspect: 400 by 400 in halves of 800 by
        // 450 gives sqrt(800 * 400 * 400 / 450) = 533.3, so the width is 533 and the height is
        // measured anew.
        width = std::floor(std::min(double(halfWidth), std::max(double(w), aspectWidth)));
        height = caption.GetHeightForWidth(drawer, int32_t(width));
    }
    if (!(scale > 0.0))
        scale = 1.0;
    // Back to unscaled units, since ComputeOwnSize scales the text's minimum width up again.
    return YSize{int32_t(std::lround(width / scale)), int32_t(std::lround(height / scale))};
}

void YScrollerContainer::FitText(const YSharedCaption& caption)
{
    // Edges are inclusive, so this is an empty area: (-1 - 0 + 1) / 2 = 0. Without a window system
    // both halves stay 0.
    YRect area{0, 0, -1, -1};
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->GetWindowWorkArea(area, GetWindow() != nullptr ? GetWindow() : this);
    const int32_t halfWidth = (area.right - area.left + 1) / 2;
    const int32_t halfHeight = (area.bottom - area.top + 1) / 2;
    YLook* look = GetLook();
    const double scale = look != nullptr ? look->GetScaleFactor() : 1.0;
    YControlPaintContext context(text);
    const YSize fitted = ComputeFittedTextSize(caption, context.GetDrawer(), halfWidth, halfHeight, scale);
    text->minimalClientSize = fitted;
    minimalClientSize = fitted;
}

void YScrollerContainer::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    if (const YXMLAttribute* shown = definition.FindAttribute(YHashedName("hscrollbar")))
        horizontalBar->SetVisible(shown->GetValue().GetInt() != 0);
    if (const YXMLAttribute* shown = definition.FindAttribute(YHashedName("vscrollbar")))
        verticalBar->SetVisible(shown->GetValue().GetInt() != 0);
}

void YScrollerContainer::OnScroll()
{
    // The content's position comes from the bars, so the layout is redone before the repaint is
    // asked for.
    Relayout();
    Invalidate();
    UpdateWindowNow();
}

void YScrollerContainer::ComputeOwnSize(int32_t& width, int32_t& height)
{
    if (!IsScrolling(kScrollHorizontal))
    {
        width = content->minimalSize.width;
        // The text view's text wraps to the width it gets: it asks for its minimum client width,
        // not the width of its text on one line.
        if (text != nullptr)
        {
            YLook* look = text->GetLook();
            const int32_t minimum = text->minimalClientSize.width;
            width = look != nullptr ? look->ScaleValue(minimum) : minimum;
        }
    }
    if (!IsScrolling(kScrollVertical))
        height = content->minimalSize.height;
}

void YScrollerContainer::UpdatePlacement()
{
    const bool horizontal = IsScrolling(kScrollHorizontal);
    const bool vertical = IsScrolling(kScrollVertical);
    if (horizontalBar->IsVisible() != horizontal)
        horizontalBar->SetVisible(horizontal);
    if (verticalBar->IsVisible() != vertical)
        verticalBar->SetVisible(vertical);
    const bool scrolling = (scrollerFlags & kScrollingOn) != 0;
    // While scrolling, the content is not the client control, because its size and position are
    // set by hand further down.
    SetClientControl(this, scrolling ? nullptr : content);

    // The content's sizes as if the window were not laid out yet, so that they are measured
    // afresh rather than kept.
    YControl* top = GetWindow();
    const bool laidOut = top != nullptr && top->HasFlag(cf::kLaidOut);
    if (laidOut)
        top->SetFlag(cf::kLaidOut, false);
    content->ComputeSizes();
    if (laidOut)
        top->SetFlag(cf::kLaidOut, true);
    YControl::UpdatePlacement();
    if (!scrolling)
    {
        content->layoutOffset = YPoint{};
        return;
    }

    const YRect view = clientArea;
    const int32_t viewWidth = view.right - view.left + 1;
    const int32_t viewHeight = view.bottom - view.top + 1;
    // Prepares one bar and returns the content's extent along it: 500 in a view of 300 stays 500,
    // 200 is stretched to 300, and a hidden bar gives 300 whatever the content asks.
    const auto fit = [](YScrollBar* bar, int32_t minimum, int32_t extent) {
        // Neither call notifies, since the change event would run OnScroll and lay out again from
        // inside this placement. The old position is kept where the new range allows it; content
        // that fits goes back to 0.
        if (bar->IsVisible() && minimum > extent)
            bar->SetRange(0, minimum, bar->GetPosition(), extent, false);
        else
            bar->Reset(false);
        return bar->IsVisible() ? std::max(minimum, extent) : extent;
    };
    const int32_t width = fit(horizontalBar, content->minimalSize.width, viewWidth);
    // A view starting at 10 and scrolled to 40 puts the content at -30, its first 40 units left of
    // the view.
    content->position.x = view.left - horizontalBar->GetPosition();
    if ((scrollerFlags & kPlaceTwice) != 0)
    {
        // Places the children at the final width with a provisional height of at least 1, so that
        // the sizes computed next reflect that width.
        content->SetSize(YSize{width, std::max(content->size.height, 1)});
        content->UpdatePlacementTree();
        content->ComputeSizes();
    }
    int32_t minimumHeight = content->minimalSize.height;
    if (text != nullptr && text->IsVisible())
    {
        // The text view's text wraps to the content's width: its height follows it.
        YControlPaintContext context(text);
        const YSharedCaption shown = text->GetCaptionCopy();
        minimumHeight = std::max(minimumHeight, shown.GetHeightForWidth(context.GetDrawer(), width));
    }
    const int32_t height = fit(verticalBar, minimumHeight, viewHeight);
    content->position.y = view.top - verticalBar->GetPosition();
    content->SetSize(YSize{width, height});
    content->UpdatePlacementTree();
}

void YScrollerContainer::Actualise()
{
    content->ComputeSizes();
    Relayout();
}

int32_t YScrollerContainer::HandleEvent(YControlEvent& event)
{
    const uint8_t keys = YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey;
    // Without the flag, the wheel scrolls here only with Control, Alt or Shift held; otherwise the
    // event goes to the base handler.
    if (event.kind == YControlEvent::kWheel &&
        ((scrollerFlags & kWheelAlwaysScrolls) != 0 || (event.modifiers & keys) != 0))
    {
        // A bar consumes every wheel event, even at its end, so the horizontal bar gets one only
        // when the vertical axis is not scrolling.
        if (IsScrolling(kScrollVertical) && verticalBar->HandleEvent(event) != 0)
            return 1;
        if ((scrollMode & kScrollHorizontal) != 0 && horizontalBar->HandleEvent(event) != 0)
            return 1;
    }
    return YControl::HandleEvent(event);
}

// --- Information viewer -------------------------------------------------------------------------------

YInformationViewer::YInformationViewer(YControl* owner, const YString& name, const YSharedCaption& caption,
                                       const YString& title, bool okCancel, const YSharedCaption& okCaption,
                                       const YSharedCaption& cancelCaption)
    : YControl(YPopupWindow::GetPopupParent(owner), name)
{
    // An owner flagged as a window container is not passed on as the owner window; null is used
    // then, as for no owner.
    YControl* ownerWindow = owner != nullptr && !owner->HasFlag(cf::kWindowContainer) ? owner : nullptr;
    InitTopLevelWindow(ownerWindow, title.IsEmpty() ? YString(kLiteral, "Information") : title, 0, YPoint{},
                       YSize{}, false);
    // Built after the window is set up: with fit true, its constructor already asks for the
    // window, its work area and its look.
    viewer = new YScrollerContainer(this, YString(kLiteral, "viewer"), caption, true);
    viewer->controlType = kViewerControlType;
    SetClientControl(this, viewer);
    if (okCancel)
        AddOkCancelButtons(*this, 0, nullptr, okCaption, cancelCaption);
    else
        AddCloseButton(*this, YSharedCaption());
}

YInformationViewer::~YInformationViewer() = default;

bool ShowInformationViewer(YControl* owner, const YSharedCaption& caption, const YString& title, bool okCancel)
{
    std::unique_ptr<YInformationViewer> viewer(new YInformationViewer(
        owner, YString(kLiteral, "InformationViewer"), caption, title, okCancel, YSharedCaption(), YSharedCaption()));
    // Only the result 1 gives true; any other result gives false. The window is destroyed on
    // return, also when ShowModal throws.
    return viewer->ShowModal() == 1;
}

} // namespace corvale
