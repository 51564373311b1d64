#pragma once

#include "gui/controls/YControlItem.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YPresetManager;
class YPresetBarItem;

// The payload of a preset bar item's destroyed event: the item that goes.
struct YPresetBarItemPayload
{
    YEventQueue* queue = nullptr;
    YPresetBarItem* item = nullptr;
    int64_t value = 0;
};

// An item of a preset bar: a plain (not checkable) control item with a value of its own that
// names the preset manager it serves, and announces its destruction at once so that its
// subscribers can forget it. GUI thread.
class YPresetBarItem : public YControlItem
{
public:
    YPresetBarItem(YControl* owner, YPresetManager* presetManager, const YString& name, const YSharedCaption& caption)
        : YControlItem(owner, name, caption, 0), manager(presetManager)
    {
    }
    ~YPresetBarItem() override { onDestroyed.ExecuteImmediately(YPresetBarItemPayload{nullptr, this, 0}); }

    YPresetManager* manager;
    YEvent<YPresetBarItemPayload> onDestroyed;
};

} // namespace corvale
