/*
 * Flattens the open part of a node tree into a list of equally high rows, then scrolls, paints and
 * hit-tests by row index. RebuildRows fills that list and must run after open states or the root
 * change, because painting, presses and keys read the list and would otherwise show the old shape.
 * Layout calls it through UpdatePlacement, user actions through Actualise. Until a layout gives
 * the rows a height, input is swallowed and a node to be shown waits in pendingNode. User changes
 * go to listeners through the global event queue, not by direct calls.
 */
#include "gui/standard/lists/YTreeControl.h"

#include "core/numbers/YRounding.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "gui/standard/YAlternateColors.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

namespace vk = virtual_keys;
constexpr int32_t kTreeKeySpace = 0x20;

constexpr int32_t kMetricTreeItemHeight = 10;
constexpr int32_t kMetricTreeCheckBoxSize = 11;
constexpr int32_t kCursorLink = 4;
// Joined to a copy of the node's state bits while its row is painted; it is not stored in the
// node.
constexpr uint8_t kRowCurrent = 0x08;

// Edges are inclusive. Rectangles that do not overlap give an inverted result, so callers test
// IsEmpty before using it.
YRect TreeIntersect(const YRect& a, const YRect& b) noexcept
{
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// The right and bottom edges belong to the rectangle: with left 0 and right 99, x = 99 is inside
// and x = 100 is not.
bool TreeContains(const YRect& rect, YPoint point) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

bool IsTreeNavigationKey(int32_t key) noexcept
{
    switch (key)
    {
    case vk::kEnter:
    case kTreeKeySpace:
    case vk::kPageUp:
    case vk::kPageDown:
    case vk::kEnd:
    case vk::kHome:
    case vk::kUp:
    case vk::kDown:
        return true;
    default:
        return false;
    }
}

} // namespace

YTreeControl::YTreeControl(YControl* parent, const YString& name) : YListControl(parent, name)
{
    controlType = 4;
    // The layout scales it.
    if (YLook* look = GetLook())
        fixedItemHeight = look->GetMetric(kMetricTreeItemHeight);
    // Row rectangles are computed from the scroll position on demand, so a scroll needs a repaint
    // but no rebuild.
    scrollBar->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { Invalidate(); });
}

YTreeControl::~YTreeControl()
{
    // A root that is not owned stays with whoever installed it. The flag is read at this moment,
    // so changing it while a root is installed changes who must delete that root.
    if ((treeFlags & kOwnsRoot) != 0)
        delete root;
    root = nullptr;
    current = nullptr;
    pendingNode = nullptr;
}

YTreeNode* YTreeControl::CreateNode() { return new YTreeNode(); }

void YTreeControl::SetRoot(YTreeNode* node)
{
    // Without this test, installing the same owned root again would delete the tree that has just
    // been installed.
    if (node == root)
        return;
    YTreeNode* previous = root;
    root = node;
    // The current node, the pending node and the rows point into the old tree, so they are dropped
    // before it is deleted.
    current = nullptr;
    pendingNode = nullptr;
    rows.Clear(true);
    if ((treeFlags & kOwnsRoot) != 0)
        delete previous;
    const YControl* owner = GetWindow();
    // Before the window is laid out the rows simply stay empty; the placement pass builds them
    // later.
    if (owner != nullptr && owner->HasFlag(control_flags::kLaidOut))
    {
        Actualise();
        Invalidate();
    }
}

YTreeNode* YTreeControl::CreateRoot()
{
    YTreeNode* node = CreateNode();
    SetRoot(node);
    return node;
}

YTreeNode* YTreeControl::GetRow(int32_t index) const noexcept
{
    return index >= 0 && index < rows.Count() ? rows[index] : nullptr;
}

// A linear search over the visible rows. A node inside a closed branch has no row, so -1 does not
// mean that it is outside the tree.
int32_t YTreeControl::FindRow(const YTreeNode* node) const noexcept
{
    if (node == nullptr)
        return -1;
    for (int32_t i = 0; i < rows.Count(); ++i)
        if (rows[i] == node)
            return i;
    return -1;
}

int32_t YTreeControl::GetLevel(const YTreeNode* node) const noexcept
{
    return ShowsRoot() ? node->GetDepth() + 1 : node->GetDepth();
}

void YTreeControl::UpdateRowMetrics()
{
    YLook* look = GetLook();
    if (look == nullptr)
        return;
    int32_t fontHeight = 0;
    if (YFont* font = look->GetFont(fontIndex, this, 0); font != nullptr && font->GetFace() != nullptr)
        fontHeight = font->GetFace()->lineHeight;
    // The item height is scaled here unless it is marked as physical pixels. The row takes the
    // largest of font, item and style heights, so a small item height cannot cut the text: 16, 18
    // and 20 give 20.
    const int32_t item = (listFlags & kPhysicalItemHeight) != 0 ? fixedItemHeight : look->ScaleSize(fixedItemHeight);
    rowHeight = std::max({fontHeight, item, look->ScaleSize(look->GetMetric(kMetricTreeItemHeight))});
    checkBoxSize = look->ScaleValue(look->GetMetric(kMetricTreeCheckBoxSize));
    rowScale = look->GetScaleFactor();
}

// Each distance is rounded on its own, so painting and hit testing must add up the same rounded
// parts to meet at the same pixel. At scale 1.5 an indent of 14 becomes 21; a scale within 0.01 of
// 1 leaves the value as it is.
int32_t YTreeControl::RowPixels(int32_t pixels) const noexcept
{
    if (std::fabs(rowScale - 1.0) < 0.01)
        return pixels;
    return SaturateToInt32(int64_t(std::nearbyint(double(pixels) * rowScale)));
}

void YTreeControl::RebuildRows()
{
    UpdateRowMetrics();
    rows.Clear(true);
    YTreeNode* start = nullptr;
    // A hidden root never enters the walk below, so its children are read here.
    if (root != nullptr && !ShowsRoot())
        ScanNode(root);
    if (root != nullptr)
        start = ShowsRoot() ? root : (root->HasChildren() ? root->GetChild(0) : nullptr);
    bool currentMet = false;
    if (start != nullptr)
    {
        // The stack is a member shared with SetOpenBelow and ClearStates. An override of ScanNode
        // runs in the middle of this walk and must not call either of them, or start another
        // rebuild, because each clears the stack.
        walk.Clear(true);
        walk.Add(start);
        while (!walk.IsEmpty())
        {
            YTreeNode* node = walk[walk.Count() - 1];
            walk.RemoveAt(walk.Count() - 1);
            rows.Add(node);
            currentMet = currentMet || node == current;
            if (!node->IsOpen())
                continue;
            ScanNode(node);
            // Children are pushed last to first, so the first one is popped next and rows come out
            // in display order. For an open A with children B and C the stack receives C, B; B and
            // its open branch are listed before C.
            for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
                walk.Add(node->GetChild(i));
        }
    }
    // Taken before current is replaced. Having no current node also counts as kept, so the first
    // automatic choice does not by itself force a scroll.
    const bool kept = currentMet || current == nullptr;
    if (!currentMet)
        current = rows.IsEmpty() ? nullptr : rows[0];
    if (pendingNode != nullptr)
    {
        YTreeNode* waiting = pendingNode;
        // Cleared before the call, because EnsureNodeVisible may rebuild the rows again and would
        // otherwise find the same node still waiting. It sets the field again if the rows still
        // have no height.
        pendingNode = nullptr;
        EnsureNodeVisible(waiting);
    }
    // The scroll range is in pixels, not rows: 10 rows of 20 pixels give 0 to 199. The product is
    // 64-bit so that a long list saturates instead of overflowing.
    const int64_t total = int64_t(rows.Count()) * std::max(rowHeight, 0);
    const int32_t page = SaturateToInt32(GetRowsAreaHeight());
    scrollBar->SetRange(0, SaturateToInt32(total - 1), scrollBar->GetPosition(), page, false);
    // A placement pass that kept the current node leaves the user's scroll position alone;
    // otherwise the current node is scrolled into view.
    if (!(kept && HasFlag(control_flags::kPlacedInPass)))
        EnsureNodeVisible(current);
}

void YTreeControl::SetCurrentNode(YTreeNode* node) noexcept
{
    current = node;
    // A node still waiting from earlier would scroll the view away from the new current node at
    // the next rebuild.
    if (pendingNode != node)
        pendingNode = nullptr;
}

void YTreeControl::EnsureNodeVisible(YTreeNode* node)
{
    if (node == nullptr)
        return;
    int32_t index = FindRow(node);
    if (index < 0)
    {
        // Only the ancestors are opened; the node's own open state stays as it was.
        for (YTreeNode* up = node->GetParent(); up != nullptr; up = up->GetParent())
            up->SetOpen(true);
        Actualise();
        index = FindRow(node);
        // Still without a row after its path was opened, for example a hidden root or a node that
        // does not belong to this tree.
        if (index < 0)
            return;
    }
    if (rowHeight <= 0)
    {
        pendingNode = node;
        return;
    }
    ScrollRowIntoView(index);
}

void YTreeControl::ScrollRowIntoView(int32_t index)
{
    if (rows.IsEmpty() || rowHeight <= 0)
        return;
    index = std::clamp(index, 0, rows.Count() - 1);
    const int64_t top = int64_t(index) * rowHeight;
    scrollBar->EnsureVisible(SaturateToInt32(top), SaturateToInt32(top + rowHeight), true);
    Invalidate();
}

void YTreeControl::ScrollToRow(int32_t index) { ScrollRowIntoView(index); }

void YTreeControl::PostSelection()
{
    // Queued, so listeners do not run inside the click or key handling that is still changing the
    // tree.
    onSelect.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YTreeControl::PostNodeEvent(YEvent<YTreeNodePayload>& event, YTreeNode* node)
{
    event.ExecuteLater(&GetGlobalEventQueue(), YTreeNodePayload{nullptr, this, 0, node});
}

void YTreeControl::SelectRow(int32_t index, bool notify)
{
    YTreeNode* node = GetRow(index);
    // An index outside the rows gives null here. The arrow keys rely on this: Up on row 0 asks for
    // row -1 and nothing happens.
    if (node == nullptr || node == current)
        return;
    current = node;
    EnsureNodeVisible(node);
    Invalidate();
    if (notify)
        PostSelection();
}

YRect YTreeControl::GetRowRect(int32_t index) const noexcept
{
    // With a client top of 0, a row height of 20 and a scroll position of 30, row 2 starts at 40 -
    // 30 = 10 and ends at 29, both edges included. The result may lie outside the client area.
    const int64_t top = int64_t(clientRect.top) + int64_t(index) * rowHeight - GetScrollPosition();
    return YRect{clientRect.left, SaturateToInt32(top), clientRect.right, SaturateToInt32(top + rowHeight - 1)};
}

void YTreeControl::InvalidateNode(const YTreeNode* node)
{
    const int32_t index = FindRow(node);
    if (index < 0 || rowHeight <= 0)
        return;
    const YRect rect = TreeIntersect(GetRowRect(index), clientRect);
    if (!rect.IsEmpty())
        InvalidateRect(rect);
}

void YTreeControl::ToggleCheck(YTreeNode* node)
{
    if (node == nullptr || !node->IsEnabled())
        return;
    // Any non-zero state, not just 1, goes back to 0.
    node->SetCheck(node->GetCheck() == 0 ? 1 : 0);
    InvalidateNode(node);
    PostNodeEvent(onCheckChanged, node);
}

void YTreeControl::ToggleOpen(YTreeNode* node)
{
    if (node == nullptr || !MayOpen(node))
        return;
    if (node->IsOpen())
    {
        node->SetOpen(false);
        // The selection and the pending node must leave the branch before ForgetNode, since an
        // override may let go of the children there.
        if (current != nullptr && current->IsDescendantOf(node))
            current = node;
        if (pendingNode != nullptr && pendingNode->IsDescendantOf(node))
            pendingNode = nullptr;
        ForgetNode(node);
    }
    else
    {
        node->SetOpen(true);
        // Children are read before the last one is asked for, so a tree that fills its branches on
        // opening can scroll to them.
        ScanNode(node);
        // The last child first, then the node: the branch shows as far as it fits below the node.
        if (node->HasChildren())
            EnsureNodeVisible(node->GetChild(node->GetChildCount() - 1));
        EnsureNodeVisible(node);
    }
    Actualise();
    PostNodeEvent(onOpenChanged, node);
    // Posted on every open or close, even when the current node stayed the same.
    PostSelection();
}

void YTreeControl::SetOpenBelow(YTreeNode* node, bool open, bool actualise)
{
    if (node == nullptr)
        node = root;
    if (node == nullptr)
        return;
    // Opening reaches the whole branch, but closing touches only the direct children, so deeper
    // nodes keep their open state and show it again once their parents are reopened. ScanNode is
    // not called here; only children already present are reached.
    if (open)
    {
        walk.Clear(true);
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            walk.Add(node->GetChild(i));
        while (!walk.IsEmpty())
        {
            YTreeNode* below = walk[walk.Count() - 1];
            walk.RemoveAt(walk.Count() - 1);
            below->SetOpen(true);
            for (int32_t i = 0; i < below->GetChildCount(); ++i)
                walk.Add(below->GetChild(i));
        }
    }
    else
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            node->GetChild(i)->SetOpen(false);
    // The ancestors get the same state, so closing a deep node also closes the path above it. With
    // actualise false the rows stay as they were until the caller rebuilds them.
    for (YTreeNode* up = node; up != nullptr; up = up->GetParent())
        up->SetOpen(open);
    if (actualise)
        Actualise();
}

// Changes the node states without rebuilding the rows or posting events, so the caller has to
// refresh the tree.
void YTreeControl::ClearStates(YTreeNode* node)
{
    if (node == nullptr)
        return;
    walk.Clear(true);
    walk.Add(node);
    while (!walk.IsEmpty())
    {
        YTreeNode* below = walk[walk.Count() - 1];
        walk.RemoveAt(walk.Count() - 1);
        below->SetOpen(false);
        below->SetCheck(0);
        for (int32_t i = 0; i < below->GetChildCount(); ++i)
            walk.Add(below->GetChild(i));
    }
}

void YTreeControl::LoadDefinition(const YXMLNode& definition)
{
    YListControl::LoadDefinition(definition);
    // A definition without the attribute leaves the present setting alone.
    if (const YXMLAttribute* show = definition.FindAttribute("showroot"))
        treeFlags = show->GetValue().GetInt() != 0 ? uint8_t(treeFlags | kShowRoot) : uint8_t(treeFlags & ~kShowRoot);
}

void YTreeControl::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // The size may be asked for before any rebuild, so the row height is computed first. Five
    // minimum rows of 20 pixels ask for a height of 100; the width is left at 0.
    UpdateRowMetrics();
    width = 0;
    height = SaturateToInt32(int64_t(minVisibleRows) * rowHeight);
}

void YTreeControl::UpdatePlacement()
{
    YListControl::UpdatePlacement();
    // Follows the base placement because the rebuild measures the rows area to set the scroll
    // bar's page.
    RebuildRows();
}

void YTreeControl::Actualise()
{
    RebuildRows();
    YControl::Invalidate();
}

// --- Geometry and input ---------------------------------------------------------------------------

int32_t YTreeControl::GetCaptionLeft(const YTreeNode* node, int32_t rowLeft) const noexcept
{
    // With the default margin 2 and indent 14 at scale 1, a level 1 node in a row starting at x =
    // 2 has its caption at 2 + 2 + 14 = 18.
    return SaturateToInt32(int64_t(rowLeft) + RowPixels(leftMargin) + int64_t(GetLevel(node)) * RowPixels(indent));
}

int32_t YTreeControl::RowAtPoint(YPoint point) const noexcept
{
    // Before the first layout the rows have no height: every point lies outside them.
    if (rowHeight <= 0 || !TreeContains(clientRect, point))
        return -1;
    // The inverse of GetRowRect: with a client top of 0 and a scroll position of 30, y = 15 lies
    // 45 pixels down the list, which is row 2 at a height of 20.
    const int64_t down = int64_t(point.y) - clientRect.top + GetScrollPosition();
    // The strip below the whole rows shows no row.
    if (down < 0 || (wholeRows && int64_t(point.y) - clientRect.top >= GetRowsAreaHeight()))
        return -1;
    const int64_t row = down / rowHeight;
    return row < rows.Count() ? static_cast<int32_t>(row) : -1;
}

// The hit areas follow the painted row, whose rectangle is the row inset by 2 pixels.
bool YTreeControl::IsOverCheckBox(const YTreeNode* node, YPoint point) const noexcept
{
    if (!ShowsCheckBoxes() || !node->ShowsCheckBox())
        return false;
    const int64_t left = GetCaptionLeft(node, clientRect.left + 2);
    return point.x >= left && point.x < left + checkBoxSize;
}

bool YTreeControl::IsOverExpander(const YTreeNode* node, YPoint point) const noexcept
{
    if (!MayOpen(node))
        return false;
    // The expander's hit area is the whole indent step left of the caption, wider than the painted
    // box. At level 1 with the defaults and a client left of 0 it covers x = 4 to 17, and the
    // caption or check box starts at 18.
    const int64_t left =
        int64_t(clientRect.left) + 2 + RowPixels(leftMargin) + (int64_t(GetLevel(node)) - 1) * RowPixels(indent);
    return point.x >= left && point.x < left + RowPixels(indent);
}

int32_t YTreeControl::HandlePress(YControlEvent& event)
{
    // Before the first layout the rows have no height: the press lies outside them.
    if (rowHeight <= 0)
        return 1;
    // Event positions are relative to the window, while the row rectangles and hit tests use
    // control coordinates.
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    if (!TreeContains(clientRect, local))
        return YListControl::HandleEvent(event);
    const int32_t index = RowAtPoint(local);
    if (index < 0)
        return 1;
    YTreeNode* node = rows[index];
    // Check box and expander are tested before selection, so a press on them does not select the
    // row. A press on a disabled node's box is still consumed, though nothing toggles.
    if (IsOverCheckBox(node, local))
    {
        ToggleCheck(node);
        return 1;
    }
    if (IsOverExpander(node, local))
    {
        ToggleOpen(node);
        return 1;
    }
    if ((treeFlags & kOpenPathOnSelect) == 0)
    {
        SelectRow(index, true);
        if (event.kind == YControlEvent::kLeftDoubleClick)
            ToggleOpen(node);
        return 1;
    }
    // Branches close first because the clicked node's own branch is among them; the loop below
    // then opens its path again.
    if ((treeFlags & kCloseOtherBranches) != 0)
        CloseOtherBranches(node);
    for (YTreeNode* up = node->GetParent(); up != nullptr; up = up->GetParent())
        up->SetOpen(true);
    // The index belongs to the rows as they were at the press, so the selection must come before
    // Actualise renumbers them. The node is then looked up anew to scroll to its new place.
    SelectRow(index, true);
    Actualise();
    EnsureNodeVisible(node);
    return 1;
}

void YTreeControl::CloseOtherBranches(YTreeNode*)
{
    // Relies on HandleEvent having ruled out a null root. Only the first level closes; deeper
    // nodes keep their open state.
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        root->GetChild(i)->SetOpen(false);
}

int32_t YTreeControl::HandleKey(YControlEvent& event)
{
    // Before the first layout the rows have no height: navigation waits for it.
    if (rowHeight <= 0)
        return 1;
    const int32_t count = rows.Count();
    // HandleEvent lets keys through only with a current node, so the cases below use it without a
    // test.
    const int32_t index = FindRow(current);
    const auto go = [&](int64_t target) {
        SelectRow(static_cast<int32_t>(target), true);
        return 1;
    };
    switch (event.key)
    {
    case vk::kEnter:
        ToggleOpen(current);
        return 1;
    case kTreeKeySpace:
        if (ShowsCheckBoxes() && current->ShowsCheckBox())
            ToggleCheck(current);
        else
            ToggleOpen(current);
        return 1;
    case vk::kPageUp:
    case vk::kPageDown:
    {
        // Whole rows only: a page of 95 pixels with rows of 20 moves by 4. The target is clamped,
        // so paging up from row 2 stops at row 0 instead of being refused.
        const int64_t step = scrollBar->GetPage() / rowHeight;
        const int64_t target = event.key == vk::kPageUp ? int64_t(index) - step : int64_t(index) + step;
        return go(std::clamp<int64_t>(target, 0, count - 1));
    }
    case vk::kEnd:
        return go(int64_t(count) - 1);
    case vk::kHome:
        return go(0);
    case vk::kUp:
        return go(int64_t(index) - 1);
    case vk::kDown:
        return go(int64_t(index) + 1);
    default:
        return 1;
    }
}

int32_t YTreeControl::HandleEvent(YControlEvent& event)
{
    if (root == nullptr)
        return YListControl::HandleEvent(event);
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
        return HandlePress(event);
    case YControlEvent::kWheel:
        // A wheel turn with Ctrl, Alt or Shift held is not a scroll and goes to the base control.
        if ((event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey)) != 0)
            break;
        return scrollBar->HandleEvent(event);
    case YControlEvent::kKeyDown:
        if (current != nullptr && IsTreeNavigationKey(event.key))
            return HandleKey(event);
        break;
    case YControlEvent::kKeyUp:
        // The release of a navigation key is consumed too, even when there is no current node and
        // the press went to the base control.
        if (IsTreeNavigationKey(event.key))
            return 1;
        break;
    default:
        break;
    }
    return YListControl::HandleEvent(event);
}

int32_t YTreeControl::GetCursor(YPoint point, void*& customCursor)
{
    // The point is already in control coordinates here, unlike the event position in HandlePress.
    const int32_t index = root != nullptr ? RowAtPoint(point) : -1;
    if (index >= 0 && (IsOverCheckBox(rows[index], point) || IsOverExpander(rows[index], point)))
    {
        customCursor = nullptr;
        return kCursorLink;
    }
    return YListControl::GetCursor(point, customCursor);
}

// --- Painting --------------------------------------------------------------------------------------

void YTreeControl::Paint(YDrawer& drawer)
{
    if (root == nullptr || rowHeight <= 0 || rows.IsEmpty())
        return;
    YRect saved;
    drawer.GetClipRect(saved);
    YRect rowsArea = clientRect;
    rowsArea.bottom = SaturateToInt32(std::min<int64_t>(clientRect.bottom, clientRect.top + GetRowsAreaHeight() - 1));
    const YRect control = TreeIntersect(rowsArea, saved);
    // Starts at the row cut by the top edge: a scroll position of 45 with rows of 20 gives row 2,
    // whose top is 5 pixels above the client area.
    const int64_t first = std::max(GetScrollPosition(), 0) / rowHeight;
    for (int64_t i = first; i < rows.Count(); ++i)
    {
        const YRect row = GetRowRect(static_cast<int32_t>(i));
        // Rows run downwards, so the first one below the clip ends the loop. With wholeRows a row
        // that does not fit completely ends it as well.
        if (row.top > control.bottom || (wholeRows && row.bottom > rowsArea.bottom))
            break;
        const YRect clip = TreeIntersect(row, control);
        if (clip.IsEmpty())
            continue;
        drawer.SetClipRect(clip);
        PaintRow(drawer, YRect{row.left + 2, row.top, row.right - 2, row.bottom}, clientRect, static_cast<int32_t>(i));
    }
    // Each row narrowed the clip, so the caller's rectangle is put back.
    drawer.SetClipRect(saved);
}

void YTreeControl::PaintRow(YDrawer& drawer, const YRect& rowRect, const YRect&, int32_t index)
{
    YTreeNode* node = GetRow(index);
    if (node == nullptr)
        return;
    YLook* look = GetLook();
    const bool isCurrent = node == current;
    uint8_t flags = node->state;
    // A disabled current node is painted without the current bit.
    if (isCurrent && node->IsEnabled())
        flags = uint8_t(flags | kRowCurrent);
    uint8_t savedState = 0;
    drawer.GetState(savedState);
    if (!node->IsEnabled())
        drawer.SetState(uint8_t(savedState & ~0x01));
    const int32_t textLeft = GetCaptionLeft(node, rowRect.left);
    // The selection marks the caption, not the lines and expanders before it; the caption takes
    // the colours the selection asks for, which stop with the row.
    const bool copy = HasFlag(control_flags::kBackgroundBrightPaint);
    if (look != nullptr)
        PaintListRowAndTakeColors(*look, drawer, this,
                                  YRect{std::max(rowRect.left, textLeft - 2), rowRect.top, rowRect.right, rowRect.bottom},
                                  flags, isCurrent);
    // Painting the selection may change this flag. The new value is kept for the caption and check
    // mark, while the lines and expander are drawn with the old one.
    const bool selectionCopy = HasFlag(control_flags::kBackgroundBrightPaint);
    SetFlag(control_flags::kBackgroundBrightPaint, copy);

    int32_t captionLeft = textLeft;
    YRect box;
    const bool withBox = ShowsCheckBoxes() && node->ShowsCheckBox();
    if (withBox)
    {
        // Centres the box in the row: a row of 20 and a box of 13 leave (20 - 13) / 2 = 3 pixels
        // above it.
        const int32_t top = rowRect.top + (rowHeight - checkBoxSize) / 2;
        box = YRect{textLeft, top, textLeft + checkBoxSize - 1, top + checkBoxSize - 1};
        captionLeft = SaturateToInt32(int64_t(textLeft) + checkBoxSize + RowPixels(captionGap));
    }
    if (drawLines != 0 && look != nullptr)
    {
        const int32_t middle = rowRect.top + rowHeight / 2;
        const int32_t step = RowPixels(indent);
        int32_t x = SaturateToInt32(int64_t(rowRect.left) + RowPixels(leftMargin) + (int64_t(GetLevel(node)) - 1) * step +
                                    RowPixels(connectorOffset));
        // The vertical line runs on to the row's bottom only if a sibling follows; for the last
        // child it stops at the middle, forming a corner.
        look->PaintTreeLine(drawer, YTreeLine{this, YPoint{x, rowRect.top},
                                              YPoint{x, node->GetNextSibling() != nullptr ? rowRect.bottom : middle}});
        look->PaintTreeLine(drawer, YTreeLine{this, YPoint{x, middle}, YPoint{textLeft - RowPixels(captionGap), middle}});
        if (MayOpen(node))
        {
            const int32_t side = RowPixels(expanderSize);
            // Inclusive edges around the connector: at x = 9 and side 9 the box runs from 5 to 13.
            const YRect expander{x - side / 2, middle - side / 2, x - side / 2 + side - 1, middle - side / 2 + side - 1};
            look->PaintTreeExpander(drawer, YTreeExpander{this, expander, YPoint{x, middle}, node->IsOpen()});
        }
        // A hidden root has no column of its own, so the climb stops before it.
        const YTreeNode* last = ShowsRoot() ? nullptr : root;
        for (const YTreeNode* up = node->GetParent(); up != nullptr && up != last; up = up->GetParent())
        {
            // Moves one level left for each ancestor. An ancestor with a following sibling needs a
            // line through the full row to link the two; for the others the column stays blank.
            x -= step;
            if (up->GetNextSibling() != nullptr)
                look->PaintTreeLine(drawer, YTreeLine{this, YPoint{x, rowRect.top}, YPoint{x, rowRect.bottom}});
        }
    }
    SetFlag(control_flags::kBackgroundBrightPaint, selectionCopy);
    const YRect text{captionLeft, rowRect.top, rowRect.right, rowRect.bottom};
    // Deep indentation can push the caption past the right edge, leaving nothing to draw.
    if (!text.IsEmpty())
        GetNodeCaption(node).Draw(drawer, text, nullptr, 255);
    if (withBox && look != nullptr)
    {
        uint8_t boxState = 0;
        look->PaintCheckMark(drawer, YCheckMark{this, box, flags & YTreeNode::kCheckMask, drawer.GetState(boxState), true});
    }
    // Both the flag and the drawer state go back to their values from before the row, so one row's
    // colours or disabled look do not carry over to the next.
    SetFlag(control_flags::kBackgroundBrightPaint, copy);
    drawer.SetState(savedState);
}

YSharedCaption YTreeControl::GetNodeCaption(YTreeNode* node) { return node->caption; }

} // namespace corvale
