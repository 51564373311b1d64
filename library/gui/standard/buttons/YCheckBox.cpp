/*
 * Draws a switchable button as a square box with its caption to the right. GetBoxRect derives the
 * square from the client rectangle, and Paint places the caption from the box's right edge, so
 * ComputeOwnSize has to reserve the same box and gap widths.
 */
#include "gui/standard/buttons/YCheckBox.h"

#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The smallest box side and the gap between box and caption.
constexpr int32_t kMinimumBoxSide = 9;
constexpr int32_t kBoxGap = 4;

} // namespace

YCheckBox::YCheckBox(YControl* parent, const YString& name, const YSharedCaption& caption,
                     const YBoolReference& value)
    : YButton(parent, name, caption)
{
    controlType = kControlTypeCheckBox;
    MakeSwitchable(value);
}

YRect YCheckBox::GetBoxRect() const
{
    const int32_t height = clientRect.bottom - clientRect.top + 1;
    // The side follows the height up to 18: a height of 30 gives 18, 12 gives 12, and 5 gives 5.
    const int32_t side = std::max(std::min(height, kMinimumBoxSide * 2), std::min(kMinimumBoxSide, height));
    const int32_t top = clientRect.top + (height - side) / 2;
    // Edges are inclusive: rows 0 to 29 give side 18 and a box on rows 6 to 23. A height of 0
    // gives right below left, which Paint takes as nothing to draw.
    return YRect{clientRect.left, top, clientRect.left + side - 1, top + side - 1};
}

void YCheckBox::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YButton::ComputeOwnSize(width, height);
    height = std::max(height, kMinimumBoxSide);
    width += std::min(height, kMinimumBoxSide * 2) + kBoxGap;
}

void YCheckBox::Paint(YDrawer& drawer)
{
    const YRect box = GetBoxRect();
    if (box.right < box.left || box.bottom < box.top)
        return;
    if (YLook* look = GetLook())
        look->PaintCheckMark(drawer, YCheckMark{this, box, IsChecked() ? 1 : 0, GetControlState()});
    const YSharedCaption shown = GetShownCaption();
    const YRect captionRect{box.right + 1 + kBoxGap, clientRect.top, clientRect.right, clientRect.bottom};
    if (shown.Get() != nullptr && captionRect.right >= captionRect.left)
        shown.Draw(drawer, captionRect, nullptr, textAlpha);
}

YControl* YCheckBox::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YCheckBox(owner, YString(), YSharedCaption(YString(), 0x18), YBoolReference{});
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
