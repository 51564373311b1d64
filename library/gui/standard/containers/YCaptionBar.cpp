#include "gui/standard/containers/YCaptionBar.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/look/YStyleIds.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The side of the button bands.
constexpr int32_t kCaptionBarSideRight = 1;

// The caption of a caption-bar button: the standard icon of the name, centred.
YSharedCaption StandardPicture(const char* icon)
{
    return YSharedCaption(YStandardNames::FindIcon(YString(icon)), uint8_t(24));
}

// A caption-bar button: a square as high as the bar, flat on the caption.
class YCaptionBarButton : public YButton
{
public:
    YCaptionBarButton(YControl* bar, const YString& buttonName, const YSharedCaption& buttonCaption, int32_t side)
        : YButton(bar, buttonName, buttonCaption), extent(side)
    {
        controlType = control_types::kCaptionButton;
    }
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        YButton::ComputeOwnSize(width, height);
        width = std::max(width, extent);
        height = std::max(height, extent);
    }

private:
    int32_t extent;
};

} // namespace

YCaptionBar::YCaptionBar(YControl* window, int32_t height)
    : YControl(window, YString(kName)), frameWindow(window), barHeight(height)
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
        AddButton(YString("Collapse"), StandardPicture("collapse"))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
            window->ToggleCollapsed();
        });
    if (window->CanMinimize())
        AddButton(YString("Minimize"), StandardPicture("minimize"))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
            window->MinimizeWindow();
        });
    AddButton(YString("Maximize"), StandardPicture("maximize"))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
        window->ToggleMaximized();
    });
    AddButton(YString("Close"), StandardPicture("close"))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
        window->OnCloseButton();
    });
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

YButton* YCaptionBar::AddButton(const YString& buttonName, const YSharedCaption& buttonCaption)
{
    auto* button = new YCaptionBarButton(this, buttonName, buttonCaption, barHeight);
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
