#pragma once

#include "gui/controls/YControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// A grid of cells, each holding one child control, with bars between the columns and between the
// rows that the user drags to share the space between neighbours. Column widths and row heights
// are kept as doubles (layout ratios until the first placement, then pixels), rescaled to the
// space at every placement and saved with the window state ("row{0}", "columns{0}"). The cells
// link their controls; the control tree owns them. GUI thread.
class YSplitter : public YControl
{
public:
    struct Cell
    {
        int32_t minimumWidth = 1;
        int32_t minimumHeight = 1;
        YControl* control = nullptr;
    };
    struct Size
    {
        double size = 0.0;
        int32_t minimum = 1;
        // Set once the size holds a value (a ratio, a placement's pixels, a restored size).
        bool given = false;
    };

    // framed: control type "panel", else "nobackground" with the parent's help.
    YSplitter(YControl* parent, const YString& name, bool framed);
    ~YSplitter() override;

    static constexpr int32_t kControlTypeNoBackground = 1;
    static constexpr int32_t kControlTypePanel = 3;
    static constexpr int32_t kControlTypeControl = 4;
    static constexpr double kUnsetSize = 1e-10;
    // Cursors: both bars, a column bar, a row bar.
    static constexpr int32_t kCursorSizeBoth = 10;
    static constexpr int32_t kCursorSizeNorthSouth = 11;
    static constexpr int32_t kCursorSizeWestEast = 12;

    // Resizes the grid: kept cells keep their controls, new cells start empty, new sizes at 0
    // with a minimum of 1; re-lays the control out. Negative counts count as 0.
    void SetGridSize(int32_t columns, int32_t rows);
    // Puts a control into a cell (outside the grid: nothing). A column or row size still unset
    // (at most 1e-10) becomes the control's layout ratio.
    void SetCell(int32_t column, int32_t row, YControl* control);
    int32_t GetColumnCount() const noexcept { return columnCount; }
    int32_t GetRowCount() const noexcept { return rowCount; }
    const Cell& GetCell(int32_t column, int32_t row) const { return cells[size_t(row)][size_t(column)]; }
    const Size& GetColumnSize(int32_t column) const { return columnSizes[size_t(column)]; }
    const Size& GetRowSize(int32_t row) const { return rowSizes[size_t(row)]; }
    void SetColumnSize(int32_t column, double pixels);
    void SetRowSize(int32_t row, double pixels);
    int32_t GetDraggedColumnBar() const noexcept { return draggedColumn; }
    int32_t GetDraggedRowBar() const noexcept { return draggedRow; }

    // Each cell's minimum (its control's minimal size plus twice its layout border, 1 x 1 when
    // empty); each row's and column's minimum the largest of its cells plus 1.
    void ComputeCellMinimums();
    // Shares the available pixels over the sizes: raised to their minimums, scaled to the space,
    // then those below their minimum repaired from the others' surplus when it covers them.
    static void DistributeSizes(int32_t available, std::vector<Size>& sizes);
    // The bars under a point in control coordinates (-1: none); remember keeps the grab offsets.
    void HitTestBars(YPoint point, int32_t& columnBar, int32_t& rowBar, bool remember);

    // The common attributes and children, then "background", "columns" and "rows"; the children
    // fill the cells row by row.
    void LoadDefinition(const YXMLNode& definition) override;
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void GetResizableAxes(uint8_t& axes) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    bool IsDerivedQuery() override { return true; }
    int32_t HandleEvent(YControlEvent& event) override;
    // Posts the change event (for the next GUI tick) when the collapsed state changes.
    void OnCollapsedChanged(const YCollapseRecord& record) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // The "splitter" element type (not framed).
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    int32_t barPadding = 2;

private:
    // The bar thicknesses with their padding.
    int32_t GetColumnBarExtent();
    int32_t GetRowBarExtent();
    int32_t GetMetric(int32_t index);
    // The bar of a size array under a coordinate (-1: none), starting at start, with the
    // distance from the bar's start.
    static int32_t FindBar(const std::vector<Size>& sizes, int32_t start, int32_t barExtent,
                           int32_t coordinate, int32_t& grab);
    // A drag of a bar to the pointer's coordinate along its axis.
    static bool DragBar(std::vector<Size>& sizes, int32_t bar, int32_t pointer, int32_t barExtent);

    std::vector<std::vector<Cell>> cells;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    std::vector<Size> rowSizes;
    std::vector<Size> columnSizes;
    int32_t draggedColumn = -1;
    int32_t draggedRow = -1;
    int32_t grabX = 0;
    int32_t grabY = 0;
};

} // namespace corvale
