/*
 * Gives a switchable button the look of a square box at the left with its caption beside it.
 * ComputeOwnSize reserves the room that GetBoxRect and Paint later divide up, so the box side and
 * the gap must stay the same in all three.
 */
#include "gui/standard/YCheckBox.h"

#include "gui/drawing/YDrawer.h"
#include "gui/styles/YStyle.h"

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
    // The side follows the row height up to 18 and never exceeds it: a height of 30 gives 18,
    // centred 6 pixels down, while 12 gives 12 and 5 gives 5.
    const int32_t side = std::max(std::min(height, kMinimumBoxSide * 2), std::min(kMinimumBoxSide, height));
    const int32_t top = clientRect.top + (height - side) / 2;
    return YRect{clientRect.left, top, clientRect.left + side - 1, top + side - 1};
}

void YCheckBox::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YButton::ComputeOwnSize(width, height);
    // The height is raised first because the box width is taken from it: a height of 5 becomes 9
    // and adds 9 + 4 to the width.
    height = std::max(height, kMinimumBoxSide);
    width += std::min(height, kMinimumBoxSide * 2) + kBoxGap;
}

void YCheckBox::Paint(YDrawer& drawer)
{
    const YRect box = GetBoxRect();
    // A client area without height yields a side of 0 and so a right edge left of the left one;
    // the caption is skipped too.
    if (box.right < box.left || box.bottom < box.top)
        return;
    uint32_t frame = 0xFF000000u;
    uint32_t mark = 0xFF000000u;
    if (YStyle* style = GetEffectiveStyle())
    {
        const uint8_t state = GetControlState();
        style->GetColor(frame, 0, this, state);
        style->GetColor(mark, 2, this, state);
    }
    drawer.Rectangle(box, frame, 1);
    // Edges are inclusive, so a difference of 4 is a 5 pixel box, the smallest whose 2 pixel
    // margin leaves a mark, of one pixel.
    if (IsChecked() && box.right - box.left >= 4)
        drawer.FillRectangle(YRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, mark, 1);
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
