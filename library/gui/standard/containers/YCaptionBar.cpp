#include "gui/standard/containers/YCaptionBar.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YLook.h"
#include "gui/look/YLookIds.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The side of the button bands.
constexpr int32_t kCaptionBarSideRight = 1;

// The caption of a frame button: the standard icon of its action, centred. The button measures
// and reports it; the look paints the picture.
YSharedCaption StandardPicture(int32_t action)
{
    return YSharedCaption(YStandardNames::FindIcon(YString(caption_pictures::kIconNames[action])), uint8_t(24));
}

// A caption-bar button: a square as high as the bar, flat on the caption. A frame button (an
// action of caption_pictures) shows the look's picture of its action; an item's button its caption.
class YCaptionBarButton : public YButton
{
public:
    YCaptionBarButton(YControl* bar, const YString& buttonName, const YSharedCaption& buttonCaption, int32_t side,
                      int32_t pictureAction)
        : YButton(bar, buttonName, buttonCaption), extent(side), action(pictureAction)
    {
        controlType = control_types::kCaptionButton;
    }
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        YButton::ComputeOwnSize(width, height);
        width = std::max(width, extent);
        height = std::max(height, extent);
    }
    void Paint(YDrawer& drawer) override
    {
        if (action < 0)
        {
            YButton::Paint(drawer);
            return;
        }
        // In the state the drawer paints the button in, as its caption would be.
        uint8_t state = 0;
        if (YLook* look = GetLook())
            look->PaintCaptionPicture(drawer, YCaptionPicture{this, clientRect, action, drawer.GetState(state)});
    }

private:
    int32_t extent;
    int32_t action;
};

} // namespace

YCaptionBar::YCaptionBar(YControl* window, int32_t height)
    : YControl(window, YString(kName)), barHeight(height)
{
    controlType = 1; // "nobackground": the window's frame and caption show through
    // Over the window's caption, outside its client area; the style places it.
    SetFlag(control_flags::kOverlay, true);
    SetFlag(control_flags::kSizePassSetsSize, false);
    for (YControlItem* item : window->GetItems())
    {
        if ((item->flags & YControlItem::kFlagShown) == 0)
            continue;
        YButton* button = AddButton(item->name, item->caption);
        // A checkable item's button is switched while the item is checked.
        if (item->IsCheckable())
            button->MakeSwitchable(YBoolReference::StartValue(item->IsChecked()));
        button->onClick.Subscribe(this, [window, item, button](const YButtonValuePayload&) {
            window->OnCaptionItemClick(item, button);
        });
    }
    if (window->HasCollapseButton())
        AddFrameButton(YString("Collapse"), caption_pictures::kCollapse)
            ->onClick.Subscribe(this, [window](const YButtonValuePayload&) { window->ToggleCollapsed(); });
    if (window->CanMinimize())
        AddFrameButton(YString("Minimize"), caption_pictures::kMinimize)
            ->onClick.Subscribe(this, [window](const YButtonValuePayload&) { window->MinimizeWindow(); });
    AddFrameButton(YString("Maximize"), caption_pictures::kMaximize)
        ->onClick.Subscribe(this, [window](const YButtonValuePayload&) { window->ToggleMaximized(); });
    AddFrameButton(YString("Close"), caption_pictures::kClose)
        ->onClick.Subscribe(this, [window](const YButtonValuePayload&) { window->OnCloseButton(); });
    // A band off the right per button, the last button outermost.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i)
        (new YSideLayout(this, kCaptionBarSideRight))->Add(GetChild(i));
    onLeftClick.Subscribe(this, [window](const YControlClickPayload&) { window->OnCaptionClick(); });
    onLeftDoubleClick.Subscribe(this, [window](const YControlClickPayload&) {
        if (window->IsMaximized())
            window->RestoreWindow();
        else
            window->MaximizeWindow();
    });
}

YButton* YCaptionBar::AddFrameButton(const YString& buttonName, int32_t action)
{
    return AddButton(buttonName, StandardPicture(action), action);
}

YButton* YCaptionBar::AddButton(const YString& buttonName, const YSharedCaption& buttonCaption, int32_t action)
{
    auto* button = new YCaptionBarButton(this, buttonName, buttonCaption, barHeight, action);
    // Caption buttons take no focus from the window's contents.
    button->SetFlag(control_flags::kTabStop, false);
    return button;
}

YCaptionBar* YCaptionBar::Build(YControl* window, int32_t height)
{
    window->DeleteLayouts();
    delete Find(window);
    return new YCaptionBar(window, height);
}

YCaptionBar* YCaptionBar::Find(const YControl* window) noexcept
{
    for (YControl* child : window->GetChildren())
        if (auto* bar = dynamic_cast<YCaptionBar*>(child))
            return bar;
    return nullptr;
}

YButton* YCaptionBar::GetButton(const char* buttonName) const noexcept
{
    for (YControl* child : GetChildren())
        if (child->GetName() == buttonName)
            return dynamic_cast<YButton*>(child);
    return nullptr;
}

void YCaptionBar::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YControl::ComputeOwnSize(width, height);
    height = std::max(height, barHeight);
}

} // namespace corvale
