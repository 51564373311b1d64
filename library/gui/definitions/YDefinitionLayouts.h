#pragma once

#include "gui/controls/YLayout.h"

#include <cstdint>

namespace corvale
{

// The two measures of a control that layouts use: the minimum and the preferred extent, each
// with twice the control's effective border.
struct YLayoutMeasurePair
{
    int32_t (*width)(const YControl& control);
    int32_t (*height)(const YControl& control);

    static const YLayoutMeasurePair kMinimum;
    static const YLayoutMeasurePair kPreferred;
};

// The shared steps of the definition language's layouts.
namespace layout_support
{
// The largest coordinate or extent a layout hands on (definitions are outside bytes).
inline constexpr int64_t kLayoutLimit = int64_t(1) << 30;
int32_t ClampExtent(int64_t value) noexcept;
// The style's "DefLayoutSpace" (or "DefGridLayoutSpace" with grid set) plus the extra space,
// 0 when the sum is below 1; the style is that of the first control's window.
int32_t Spacing(const YLayout& layout, int32_t extra, bool grid = false);
// The extent of a plastic control along one axis for the extent along the other (axis 0: the
// height for a width, axis 1: the width for a height), through the style's scale.
int32_t PlasticExtent(YControl& control, int32_t axis, int32_t extent);
} // namespace layout_support

// A layout whose first visible control covers the whole rectangle; the pages of a tab set.
class YOverlayLayout : public YLayout
{
public:
    YOverlayLayout(YControl* owner, bool measureAllControls);

    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl* owner, YLayoutMeasure& measure) override;
    void MeasureMinimum(YControl* owner, YLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    bool measureAll;

private:
    void Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair);
};

// Keeps borders free around the rest of the rectangle; places no controls.
class YOccupyBorderLayout : public YLayout
{
public:
    YOccupyBorderLayout(YControl* owner, int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0);

    // The base attributes, then "x1", "y1", "x2" and "y2".
    void LoadDefinition(const YXMLNode& definition) override;
    void Add(YControl*) override {}
    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl* owner, YLayoutMeasure& measure) override { Measure(owner, measure); }
    void MeasureMinimum(YControl* owner, YLayoutMeasure& measure) override { Measure(owner, measure); }

    int32_t borderLeft;
    int32_t borderTop;
    int32_t borderRight;
    int32_t borderBottom;

private:
    void Measure(YControl* owner, YLayoutMeasure& measure);
};

// A band off one side of the rectangle (0 left, 1 right, 2 top, 3 bottom) holding a column
// (left, right) or a row (top, bottom) of controls shared out by their layout ratios.
class YSideLayout : public YLayout
{
public:
    YSideLayout(YControl* owner, int32_t sideIndex, bool reversed = false);

    // "space": the extra gap after the control.
    void LoadControlDefinition(YControl* control, const YXMLNode& definition) override;
    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl* owner, YLayoutMeasure& measure) override;
    void MeasureMinimum(YControl* owner, YLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    int32_t side;
    bool reverse;

protected:
    // What a pass over the visible controls of a line found.
    struct LineExtents
    {
        int32_t visible = 0;
        int64_t ratioSum = 0;
        int64_t fixed = 0;
        int64_t plasticFixed = 0;
        int64_t plasticRatio = 0;
    };

    LineExtents ComputeLine(bool stack, int32_t thickness, const YLayoutMeasurePair& pair);
    // The extent a line needs for a total.
    int32_t NeededExtent(bool stack, const LineExtents& line, int64_t total, const YLayoutMeasurePair& pair);
    void PlaceLine(bool stack, const YRect& cell, int64_t fixedTotal, int64_t ratioSum);
    int32_t Thickness(bool stack, const YLayoutMeasurePair& pair) const;

private:
    void Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair);
    void FitSinglePlastic(int32_t extent);
};

// A line of controls over the whole rectangle: direction 1 stacks them, 0 puts them in a row.
// Leaves nothing for the layouts after it.
class YStackLayout : public YSideLayout
{
public:
    YStackLayout(YControl* owner, int32_t directionIndex, bool reversed = false, bool swapWhenAllCollapsed = false);

    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl* owner, YLayoutMeasure& measure) override;
    void MeasureMinimum(YControl* owner, YLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    bool swapWhenCollapsed;

private:
    bool IsVertical() const;
    void Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair);
};

// Four strips along the edges of the rectangle and four corner cells where they meet.
class YCornerLayout : public YLayout
{
public:
    explicit YCornerLayout(YControl* owner);
    ~YCornerLayout() override;

    // "target" assigns the control to a corner cell or a strip.
    void LoadControlDefinition(YControl* control, const YXMLNode& definition) override;
    void Add(YControl*) override {}
    void DetachControl(YControl* control) override;
    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl*, YLayoutMeasure& measure) override { Measure(measure); }
    void MeasureMinimum(YControl*, YLayoutMeasure& measure) override { Measure(measure); }
    uint8_t GetResizable() override;

    YStackLayout left{nullptr, 1};
    YStackLayout right{nullptr, 1};
    YStackLayout top{nullptr, 0};
    YStackLayout bottom{nullptr, 0};
    YControl* corners[4] = {};

private:
    struct StripSizes
    {
        int32_t leftWidth = 0;
        int32_t rightWidth = 0;
        int32_t topHeight = 0;
        int32_t bottomHeight = 0;
        int32_t neededWidth = 0;
        int32_t neededHeight = 0;
    };
    StripSizes ComputeStrips();
    bool HasVisibleCorner(int32_t index) const;
    void Measure(YLayoutMeasure& measure);
};

// A table of a fixed number of columns filled cell by cell; a band off the top of the rectangle.
class YGridLayout : public YLayout
{
public:
    static constexpr int32_t kMaxColumns = 1024;

    YGridLayout(YControl* owner, int32_t columnCount);

    // The base attributes, then "columns" (clears every cell) and "verticalfill".
    void LoadDefinition(const YXMLNode& definition) override;
    // "hspan" and "vspan".
    void LoadControlDefinition(YControl* control, const YXMLNode& definition) override;
    void Add(YControl* control) override;
    void DetachControl(YControl* control) override;
    void SetSpan(YControl* control, int32_t span, int32_t advance) override;
    YRect PlaceControls(YControl* owner, const YRect& rect) override;
    void MeasurePreferred(YControl*, YLayoutMeasure& measure) override { Measure(measure, YLayoutMeasurePair::kPreferred); }
    void MeasureMinimum(YControl*, YLayoutMeasure& measure) override { Measure(measure, YLayoutMeasurePair::kMinimum); }
    uint8_t GetResizable() override;

    void AddRow();
    void NextCell();
    // The column count: below 1 is 1; above kMaxColumns raises YException.
    void SetColumns(int32_t count);

    int32_t GetColumns() const noexcept { return columns; }
    int32_t GetRowCount() const noexcept { return rows.Count(); }
    YControl* GetCell(int32_t row, int32_t column) const noexcept { return cells[column + row * columns]; }

    struct Row
    {
        int32_t height = 0;
        bool allPlastic = false;
    };

    int32_t columns = 1;
    int32_t cursorRow = 0;
    int32_t cursorColumn = 0;
    YArray<Row> rows;
    YArray<YControl*> cells;
    bool verticalFill = false;

private:
    int32_t HorizontalSpan(int32_t row, int32_t column, const YControl& control) const;
    int32_t VerticalSpan(int32_t row, const YControl& control) const;
    void Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair);
};

} // namespace corvale
