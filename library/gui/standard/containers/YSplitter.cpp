/*
 * Divides the client area into rows and columns of child controls and lets the mouse move the bars
 * between them. UpdatePlacement refreshes the minimums, shares the space with DistributeSizes and
 * places the controls; a drag changes two neighbouring sizes in DragBar, and placement then runs
 * on them. Placement, painting, hit testing and dragging walk the sizes with the same truncation
 * to whole pixels, so a change to that arithmetic has to be made in all four. SetGridSize alone
 * changes the counts and keeps them equal to the vector lengths.
 */
#include "gui/standard/containers/YSplitter.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// The style metrics of the bar thicknesses: between two rows, between two columns.
constexpr int32_t kMetricHSplitterSize = 22;
constexpr int32_t kMetricVSplitterSize = 23;
// The style colours of a bar and of the dragged bar.

const YVariant* FindSplitterAttribute(const YXMLNode& element, const YHashedName& name) noexcept
{
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

YString SizeAttributeName(const char* stem, size_t index)
{
    YString attribute(YString::Literal(stem));
    attribute.Append(YString::FromInteger(int64_t(index)).GetRef());
    return attribute;
}

} // namespace

YSplitter::YSplitter(YControl* parent, const YString& name, bool framed) : YControl(parent, name)
{
    SetFlag(cf::kTabStop, false);
    SetFlag(cf::kHelpRoot, true);
    if (framed)
    {
        controlType = kControlTypePanel;
    }
    else
    {
        controlType = kControlTypeNoBackground;
        SetFlag(cf::kUseParentHelp, true);
    }
}

YSplitter::~YSplitter() = default;

void YSplitter::SetGridSize(int32_t columns, int32_t rows)
{
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    cells.resize(size_t(rows));
    for (std::vector<Cell>& row : cells)
        row.resize(size_t(columns));
    columnSizes.resize(size_t(columns));
    rowSizes.resize(size_t(rows));
    columnCount = columns;
    rowCount = rows;
    // Bar k lies between columns k and k + 1, so the last valid index is columns - 2. Going from 3
    // columns to 2 ends a drag of bar 1 but leaves one of bar 0 running.
    if (draggedColumn >= columns - 1)
        draggedColumn = -1;
    if (draggedRow >= rows - 1)
        draggedRow = -1;
    Relayout();
}

void YSplitter::SetCell(int32_t column, int32_t row, YControl* control)
{
    if (column < 0 || column >= columnCount || row < 0 || row >= rowCount)
        return;
    cells[size_t(row)][size_t(column)].control = control;
    if (control == nullptr)
        return;
    Size& width = columnSizes[size_t(column)];
    // The first ratio above kUnsetSize wins. A control with a ratio of 0 leaves the size unset, so
    // a later control in the same column can still supply it.
    if (width.size <= kUnsetSize)
    {
        width.size = control->layoutRatio.x;
        width.given = true;
    }
    Size& height = rowSizes[size_t(row)];
    if (height.size <= kUnsetSize)
    {
        height.size = control->layoutRatio.y;
        height.given = true;
    }
}

// Stores the size without a layout. The next placement scales it along with the other columns, so
// the final width can differ from the pixels given here.
void YSplitter::SetColumnSize(int32_t column, double pixels)
{
    if (column < 0 || column >= columnCount || !std::isfinite(pixels) || pixels < 0.0)
        return;
    columnSizes[size_t(column)].size = pixels;
    columnSizes[size_t(column)].given = true;
}

void YSplitter::SetRowSize(int32_t row, double pixels)
{
    if (row < 0 || row >= rowCount || !std::isfinite(pixels) || pixels < 0.0)
        return;
    rowSizes[size_t(row)].size = pixels;
    rowSizes[size_t(row)].given = true;
}

int32_t YSplitter::GetMetric(int32_t index)
{
    YLook* look = GetLook();
    return look != nullptr ? std::max(look->GetMetric(index), 0) : 0;
}

int32_t YSplitter::GetColumnBarExtent()
{
    return GetMetric(kMetricVSplitterSize) + 2 * barPadding;
}

int32_t YSplitter::GetRowBarExtent()
{
    return GetMetric(kMetricHSplitterSize) + 2 * barPadding;
}

void YSplitter::ComputeCellMinimums()
{
    // The columns collect their maximum across all rows, so old values have to be cleared first;
    // otherwise a column's minimum could grow but never shrink.
    for (Size& column : columnSizes)
        column.minimum = 1;
    for (Size& row : rowSizes)
        row.minimum = 1;
    for (int32_t j = 0; j < rowCount; ++j)
    {
        int32_t rowMinimum = 0;
        for (int32_t i = 0; i < columnCount; ++i)
        {
            Cell& cell = cells[size_t(j)][size_t(i)];
            if (cell.control != nullptr)
            {
                // A control 40 wide with a border of 3 needs 40 + 2 * 3 = 46 pixels, which makes
                // its column's minimum at least 47.
                cell.minimumWidth =
                    cell.control->minimalSize.width + 2 * cell.control->effectiveLayoutBorder.x;
                cell.minimumHeight =
                    cell.control->minimalSize.height + 2 * cell.control->effectiveLayoutBorder.y;
            }
            else
            {
                cell.minimumWidth = 1;
                cell.minimumHeight = 1;
            }
            rowMinimum = std::max(rowMinimum, cell.minimumHeight);
            Size& column = columnSizes[size_t(i)];
            column.minimum = std::max(column.minimum, cell.minimumWidth + 1);
        }
        rowSizes[size_t(j)].minimum = rowMinimum + 1;
    }
}

void YSplitter::DistributeSizes(int32_t available, std::vector<Size>& sizes)
{
    // This also guards the arithmetic below: std::clamp needs an upper bound of at least 1, and
    // with one entry or more the total is at least 1, so the division is defined.
    if (available < 1 || sizes.empty())
        return;
    const double space = available;
    double total = 0.0;
    for (Size& entry : sizes)
    {
        entry.size = std::max(entry.size, double(entry.minimum));
        entry.given = true;
        total += std::max(entry.size, 1.0);
    }
    // Take minimums of 50 and sizes of 50 and 350 in 200 pixels: the total is 400, the factor 0.5,
    // and the entries become 25 and 175.
    if (total != space)
    {
        const double factor = space / total;
        for (Size& entry : sizes)
        {
            entry.size = std::clamp(entry.size * factor, 1.0, space);
            entry.given = true;
        }
    }
    // Entries that ended below their minimum take it from the others' surplus when that covers
    // the whole deficit.
    int64_t deficit = 0;
    int64_t surplus = 0;
    for (const Size& entry : sizes)
    {
        const int64_t d = int64_t(entry.size - entry.minimum);
        if (d < 0)
            deficit -= d;
        else
            surplus += d;
    }
    // In the example the deficit is 25 and the surplus 125, so the repair goes ahead. When the
    // space cannot hold all the minimums, the scaled sizes stay as they are.
    if (deficit <= 0 || deficit > surplus)
        return;
    // Surplus is taken in order, not in proportion: the earliest entries give until the deficit is
    // paid. The example ends with 50 and 175 - 25 = 150.
    int64_t remaining = deficit;
    for (Size& entry : sizes)
    {
        const int64_t d = int64_t(entry.size - entry.minimum);
        if (d < 0)
        {
            entry.size = entry.minimum;
            entry.given = true;
        }
        else
        {
            const int64_t given = std::min(d, remaining);
            entry.size -= double(given);
            remaining -= given;
        }
    }
}

void YSplitter::ComputeOwnSize(int32_t& width, int32_t& height)
{
    ComputeCellMinimums();
    // Sums in 64 bits, so that many large minimums cannot overflow before the clamp. Two columns
    // with minimums of 47 and 31 and one bar of 9 ask for 87 pixels.
    int64_t w = int64_t(std::max(columnCount - 1, 0)) * GetColumnBarExtent();
    for (const Size& column : columnSizes)
        w += column.minimum;
    int64_t h = int64_t(std::max(rowCount - 1, 0)) * GetRowBarExtent();
    for (const Size& row : rowSizes)
        h += row.minimum;
    width = int32_t(std::clamp<int64_t>(w, 0, kUnlimited));
    height = int32_t(std::clamp<int64_t>(h, 0, kUnlimited));
    if (columnCount == 0 || rowCount == 0)
        width = height = 0;
}

void YSplitter::GetResizableAxes(uint8_t& axes)
{
    axes = 0;
    for (const std::vector<Cell>& row : cells)
    {
        for (const Cell& cell : row)
        {
            if (cell.control == nullptr || !cell.control->IsVisible())
                continue;
            if (cell.control->layoutRatio.x > 0)
                axes = uint8_t(axes | 1);
            if (cell.control->layoutRatio.y > 0)
                axes = uint8_t(axes | 2);
        }
    }
}

void YSplitter::UpdatePlacement()
{
    YControl::UpdatePlacement();
    ComputeCellMinimums();
    if (columnCount == 0 || rowCount == 0)
        return;
    const YRect area = clientArea;
    const int32_t cs = GetColumnBarExtent();
    const int32_t rs = GetRowBarExtent();
    // The edges are inclusive, hence the + 1, and each gap costs one bar. An area from 0 to 299
    // with 3 columns and bars of 9 leaves 300 - 18 = 282 pixels.
    DistributeSizes((area.right - area.left + 1) + (1 - columnCount) * cs, columnSizes);
    DistributeSizes((area.bottom - area.top + 1) + (1 - rowCount) * rs, rowSizes);
    int32_t y0 = 0;
    for (int32_t j = 0; j < rowCount; ++j)
    {
        const int32_t y1 = int32_t(y0 - 1 + rowSizes[size_t(j)].size);
        int32_t x0 = 0;
        for (int32_t i = 0; i < columnCount; ++i)
        {
            // x1 is the last pixel of the cell, not the one after it. A first column of 100 covers
            // 0 to 99, and with bars of 9 the next starts at 99 + 9 + 1 = 109.
            const int32_t x1 = int32_t(x0 - 1 + columnSizes[size_t(i)].size);
            if (YControl* control = cells[size_t(j)][size_t(i)].control)
                control->PlaceInRect(YRect{area.left + x0, area.top + y0, area.left + x1, area.top + y1});
            x0 = x1 + cs + 1;
        }
        y0 = y1 + rs + 1;
    }
}

int32_t YSplitter::FindBar(const std::vector<Size>& sizes, int32_t start, int32_t barExtent,
                           int32_t coordinate, int32_t& grab)
{
    // The last entry has no bar after it. With a start of 0, sizes of 100 and 200 and bars of 9,
    // coordinates 100 to 108 hit bar 0, and 103 gives a grab of 3. A miss leaves grab untouched.
    for (size_t k = 0; k + 1 < sizes.size(); ++k)
    {
        const int32_t u = start + int32_t(sizes[k].size);
        const int32_t next = u + barExtent;
        if (u <= coordinate && coordinate < next)
        {
            grab = coordinate - u;
            return int32_t(k);
        }
        start = next;
    }
    return -1;
}

void YSplitter::HitTestBars(YPoint point, int32_t& columnBar, int32_t& rowBar, bool remember)
{
    columnBar = -1;
    rowBar = -1;
    const YRect area = clientArea;
    if (point.x < area.left || point.x > area.right || point.y < area.top || point.y > area.bottom)
        return;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // The axes are tested separately, so a point where two bars cross reports both, and one drag
    // then moves both.
    columnBar = FindBar(columnSizes, area.left, GetColumnBarExtent(), point.x, offsetX);
    rowBar = FindBar(rowSizes, area.top, GetRowBarExtent(), point.y, offsetY);
    if (remember && columnBar >= 0)
        grabX = offsetX;
    if (remember && rowBar >= 0)
        grabY = offsetY;
}

void YSplitter::Paint(YDrawer& drawer)
{
    if (columnCount == 0 || rowCount == 0)
        return;
    YLook* look = GetLook();
    if (look == nullptr)
        return;
    const YRect area = clientArea;
    const int32_t vs = GetMetric(kMetricVSplitterSize);
    const int32_t hs = GetMetric(kMetricHSplitterSize);
    int32_t x = area.left;
    for (int32_t i = 0; i + 1 < columnCount; ++i)
    {
        x += int32_t(columnSizes[size_t(i)].size);
        // With x at 100, a padding of 2 and a thickness of 5, the bar is painted from 102 to 106.
        // A thickness of 0 paints nothing, but x still moves past the padding.
        if (vs > 0)
            look->PaintSplitter(drawer, YSplitterBar{this, YRect{x + barPadding, area.top, x + barPadding + vs - 1, area.bottom},
                                                     true, i == draggedColumn});
        x += GetColumnBarExtent();
    }
    int32_t y = area.top;
    for (int32_t j = 0; j + 1 < rowCount; ++j)
    {
        y += int32_t(rowSizes[size_t(j)].size);
        if (hs > 0)
            look->PaintSplitter(drawer, YSplitterBar{this, YRect{area.left, y + barPadding, area.right, y + barPadding + hs - 1},
                                                     false, j == draggedRow});
        y += GetRowBarExtent();
    }
}

bool YSplitter::DragBar(std::vector<Size>& sizes, int32_t bar, int32_t pointer, int32_t barExtent)
{
    // An axis without a dragged bar arrives as -1 and ends here; HandleEvent calls this for both
    // axes without checking.
    if (bar < 0 || size_t(bar) + 1 >= sizes.size())
        return false;
    // Turns the pointer into the wanted size of the bar's first entry by taking off the entries
    // and bars before it. With sizes of 100, 200 and 50, bars of 9 and bar 1, a pointer at 259
    // gives 259 - 109 = 150.
    int32_t p = pointer;
    for (int32_t k = 0; k < bar; ++k)
        p -= int32_t(sizes[size_t(k)].size + barExtent);
    Size& first = sizes[size_t(bar)];
    Size& second = sizes[size_t(bar) + 1];
    // Only the pair changes, and its sum is kept in whole pixels. In the example the pair is 250
    // and becomes 150 and 100; if the last entry had a minimum of 120, the first would stop at
    // 130.
    const int32_t pair = int32_t(first.size + second.size);
    // The first of the pair keeps its minimum even when the pair is smaller than both.
    first.size = std::max(std::min(p, pair - second.minimum), first.minimum);
    second.size = pair - first.size;
    first.given = true;
    second.given = true;
    return true;
}

int32_t YSplitter::HandleEvent(YControlEvent& event)
{
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    {
        int32_t columnBar = -1;
        int32_t rowBar = -1;
        HitTestBars(local, columnBar, rowBar, true);
        if (columnBar >= 0 || rowBar >= 0)
        {
            draggedColumn = columnBar;
            draggedRow = rowBar;
            Invalidate();
        }
        return 1;
    }
    case YControlEvent::kLeftUp:
        draggedColumn = -1;
        draggedRow = -1;
        Invalidate();
        return 1;
    case YControlEvent::kMouseMove:
    {
        if (!HasFlag(cf::kLeftPressed))
            return YControl::HandleEvent(event);
        const YRect area = clientArea;
        // The grab offset is taken off so that the bar keeps its place under the pointer instead
        // of jumping its start there.
        bool dragged = DragBar(columnSizes, draggedColumn, local.x - area.left - grabX, GetColumnBarExtent());
        dragged |= DragBar(rowSizes, draggedRow, local.y - area.top - grabY, GetRowBarExtent());
        if (dragged)
        {
            if (IsTopLevelWindow())
            {
                LayoutWindow();
            }
            else if (IsShown())
            {
                Invalidate();
                UpdatePlacementTree();
            }
        }
        return 1;
    }
    default:
        return YControl::HandleEvent(event);
    }
}

void YSplitter::OnCollapsedChanged(const YCollapseRecord&)
{
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

int32_t YSplitter::GetCursor(YPoint point, void*& customCursor)
{
    // A held bar decides the cursor first, so the shape stays when a minimum stops the bar and the
    // pointer moves off it.
    int32_t columnBar = draggedColumn;
    int32_t rowBar = draggedRow;
    if (columnBar < 0 && rowBar < 0)
        HitTestBars(point, columnBar, rowBar, false);
    if (columnBar >= 0 || rowBar >= 0)
    {
        customCursor = nullptr;
        if (columnBar >= 0 && rowBar >= 0)
            return kCursorSizeBoth;
        return columnBar >= 0 ? kCursorSizeWestEast : kCursorSizeNorthSouth;
    }
    return YControl::GetCursor(point, customCursor);
}

bool YSplitter::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    for (size_t j = 0; j < rowSizes.size(); ++j)
        element.SetAttribute(YHashedName(SizeAttributeName("row", j)), YVariant(rowSizes[j].size));
    for (size_t i = 0; i < columnSizes.size(); ++i)
        element.SetAttribute(YHashedName(SizeAttributeName("columns", i)), YVariant(columnSizes[i].size));
    return true;
}

void YSplitter::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    // Window state files are outside bytes: only a finite size of at least 0 is taken.
    const auto load = [&element](const char* stem, std::vector<Size>& sizes)
    {
        // Reads only as many entries as the grid has now, so the grid has to be set before the
        // state is loaded. A missing or refused value leaves the current size.
        for (size_t k = 0; k < sizes.size(); ++k)
        {
            if (const YVariant* value =
                    FindSplitterAttribute(element, YHashedName(SizeAttributeName(stem, k))))
            {
                const double size = value->GetDouble();
                if (std::isfinite(size) && size >= 0.0)
                    sizes[k].size = size;
            }
            sizes[k].given = true;
        }
    };
    // No layout follows here. The next placement scales the loaded sizes to the space, so a state
    // saved at another window size keeps its proportions as far as the minimums allow.
    load("row", rowSizes);
    load("columns", columnSizes);
}

void YSplitter::LoadDefinition(const YXMLNode& definition)
{
    // The base call comes first because the cells are filled from GetChildren below.
    YControl::LoadDefinition(definition);
    if (const YVariant* value = FindSplitterAttribute(definition, YHashedName("background")))
        controlType = value->GetBool() ? kControlTypeControl : kControlTypeNoBackground;
    int32_t columns = 1;
    int32_t rows = 1;
    if (const YVariant* value = FindSplitterAttribute(definition, YHashedName("columns")))
        columns = value->GetInt();
    if (const YVariant* value = FindSplitterAttribute(definition, YHashedName("rows")))
        rows = value->GetInt();
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // Definitions are outside bytes: a grid is held to the controls one definition may build.
    if (int64_t(columns) * rows > YDefinitionLoadScope::kMaxControls)
        throw YException(YString(kLiteral, "The splitter grid has more than 10,000 cells."), kErrorGeneral);
    SetGridSize(columns, rows);
    if (columns == 0 || rows == 0)
        return;
    int32_t index = 0;
    for (YControl* child : GetChildren())
    {
        if (index >= columns * rows)
            break;
        // Counting from 0, child 4 in a grid of 3 columns goes to column 1, row 1. Children beyond
        // the last cell get none.
        SetCell(index % columns, index / columns, child);
        ++index;
    }
}

YControl* YSplitter::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YSplitter(owner, YString(), false);
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
