/*
 * Tracks which button currently speaks for a preset manager and pushes the manager's state into
 * that button's bar. An empty barItems list marks a button as retired: Find skips it and
 * UpdateCaption does nothing, though it stays in the live list until destroyed. Construction
 * therefore retires the older button before filling the new one's list, and then subscribes to
 * CaptionChanged, whose handler runs UpdateCaption.
 */
#include "gui/standard/containers/YPresetBarButton.h"

#include "gui/controls/YControl.h"
#include "gui/drawing/YStandardNames.h"
#include "presets/YPresetManager.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The live presets buttons; each leaves on destruction, so no entry dangles. GUI thread.
std::vector<YPresetBarButton*>& LivePresetButtons()
{
    static std::vector<YPresetBarButton*> buttons;
    return buttons;
}

} // namespace

YPresetBarButton::YPresetBarButton(YControl* owner, YPresetManager* presetManager, const YSharedCaption& caption)
    : YPresetBarItem(owner, presetManager, YString(kLiteral, "Presets"), caption)
{
    // A manager's newer bar replaces the older one.
    if (YPresetBarButton* older = Find(presetManager))
        older->ForgetBarItems();
    LivePresetButtons().push_back(this);
    AddBarItem(this);
    presetManager->CaptionChanged.Subscribe(&links, [this](const YPresetManagerEventPayload&) { UpdateCaption(); });
}

YPresetBarButton::~YPresetBarButton()
{
    ForgetBarItems();
    auto& buttons = LivePresetButtons();
    buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
}

YPresetBarButton* YPresetBarButton::Find(const YPresetManager* presetManager) noexcept
{
    for (YPresetBarButton* button : LivePresetButtons())
        if (button->manager == presetManager && !button->barItems.empty())
            return button;
    return nullptr;
}

void YPresetBarButton::AddBarItem(YPresetBarItem* item)
{
    barItems.push_back(item);
    // The button does not subscribe to itself, since its own destructor empties the list; for
    // other items the handler erases the pointer before it can dangle.
    if (item != this)
        item->onDestroyed.Subscribe(&links, [this](const YPresetBarItemPayload& payload) {
            barItems.erase(std::remove(barItems.begin(), barItems.end(), payload.item), barItems.end());
        });
}

void YPresetBarButton::ForgetBarItems() noexcept
{
    links.UnsubscribeAll();
    barItems.clear();
}

YSharedCaption YPresetBarButton::MakeNameCaption(YPresetManager& presetManager)
{
    YSharedCaption caption("", YStandardNames::FindIcon(YString(kLiteral, "presets")), YCaption::kImageLeft);
    const YString& name = presetManager.GetCurrentPreset().name;
    caption.SetText(name.IsEmpty() ? presetManager.defaultCaption : name);
    return caption;
}

void YPresetBarButton::UpdateCaption()
{
    if (barItems.empty())
        return;
    if (manager->showName)
    {
        caption = MakeNameCaption(*manager);
        longCaption = caption;
        // Relayout may call back into UpdateCaption; the nested call still refreshes the caption
        // and marks but skips this block.
        if (owner != nullptr && !relayingOut)
        {
            relayingOut = true;
            try
            {
                owner->Relayout();
            }
            catch (...)
            {
                // Without this reset a failed layout would block every later one from here.
                relayingOut = false;
                throw;
            }
            relayingOut = false;
        }
    }
    const bool active = manager->IsActive();
    // Only the active bit changes: flags 0x04 become 0x06 when active and 0x04 again when not, so
    // a group end survives.
    for (YPresetBarItem* item : barItems)
        item->flags = active ? uint8_t(item->flags | kFlagActive) : uint8_t(item->flags & ~kFlagActive);
}

} // namespace corvale
