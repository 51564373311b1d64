/*
 * Keeps a range and a value and paints the share of the range that the value has reached. Setters
 * and definition loading store only finite numbers, and GetFraction turns the three into the share
 * when painting, so the value may lie outside the range and the two can be set in any order.
 */
#include "gui/standard/buttons/YProgressBar.h"

#include "core/maps/YHashedName.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLook.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr int32_t kMinimumHeight = 8;

// Returns false and leaves the target untouched when the attribute is missing or not finite.
bool ReadFinite(const YXMLNode& element, const char* name, double& target)
{
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    if (attribute == nullptr)
        return false;
    const double read = attribute->GetValue().GetDouble();
    if (!std::isfinite(read))
        return false;
    target = read;
    return true;
}

} // namespace

YProgressBar::YProgressBar(YControl* parent, const YString& name) : YControl(parent, name)
{
    controlType = kControlTypeProgressBar;
    SetFlag(cf::kTabStop, false);
    SetFlag(cf::kPassive, true);
    layoutRatio.y = 0;
}

void YProgressBar::SetRange(double newMinimum, double newMaximum)
{
    // Each bound is judged alone: a NaN minimum with a maximum of 50 changes only the maximum.
    if (std::isfinite(newMinimum))
        minimum = newMinimum;
    if (std::isfinite(newMaximum))
        maximum = newMaximum;
    Invalidate();
}

void YProgressBar::SetValue(double newValue)
{
    if (!std::isfinite(newValue) || newValue == value)
        return;
    value = newValue;
    Invalidate();
}

double YProgressBar::GetFraction() const noexcept
{
    const double range = maximum - minimum;
    // The negated comparison catches equal and reversed bounds. The finite check catches a
    // difference that overflows, such as -1e308 to 1e308.
    if (!(range > 0.0) || !std::isfinite(range))
        return 0.0;
    // With a range of 20 to 120, a value of 45 gives 0.25, and 150 gives 1.3, which is clamped to
    // 1.
    return std::clamp((value - minimum) / range, 0.0, 1.0);
}

void YProgressBar::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    // The results are ignored on purpose: an attribute that cannot be used leaves the number held
    // so far.
    ReadFinite(definition, "min", minimum);
    ReadFinite(definition, "max", maximum);
    ReadFinite(definition, "value", value);
}

void YProgressBar::ComputeOwnSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = kMinimumHeight;
    if (YLook* look = GetLook())
        if (YFont* font = look->GetFont(fontIndex, this, 0))
        {
            // The digit stands for a line of text; only its height is used, and 8 remains the
            // lower limit.
            int32_t textWidth = 0;
            int32_t textHeight = 0;
            font->GetTextExtent(YString(kLiteral, "0"), textWidth, textHeight);
            height = std::max(height, textHeight);
        }
}

void YProgressBar::Paint(YDrawer& drawer)
{
    if (YLook* look = GetLook())
        look->PaintProgressBar(drawer, YProgressFill{this, clientRect, GetFraction(), GetControlState()});
}

void YProgressBar::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    // An "info" text already present after the base's work is kept.
    if (!help.HasAttribute(YHashedName("info")))
        help.SetAttribute(
            YHashedName("info"),
            YVariant(YString(kLiteral, "<name>Progress bar</name> shows how far the task has come.")));
}

YControl* YProgressBar::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YProgressBar(owner, YString());
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
