/*
 * Builds a window's caption bar as a child control in a top band, fills it with buttons and passes
 * their clicks, and clicks on the bar itself, to the window. Build is the entry point: it drops
 * the window's layouts and any earlier bar before making the new one. The set of buttons is
 * decided once, at construction, so a change in the window's items or abilities shows only after
 * another Build.
 */
#include "gui/styles/YCaptionBar.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionLayouts.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The sides of a band layout.
constexpr int32_t kCaptionBarSideRight = 1;
constexpr int32_t kCaptionBarSideTop = 2;

} // namespace

YCaptionBar::YCaptionBar(YControl* window, int32_t height)
    : YControl(window, YString(kName)), frameWindow(window), barHeight(height)
{
    controlType = 1; // "nobackground": the window's frame shows through
    // Must exist before the first AddButton, which puts its button into layout 0.
    auto* buttons = new YSideLayout(this, kCaptionBarSideRight);
    (void)buttons;
    for (YControlItem* item : window->GetItems())
    {
        if ((item->flags & YControlItem::kFlagShown) == 0)
            continue;
        YButton* button = AddButton(item->name, item->caption);
        // The handler holds plain pointers, so the item has to outlive the button's clicks.
        button->onClick.Subscribe(this, [window, item, button](const YButtonValuePayload&) {
            window->OnCaptionItemClick(item, button);
        });
    }
    if (window->HasCollapseButton())
        AddButton(YString("Collapse"), YSharedCaption(YString("Collapse"), 24))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
            window->ToggleCollapsed();
        });
    if (window->CanMinimize())
        AddButton(YString("Minimize"), YSharedCaption(YString("Minimize"), 24))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
            window->MinimizeWindow();
        });
    AddButton(YString("Maximize"), YSharedCaption(YString("Maximize"), 24))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
        window->ToggleMaximized();
    });
    AddButton(YString("Close"), YSharedCaption(YString("Close"), 24))->onClick.Subscribe(this, [window](const YButtonValuePayload&) {
        window->OnCloseButton();
    });
    onLeftClick.Subscribe(this, [window](const YControlClickPayload&) { window->OnCaptionClick(); });
    // A double click picks restore or maximize itself, while the Maximize button leaves that
    // choice to the window.
    onLeftDoubleClick.Subscribe(this, [window](const YControlClickPayload&) {
        if (window->IsMaximized())
            window->RestoreWindow();
        else
            window->MaximizeWindow();
    });
}

YButton* YCaptionBar::AddButton(const YString& buttonName, const YSharedCaption& buttonCaption)
{
    auto* button = new YButton(this, buttonName, buttonCaption);
    // Caption buttons take no focus from the window's contents.
    button->SetFlag(control_flags::kTabStop, false);
    GetLayouts()[0]->Add(button);
    return button;
}

// All of the window's layouts go, so a caller with layouts of its own must add them after this
// call. Without an earlier bar the delete gets null and does nothing.
YCaptionBar* YCaptionBar::Build(YControl* window, int32_t height)
{
    window->DeleteLayouts();
    delete Find(window);
    auto* bar = new YCaptionBar(window, height);
    auto* band = new YSideLayout(window, kCaptionBarSideTop);
    band->Add(bar);
    return bar;
}

YCaptionBar* YCaptionBar::Find(const YControl* window) noexcept
{
    for (YControl* child : window->GetChildren())
        if (auto* bar = dynamic_cast<YCaptionBar*>(child))
            return bar;
    return nullptr;
}

// The first child with the name decides; if it is not a button, the answer is null.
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
    // barHeight is a lower limit: with 24, a computed 18 becomes 24 and a computed 30 stays.
    height = std::max(height, barHeight);
}

} // namespace corvale
