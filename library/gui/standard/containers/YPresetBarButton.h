#pragma once

#include "gui/standard/containers/YPresetBarItem.h"

#include <vector>

namespace corvale
{

// The "Presets" button of a preset bar: the bar item that stands for the whole bar. It keeps the
// bar's other items (forgetting each that goes), follows its manager's CaptionChanged with the
// current preset's name and the items' active marks, and retires when the manager builds a newer
// bar. The parent control owns it; when it goes, the manager has no bar any more. GUI thread.
class YPresetBarButton : public YPresetBarItem
{
public:
    YPresetBarButton(YControl* owner, YPresetManager* presetManager, const YSharedCaption& caption);
    ~YPresetBarButton() override;

    // The live, not retired presets button of the manager, or null.
    static YPresetBarButton* Find(const YPresetManager* presetManager) noexcept;

    // Appends an item of the bar (this button first); it is forgotten when destroyed.
    void AddBarItem(YPresetBarItem* item);
    const std::vector<YPresetBarItem*>& GetBarItems() const noexcept { return barItems; }
    // The bar's part of a caption update: with names shown, the caption and long caption become
    // the "presets" icon beside the current preset's name (the manager's default caption for no
    // name) and the owner is laid out again; every bar item's active mark follows the manager.
    void UpdateCaption();
    // Forgets the bar items and stops following the manager.
    void ForgetBarItems() noexcept;

    // The caption of the "presets" icon beside the manager's current preset's name, or its
    // default caption when the name is empty.
    static YSharedCaption MakeNameCaption(YPresetManager& presetManager);

private:
    std::vector<YPresetBarItem*> barItems;
    // Holds the subscriptions to the manager and to the items, apart from the button's own click.
    YEventSubscriber links;
    // Set while the owner is laid out again: an owner whose placement refreshes the caption
    // (the signal-generator editor's) would otherwise lay itself out without end.
    bool relayingOut = false;
};

} // namespace corvale
