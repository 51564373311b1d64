/*
 * Builds the preset buttons of a control and runs the menu and browser behind them. The bar
 * builders create items under a parent and subscribe clicks that pass through RunBarAction, which
 * checks the manager at click time and then calls it with the item's owner. Opening a browser goes
 * through one process-wide function pointer, so an opener must be installed before a browser is
 * asked for. RunPresetsMenu works the other way round: it takes captions, shows a modal popup and
 * hands back a number for the caller to act on.
 */
#include "gui/standard/lists/YPresetManagerControls.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/containers/YPresetBarButton.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"

#include <atomic>

namespace corvale
{

namespace
{

// Null means that no opener is installed, which OpenPresetBrowser turns into an exception.
std::atomic<YPresetBrowserOpener> installedBrowserOpener{nullptr};

// Runs a bar action for an active manager; a framework exception from it is swallowed.
template <typename Action>
void RunBarAction(YPresetBarItem* item, Action action)
{
    // The active state is read again at each click, because the item's active flag was set when it
    // was built and the manager may have changed since.
    if (item->manager == nullptr || !item->manager->IsActive())
        return;
    try
    {
        // The item's owner serves as the control, so browser and clipboard calls start from
        // wherever the item sits. Exceptions of other types than YException still reach the
        // caller.
        action(*item->manager, item->owner);
    }
    catch (const YException&)
    {
    }
}

// A bar item with a standard icon as caption, its help and its click action, added to the parent.
template <typename Action>
YPresetBarItem* AddBarItem(YPresetManager& manager, YControl* parent, const char* name, const char* icon,
                           uint8_t order, const char* help, Action action)
{
    auto* item =
        new YPresetBarItem(parent, &manager, YString(name), YSharedCaption("", YStandardNames::FindIcon(YString(icon)), YCaption::kImageLeft));
    item->flags = YControlItem::kFlagShown | (manager.IsActive() ? YPresetBarItem::kFlagActive : 0);
    item->order = order;
    // The lambda outlives this call, so it holds the item pointer and a copy of the action. It
    // takes the manager from the item at click time, not from the reference passed here.
    item->onClick.Subscribe(item, [item, action](const YControlItemPayload&) { RunBarAction(item, action); });
    parent->AddItem(item);
    item->help = YString(help);
    // Find may give null, for example when clipboard buttons are made for a manager without a
    // presets button; the item then belongs to the parent alone.
    if (YPresetBarButton* bar = YPresetBarButton::Find(&manager); bar != nullptr && bar != item)
        bar->AddBarItem(item);
    return item;
}

void ShowMenuOrBrowser(YPresetManager& manager, YControl* control)
{
    // Zero from the menu ends the click here; any other result falls back to the browser.
    if (manager.ShowPresetsMenu(control, false) != 0)
        OpenPresetBrowser(manager, control, false);
}

} // namespace

YPresetBrowserOpener SetPresetBrowserOpener(YPresetBrowserOpener opener) noexcept
{
    // The exchange swaps and reads in one step, so a caller can keep the returned opener and put
    // it back later. Release here pairs with the acquire load in OpenPresetBrowser.
    return installedBrowserOpener.exchange(opener, std::memory_order_acq_rel);
}

void OpenPresetBrowser(YPresetManager& manager, YControl* openingControl, bool modal)
{
    // A shown browser closes (the button toggles it); a closed one is built afresh.
    if (YPresetBrowserWindow* open = manager.GetBrowserWindow())
    {
        const auto* shown = dynamic_cast<const YControl*>(open);
        // A window that is no control cannot be asked whether it is shown, so it counts as shown
        // and is deleted. A control that is hidden or has no size falls through to the opener.
        if (shown == nullptr || shown->IsShownWithSize())
        {
            manager.DeleteBrowserWindow();
            return;
        }
    }
    // Loaded once into a local, so the null check and the call use the same pointer even if
    // another opener is installed in between.
    const YPresetBrowserOpener opener = installedBrowserOpener.load(std::memory_order_acquire);
    if (opener == nullptr)
        throw YException(YString(kLiteral, "The preset browser is not installed."), kErrorGeneral);
    opener(manager, openingControl, modal);
}

void OnPresetsButton(YPresetManager& manager, YControl* control)
{
    // The null check comes first because the key state is read from the control; without a control
    // the browser opens.
    if (control != nullptr && (control->GetKeyState() & 0x10) != 0)
        manager.LoadRandomPreset();
    else
        OpenPresetBrowser(manager, control, false);
}

YPresetBarButton* CreatePresetBar(YPresetManager& manager, YControl* parent, bool showName, bool menuMode,
                                  bool withRandom, bool withArrows)
{
    // Written on every call, so building a bar without the name also clears a flag set earlier.
    manager.showName = showName;
    auto* button =
        new YPresetBarButton(parent, &manager, YSharedCaption("", YStandardNames::FindIcon(YString(kLiteral, "presets")), YCaption::kImageLeft));
    button->flags = YControlItem::kFlagShown | (manager.IsActive() ? YPresetBarItem::kFlagActive : 0);
    button->order = 156;
    if (showName)
    {
        button->caption = YPresetBarButton::MakeNameCaption(manager);
        button->longCaption = button->caption;
        button->stretchWeight = 100;
        button->maximumWidth = 320;
    }
    // Both functions share one signature, so the mode is settled here and the click lambda stores
    // a plain function pointer by value.
    const auto click = menuMode ? &ShowMenuOrBrowser : &OnPresetsButton;
    button->onClick.Subscribe(button, [button, click](const YControlItemPayload&) {
        RunBarAction(button, [click](YPresetManager& m, YControl* control) { click(m, control); });
    });
    parent->AddItem(button);
    button->help = YString(kLiteral, "<name><img icon=presets /> Presets</name> button displays a window where you can "
                                     "load and manage available presets. Hold <control>Ctrl</control> when clicking "
                                     "to load a random preset instead.");
    // Tracks the rightmost item built so far. With arrows but no random button it ends as "Next";
    // with neither, it stays the presets button, which then carries the group end itself.
    YPresetBarItem* last = button;
    if (withArrows)
    {
        AddBarItem(manager, parent, "Previous", "lefttriangle", 157,
                   "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.",
                   [](YPresetManager& m, YControl*) { m.StepPreset(-1); });
        last = AddBarItem(manager, parent, "Next", "righttriangle", 158,
                          "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.",
                          [](YPresetManager& m, YControl*) { m.StepPreset(1); });
    }
    if (withRandom)
        last = AddBarItem(manager, parent, "Random", "randomize", 159,
                          "<name><img icon=randomize> Randomize</name> button loads a random preset.",
                          [](YPresetManager& m, YControl*) { m.LoadRandomPreset(); });
    last->flags |= YPresetBarItem::kFlagGroupEnd;
    return button;
}

void CreateClipboardButtons(YPresetManager& manager, YControl* parent)
{
    AddBarItem(manager, parent, "Copy", "clipboardcopy", 165,
               "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.",
               [](YPresetManager& m, YControl* control) { m.ClipboardCopy(control); });
    YPresetBarItem* paste =
        AddBarItem(manager, parent, "Paste", "clipboardpaste", 165,
                   "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.",
                   [](YPresetManager& m, YControl* control) { m.ClipboardPaste(control); });
    paste->flags |= YPresetBarItem::kFlagGroupEnd;
}

YPresetBarItem* CreateRandomButton(YPresetManager& manager, YControl* parent, bool withText)
{
    YSharedCaption caption = withText ? YSharedCaption("Random", uint8_t(0x18))
                                      : YSharedCaption("", YStandardNames::FindIcon(YString(kLiteral, "randomize")), YCaption::kImageLeft);
    // No click is subscribed here, unlike in AddBarItem. A handler connected by the caller
    // therefore gets neither the active check nor the exception handling of RunBarAction.
    auto* item = new YPresetBarItem(parent, &manager, YString(kLiteral, "Random"), caption);
    item->flags = YControlItem::kFlagShown | YPresetBarItem::kFlagGroupEnd |
                  (manager.IsActive() ? YPresetBarItem::kFlagActive : 0);
    item->order = 166;
    if (YPresetBarButton* bar = YPresetBarButton::Find(&manager))
        bar->AddBarItem(item);
    parent->AddItem(item);
    item->help = YString(kLiteral, "<name><img icon=randomize> Random</name> button generates random settings using "
                                   "the existing presets.");
    return item;
}

namespace
{

// The picture the target draws of the preset at the position into the row's caption (from the
// preset's settings, decoded when compressed); a preset that cannot be read keeps its text.
void AddPresetPicture(YPresetManager& manager, int32_t position, YSharedCaption& caption, YControl& asking)
{
    // The cast gives null both for a missing target and for one that draws no pictures; the row
    // then keeps its plain caption.
    auto* source = dynamic_cast<YPresetPictureSource*>(manager.GetTarget());
    if (source == nullptr)
        return;
    // The failure is caught per preset, so one unreadable preset costs its own picture and the
    // menu still opens with all rows.
    try
    {
        YXMLNode content;
        manager.ReadPresetByIndex(position, content);
        source->GetPresetCaption(content, caption, asking);
    }
    catch (const YException&)
    {
    }
}

} // namespace

int32_t RunPresetsMenu(void* parentControl, const YStringArray& captions, bool withEdit, YPresetManager* manager)
{
    auto* anchor = static_cast<YControl*>(parentControl);
    if (anchor == nullptr || anchor->GetWindow() == nullptr)
        return -1;
    YPopupMenu menu(anchor, YString(kLiteral, "PresetsMenu"));
    for (int32_t i = 0; i < captions.Count(); ++i)
    {
        // The row's position is both its value and the index used to read the preset, so captions
        // must come in the manager's preset order. Three captions give the values 0, 1 and 2.
        YSharedCaption caption(captions[i], uint8_t(0x18));
        if (manager != nullptr)
            AddPresetPicture(*manager, i, caption, *anchor);
        menu.GetMenuItems().Add(new YListItem(caption, i));
    }
    // Command values share one number range with the preset rows. They must not be negative, or
    // the last check would report them as no choice, and must differ from every row position.
    const auto addCommand = [&](const char* text, const char* help, const char* icon, int32_t value) {
        menu.GetMenuItems().Add(
            new YListItem(YString(text), YString(help), YStandardNames::FindIcon(YString(icon)), value));
    };
    addCommand("Add", "Creates a new preset using current settings.", "add", YPresetManager::kMenuAdd);
    addCommand("Presets", "Displays a full presets window.", "presets", YPresetManager::kMenuPresets);
    if (withEdit)
        addCommand("Edit", "Displays an editor for current settings.", "pencil", YPresetManager::kMenuEdit);
    menu.Actualise();
    // The anchor's lower left corner in window coordinates: an origin of (40, 10) and a height of
    // 24 open the menu at (40, 34).
    const YPoint at{anchor->windowOrigin.x, anchor->windowOrigin.y + anchor->size.height};
    // Result 1 means chosen. The value is tested as well because chosenValue starts at -1.
    if (menu.ShowModal(at) != 1 || menu.chosenValue < 0)
        return -1;
    return menu.chosenValue;
}

} // namespace corvale
