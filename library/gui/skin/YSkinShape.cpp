/*
 * Draws a needle as one line from the centre, turning between two directions read from the skin.
 * Loading makes the points relative to the control, and painting scales them before working out
 * the direction.
 */
#include "gui/skin/YSkinShape.h"

#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace cf = control_flags;

YSkinShape::YSkinShape(YControl* parent, const YString& name, YValueProperty* value)
    : YControl(parent, name), boundValue(value)
{
    SetFlag(cf::kMouseTransparent, true);
    controlType = kControlTypeNoBackground;
}

YSkinShape::~YSkinShape() = default;

void YSkinShape::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    (void)imageSource;
    const YPoint extent = ReadRequiredSkinPair(node, "size");
    SetSize(YSize{extent.x, extent.y});
    // With the control at 100, 50 a skin point of 130, 90 is stored as 30, 40.
    const auto relative = [this](YPoint point) { return YPoint{point.x - position.x, point.y - position.y}; };
    center = relative(ReadRequiredSkinPair(node, "center"));
    minPoint = relative(ReadRequiredSkinPair(node, "min"));
    maxPoint = relative(ReadRequiredSkinPair(node, "max"));
    color = ReadSkinColor(node, "color", 0xFF000000u);
    lineWidth = ReadSkinInt(node, "linewidth", 4);
    disabledAlpha = ReadSkinDisabledAlpha(node);
}

bool YSkinShape::PaintBackground(YDrawer& drawer)
{
    const double v = boundValue != nullptr ? boundValue->GetNormalized() : 0.0;
    const YPointF c{center.x * scaleX, center.y * scaleY};
    const YPointF a{minPoint.x * scaleX - c.x, minPoint.y * scaleY - c.y};
    const YPointF b{maxPoint.x * scaleX - c.x, maxPoint.y * scaleY - c.y};
    // A straight-line mix of the two directions, stretched back to the length of the first.
    const YPointF d{v * b.x + (1.0 - v) * a.x, v * b.y + (1.0 - v) * a.y};
    // For a = (10, 0), b = (0, 10) and v = 0.5, d is (5, 5) and k about 1.41, so the tip lies 10
    // from the centre. The lower bound avoids a division by zero when opposite directions cancel
    // out.
    const double k = std::hypot(a.x, a.y) / std::max(std::hypot(d.x, d.y), 1e-10);
    const YPointF end{c.x + k * d.x, c.y + k * d.y};
    YPen pen;
    pen.color = IsEnabledInTree() ? color : ScaleSkinColorAlpha(color, disabledAlpha);
    // The width follows the horizontal scale alone and never falls below one pixel.
    pen.width = std::max(1, ScaleSkinValue(lineWidth, scaleX));
    pen.blendMode = 1;
    drawer.LineToF(c, end, pen);
    return false;
}

} // namespace corvale
