#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphEditor.h"

namespace corvale
{

void YGraphEditor::Paint(YDrawer& drawer) { (void)drawer; }

void YGraphEditor::PaintItem(YGraph* item, YDrawer& drawer) { item->Paint(*this, drawer); }

void YGraphEditor::PaintAxes(YDrawer& drawer) { (void)drawer; }

double YGraphEditor::SnapX(double x) { return x; }

double YGraphEditor::SnapY(double y) { return y; }

void YGraphEditor::DrawHint(YDrawer& drawer, const YString& text, uint32_t& textColor, YPoint position)
{
    (void)drawer;
    (void)text;
    (void)textColor;
    (void)position;
}

void YGraphEditor::PlaceHintBox(YRect& box, YPoint point, YSize size, bool offsetX, bool offsetY)
{
    (void)offsetX;
    (void)offsetY;
    box = YRect{point.x, point.y, point.x + size.width - 1, point.y + size.height - 1};
}

void YGraphEditor::DrawHintBox(YDrawer& drawer, const YString& text, uint32_t& textColor, uint32_t boxColor,
                               YFont& font, const YRect& box)
{
    (void)drawer;
    (void)text;
    (void)textColor;
    (void)boxColor;
    (void)font;
    (void)box;
}

void YGraphEditor::DrawSelectionRect(YDrawer& drawer, const YRect& rect, int32_t colorIndex)
{
    (void)drawer;
    (void)rect;
    (void)colorIndex;
}

uint32_t YGraphEditor::ContrastColor(uint32_t color) noexcept { return color; }

} // namespace corvale
