#pragma once

#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphMapping.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YFont;
class YValueGraph;

// The payload of a value graph's change event: the item.
struct YValueGraphPayload
{
    YEventQueue* queue = nullptr;
    YControl* sender = nullptr;
    YValueGraph* item = nullptr;
};

// The graph item that shows one value of its owner as a line across the plot, which the user
// drags: a vertical line at the value's x (form kVertical) or a horizontal one at its y
// (kHorizontal); the plain form shows nothing. The line can carry a tag with the item's name.
// Dragging writes the value through the owner's pointer and runs the change event at every step;
// Ctrl drags finely (0.0002 of the position per pixel) and puts the pointer back where it was.
// The owner maps its value to the item's position (the x or y range, 0..1 by default) by
// overriding the three mapping operations. Without a valid mapping (empty range or plot) the
// item paints nothing and takes no input. GUI thread.
class YValueGraph : public YGraph
{
public:
    enum class Form : uint8_t
    {
        Plain,
        Vertical,
        Horizontal
    };

    // Tag sides across the line.
    static constexpr uint8_t kTagCentred = 0;
    // Left of a vertical line, below a horizontal one.
    static constexpr uint8_t kTagBefore = 255;
    // Right of a vertical line, above a horizontal one.
    static constexpr uint8_t kTagAfter = 1;
    // The unscaled hit distance from the line.
    static constexpr int32_t kHitDistance = 8;
    // The fine drag's position change per pixel.
    static constexpr double kFineStep = 0.0002;

    // Style colour index 1, no own colour, alpha factor 0.9, flags 0x73, both ranges 0..1.
    YValueGraph();

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;
    void UpdateMapping(YGraphEditor& owner) override;

    // The owner's mapping: a value's position in the item's range, a position's value, and a
    // value's text (the read-out while dragging). The base maps a value to itself and writes it
    // with four decimals.
    virtual double GetPosition(double value);
    virtual double GetValue(double position);
    virtual YString GetValueText(double value);

    bool IsDragging() const noexcept { return dragPointer != -1; }
    const YGraphMapping& GetMapping() const noexcept { return mapping; }
    const YRect& GetTagRect() const noexcept { return tagRect; }

    // The box of a tag of the text size beside a line at x (vertical form) from top to bottom, or
    // at y (horizontal form) from left to right.
    static YRect PlaceVerticalTag(int32_t x, int32_t top, int32_t bottom, YSize text, double place, uint8_t side);
    static YRect PlaceHorizontalTag(int32_t y, int32_t left, int32_t right, YSize text, double place, uint8_t side);
    // White on fills darker than luminance 128, else black, with the fill's alpha.
    static uint32_t GetTagTextColor(uint32_t fill) noexcept;

    Form form = Form::Plain;
    // The owner's value; none shows nothing.
    double* value = nullptr;
    YEvent<YValueGraphPayload> changeEvent;
    // While dragging, the value's text is the editor's read-out.
    bool showValueText = true;
    // Where the tag sits along the line: 0 its start (top, or left), 1 its end, between: its
    // centre at that fraction.
    double tagPlace = 0.0;
    uint8_t tagSide = kTagCentred;
    bool thick = false;

private:
    // The line's pixel (x for the vertical form, y for the horizontal), from the value.
    double GetLinePixel();
    // A point on the tag or nearer than the hit distance to the line.
    bool IsHit(YGraphEditor& owner, YPoint point, int32_t touch);
    void PaintTag(YGraphEditor& owner, YDrawer& drawer, int32_t line);

    YGraphMapping mapping;
    YRect tagRect;
    int32_t dragPointer = -1;
    YPoint pressPoint;
    int32_t dragOffset = 0;
};

} // namespace corvale
