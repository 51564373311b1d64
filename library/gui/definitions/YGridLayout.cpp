#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

namespace cf = control_flags;

int32_t ClampGrid(int64_t value) noexcept { return layout_support::ClampExtent(value); }

const YVariant* FindGridAttribute(const YXMLNode& element, const YHashedName& name) noexcept
{
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

struct Column
{
    int64_t width = 0;
    int64_t ratio = 0;
    int32_t covered = 0;
    bool nonEmpty = false;
};

// The columns with a ratio among the n from first share what a spanning control of width w
// needs beyond the columns without one, by their ratios; none gets narrower.
void RaiseRatioColumns(std::vector<Column>& cols, int32_t first, int32_t n, int64_t w)
{
    int64_t withoutRatio = 0;
    int64_t ratioSum = 0;
    for (int32_t k = first; k < first + n; ++k)
    {
        if (cols[size_t(k)].ratio > 0)
            ratioSum += cols[size_t(k)].ratio;
        else
            withoutRatio += cols[size_t(k)].width;
    }
    if (ratioSum <= 0)
        return;
    const int64_t rest = w - withoutRatio;
    for (int32_t k = first; k < first + n; ++k)
        if (cols[size_t(k)].ratio > 0)
            cols[size_t(k)].width = std::max(cols[size_t(k)].width, cols[size_t(k)].ratio * rest / ratioSum);
}

// Rows of plastic controls only take the height their controls need for their columns' widths.
void FitPlasticRows(YGridLayout& grid, const std::vector<Column>& cols)
{
    for (int32_t r = 0; r < grid.GetRowCount(); ++r)
    {
        if (!grid.rows[r].allPlastic)
            continue;
        int64_t height = 0;
        for (int32_t c = 0; c < grid.GetColumns(); ++c)
        {
            YControl* control = grid.GetCell(r, c);
            if (control != nullptr && control->IsVisible() && control->HasFlag(cf::kPlastic) && control->verticalSpan < 2)
                height = std::max<int64_t>(height,
                                           layout_support::PlasticExtent(*control, 0, ClampGrid(cols[size_t(c)].width)));
        }
        grid.rows[r].height = ClampGrid(height);
    }
}

} // namespace

YGridLayout::YGridLayout(YControl* owner, int32_t columnCount) : YLayout(owner)
{
    columns = std::clamp(columnCount, 1, kMaxColumns);
    AddRow();
    cursorRow = 0;
}

void YGridLayout::AddRow()
{
    rows.Add(Row{});
    for (int32_t c = 0; c < columns; ++c)
        cells.Add(nullptr);
    cursorRow = rows.Count() - 1;
    cursorColumn = 0;
}

void YGridLayout::NextCell()
{
    if (cursorRow >= rows.Count())
        AddRow();
    if (++cursorColumn >= columns)
    {
        cursorColumn = 0;
        ++cursorRow;
    }
}

void YGridLayout::SetColumns(int32_t count)
{
    if (count > kMaxColumns)
        throw YException(YString(kLiteral, "A grid layout holds at most 1,024 columns."), kErrorGeneral);
    while (!controls.IsEmpty())
        DetachControl(controls[0]);
    columns = std::max(count, 1);
    cells.Clear();
    for (int64_t i = 0; i < int64_t(columns) * rows.Count(); ++i)
        cells.Add(nullptr);
    cursorRow = 0;
    cursorColumn = 0;
}

void YGridLayout::LoadDefinition(const YXMLNode& definition)
{
    YLayout::LoadDefinition(definition);
    if (const YVariant* value = FindGridAttribute(definition, YHashedName("columns")))
        SetColumns(value->GetInt());
    if (const YVariant* value = FindGridAttribute(definition, YHashedName("verticalfill")))
        verticalFill = value->GetBool();
}

void YGridLayout::LoadControlDefinition(YControl* control, const YXMLNode& definition)
{
    if (const YVariant* value = FindGridAttribute(definition, YHashedName("hspan")))
    {
        const int32_t span = std::clamp(value->GetInt(), int32_t(INT16_MIN), int32_t(INT16_MAX));
        SetSpan(control, span, 0);
        for (int32_t i = 1; i < std::min(span, columns); ++i)
            NextCell();
    }
    if (const YVariant* value = FindGridAttribute(definition, YHashedName("vspan")))
        control->verticalSpan = int16_t(std::clamp(value->GetInt(), int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

void YGridLayout::Add(YControl* control)
{
    if (cursorRow >= rows.Count())
        AddRow();
    YControl*& cell = cells[cursorColumn + cursorRow * columns];
    if (cell != nullptr)
        DetachControl(cell);
    cells[cursorColumn + cursorRow * columns] = control;
    AttachControl(control);
    control->horizontalSpan = 1;
    control->verticalSpan = 1;
    if (++cursorColumn >= columns)
    {
        cursorColumn = 0;
        ++cursorRow;
    }
}

void YGridLayout::DetachControl(YControl* control)
{
    YLayout::DetachControl(control);
    for (int32_t i = 0; i < cells.Count(); ++i)
        if (cells[i] == control)
        {
            cells[i] = nullptr;
            break;
        }
}

void YGridLayout::SetSpan(YControl* control, int32_t span, int32_t advance)
{
    control->horizontalSpan = int16_t(std::clamp(span, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    if (span >= 2 && advance != 0)
        for (int32_t i = 1; i < std::min(span, columns); ++i)
            NextCell();
}

int32_t YGridLayout::HorizontalSpan(int32_t, int32_t column, const YControl& control) const
{
    return std::clamp<int32_t>(control.horizontalSpan, 1, columns - column);
}

int32_t YGridLayout::VerticalSpan(int32_t row, const YControl& control) const
{
    return std::clamp<int32_t>(control.verticalSpan, 1, rows.Count() - row);
}

void YGridLayout::Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair)
{
    const int32_t rowCount = rows.Count();
    // Rows.
    for (int32_t r = 0; r < rowCount; ++r)
    {
        rows[r].allPlastic = true;
        int64_t height = 0;
        for (int32_t c = 0; c < columns; ++c)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible() || control->verticalSpan >= 2)
                continue;
            if (!control->HasFlag(cf::kPlastic))
                rows[r].allPlastic = false;
            height = std::max<int64_t>(height, pair.height(*control));
        }
        rows[r].height = ClampGrid(height);
    }
    // Columns.
    std::vector<Column> cols(static_cast<size_t>(columns));
    int32_t smallestSpan = std::numeric_limits<int32_t>::max();
    int32_t largestSpan = 0;
    bool any = false;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rowCount; ++r)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible() || rows[r].allPlastic)
                continue;
            any = true;
            const int32_t span = HorizontalSpan(r, c, *control);
            smallestSpan = std::min(smallestSpan, span);
            largestSpan = std::max(largestSpan, span);
            if (span != 1)
                continue;
            Column& column = cols[size_t(c)];
            column.nonEmpty = true;
            if (control->HasFlag(cf::kPlastic))
            {
                column.width = std::max<int64_t>(column.width, layout_support::PlasticExtent(*control, 1, rows[r].height));
            }
            else
            {
                column.width = std::max<int64_t>(column.width, pair.width(*control));
                column.ratio = std::max<int64_t>(column.ratio, control->layoutRatio.x);
            }
        }
    if (!any)
        return;
    // Spanning controls, the shorter spans first.
    for (int32_t n = std::max(2, smallestSpan); n <= largestSpan; ++n)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rowCount; ++r)
            {
                YControl* control = GetCell(r, c);
                if (control == nullptr || !control->IsVisible() || rows[r].allPlastic || HorizontalSpan(r, c, *control) != n)
                    continue;
                const int64_t w = pair.width(*control);
                int64_t sum = 0;
                int32_t withRatio = -1;
                for (int32_t k = c; k < c + n; ++k)
                {
                    sum += cols[size_t(k)].width;
                    if (cols[size_t(k)].ratio > 0)
                    {
                        withRatio = k;
                        break;
                    }
                }
                if (withRatio < 0)
                {
                    const int64_t extra = w - sum;
                    if (extra <= 0)
                        continue;
                    if (sum == 0)
                    {
                        cols[size_t(c)].width = w;
                        cols[size_t(c)].ratio = std::max<int64_t>(cols[size_t(c)].ratio, control->layoutRatio.x);
                        continue;
                    }
                    int64_t remainingWidths = sum;
                    int64_t remainingExtra = extra;
                    for (int32_t k = c; k < c + n && remainingWidths > 0; ++k)
                    {
                        const int64_t width = cols[size_t(k)].width;
                        const int64_t share = width * remainingExtra / remainingWidths;
                        remainingWidths -= width;
                        remainingExtra -= share;
                        cols[size_t(k)].width += share;
                    }
                }
                else if (w > sum)
                {
                    RaiseRatioColumns(cols, c, n, w);
                }
            }
    // Rows of plastic controls only take the height their controls need for the column widths.
    FitPlasticRows(*this, cols);
    const int64_t rowSpacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace);
    const int64_t columnSpacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace, true);
    int64_t totalWidth = 0;
    int32_t nonEmpty = 0;
    for (const Column& column : cols)
    {
        totalWidth += column.width;
        nonEmpty += column.nonEmpty ? 1 : 0;
    }
    totalWidth += columnSpacing * std::max(nonEmpty - 1, 0);
    int64_t totalHeight = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        if (rows[r].height > 0)
            totalHeight += rows[r].height + rowSpacing;
    totalHeight = std::max<int64_t>(totalHeight - rowSpacing, 0);
    measure.usedY = ClampGrid(measure.usedY + totalHeight + rowSpacing);
    measure.restY = ClampGrid(measure.restY - (totalHeight + rowSpacing));
    measure.gapLeft = measure.gapRight = 0;
    measure.gapTop = ClampGrid(std::max<int64_t>(std::min<int64_t>(-int64_t(measure.restY), rowSpacing), 0));
    measure.restY = std::max(measure.restY, 0);
    measure.restX = std::max(measure.restX, ClampGrid(totalWidth));
}

YRect YGridLayout::PlaceControls(YControl*, const YRect& rect)
{
    const int32_t rowCount = rows.Count();
    if (rowCount == 0)
        return rect;
    const int64_t rowSpacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace);
    const int64_t columnSpacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace, true);
    std::vector<Column> cols(static_cast<size_t>(columns));
    // Columns: fixed widths, ratios and coverage.
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rowCount; ++r)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible())
                continue;
            const int32_t span = HorizontalSpan(r, c, *control);
            for (int32_t k = c; k < c + span; ++k)
                ++cols[size_t(k)].covered;
            if (rows[r].allPlastic || span != 1)
                continue;
            Column& column = cols[size_t(c)];
            if (control->HasFlag(cf::kPlastic))
            {
                column.width = std::max<int64_t>(column.width, layout_support::PlasticExtent(*control, 1, rows[r].height));
            }
            else if (control->layoutRatio.x == 0)
            {
                const int64_t width = control->IsCollapsed() ? std::max(control->size.width, control->collapsedSize.width)
                                                              : control->size.width;
                column.width = std::max<int64_t>(column.width, width + 2 * int64_t(control->effectiveLayoutBorder.x));
            }
            else
            {
                column.ratio = std::max<int64_t>(column.ratio, control->layoutRatio.x);
            }
        }
    // Spanning controls.
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rowCount; ++r)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible())
                continue;
            const int32_t span = HorizontalSpan(r, c, *control);
            if (span < 2)
                continue;
            const int64_t w = control->HasFlag(cf::kPlastic)
                                  ? layout_support::PlasticExtent(*control, 1, rows[r].height)
                                  : control->minimalSize.width;
            int64_t fixedSum = 0, ratioMax = 0;
            for (int32_t k = c; k < c + span; ++k)
            {
                fixedSum += cols[size_t(k)].width;
                ratioMax = std::max(ratioMax, cols[size_t(k)].ratio);
            }
            if (control->layoutRatio.x < 1)
            {
                if (w <= fixedSum)
                    continue;
                const int64_t extra = w - fixedSum;
                if (ratioMax < 1)
                {
                    for (int32_t k = c + 1; k < c + span; ++k)
                        cols[size_t(k)].width += extra / span;
                    cols[size_t(c)].width += extra - (extra / span) * (span - 1);
                }
                else
                {
                    RaiseRatioColumns(cols, c, span, w);
                }
            }
            else if (ratioMax < control->layoutRatio.x)
            {
                cols[size_t(c)].ratio = control->layoutRatio.x;
            }
        }
    // Rows.
    std::vector<int64_t> rowRatio(size_t(rowCount), 0);
    for (int32_t r = 0; r < rowCount; ++r)
    {
        rows[r].allPlastic = true;
        int64_t height = 0;
        for (int32_t c = 0; c < columns; ++c)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible() || control->verticalSpan >= 2)
                continue;
            if (!control->HasFlag(cf::kPlastic))
                rows[r].allPlastic = false;
            const int64_t h = control->IsCollapsed() ? control->collapsedSize.height : control->size.height;
            height = std::max<int64_t>(height, h + 2 * int64_t(control->effectiveLayoutBorder.y));
            rowRatio[size_t(r)] = std::max<int64_t>(rowRatio[size_t(r)], control->layoutRatio.y);
        }
        rows[r].height = ClampGrid(height);
    }
    if (verticalFill)
    {
        int64_t available = int64_t(rect.bottom) - rect.top + 1;
        int32_t counted = 0;
        int64_t ratioLeft = 0;
        for (int32_t r = 0; r < rowCount; ++r)
        {
            if (rowRatio[size_t(r)] > 0)
                ratioLeft += rowRatio[size_t(r)];
            else
                available -= rows[r].height;
            if (rowRatio[size_t(r)] > 0 || rows[r].height > 0)
                ++counted;
        }
        available -= rowSpacing * std::max(counted - 1, 0);
        for (int32_t r = 0; r < rowCount && ratioLeft > 0; ++r)
            if (rowRatio[size_t(r)] > 0)
            {
                const int64_t height = rowRatio[size_t(r)] * available / ratioLeft;
                ratioLeft -= rowRatio[size_t(r)];
                available -= height;
                rows[r].height = ClampGrid(std::max<int64_t>(height, 0));
            }
    }
    // Column widths.
    int32_t nonEmpty = 0;
    for (const Column& column : cols)
        nonEmpty += column.covered > 0 ? 1 : 0;
    int64_t available = int64_t(rect.right) - rect.left + 1 - columnSpacing * std::max(nonEmpty - 1, 0);
    int64_t ratioLeft = 0;
    for (const Column& column : cols)
    {
        if (column.ratio > 0)
            ratioLeft += column.ratio;
        else
            available -= column.width;
    }
    for (Column& column : cols)
        if (column.ratio > 0 && ratioLeft > 0)
        {
            const int64_t width = std::max(column.width, column.ratio * available / ratioLeft);
            ratioLeft -= column.ratio;
            available -= width;
            column.width = width;
        }
    FitPlasticRows(*this, cols);
    // Column edges.
    std::vector<int64_t> starts(size_t(columns) + 1, 0);
    int64_t x = rect.left;
    for (int32_t c = 0; c < columns; ++c)
    {
        starts[size_t(c)] = x;
        x += cols[size_t(c)].width + (cols[size_t(c)].covered > 0 ? columnSpacing : 0);
    }
    // Rows from the top.
    int64_t y = rect.top;
    for (int32_t r = 0; r < rowCount; ++r)
    {
        if (rows[r].height <= 0)
            continue;
        for (int32_t c = 0; c < columns; ++c)
        {
            YControl* control = GetCell(r, c);
            if (control == nullptr || !control->IsVisible())
                continue;
            const int32_t last = c + HorizontalSpan(r, c, *control) - 1;
            int64_t bottom = y + rows[r].height - 1;
            for (int32_t k = r + 1; k < r + VerticalSpan(r, *control); ++k)
                bottom += rowSpacing + rows[k].height;
            control->PlaceInRect(YRect{ClampGrid(starts[size_t(c)]), ClampGrid(y),
                                       ClampGrid(starts[size_t(last)] + cols[size_t(last)].width - 1), ClampGrid(bottom)});
        }
        y += rows[r].height + rowSpacing;
    }
    YRect rest = rect;
    rest.top = ClampGrid(y);
    return rest;
}

uint8_t YGridLayout::GetResizable()
{
    uint8_t result = 0;
    for (YControl* control : controls)
    {
        if (!control->IsVisible())
            continue;
        uint8_t axes = 0;
        control->GetResizableAxes(axes);
        if (control->layoutRatio.x >= 1 && (axes & 1) != 0)
            result |= 1;
        if (verticalFill && control->layoutRatio.y >= 1 && (axes & 2) != 0)
            result |= 2;
    }
    return result;
}

} // namespace corvale
