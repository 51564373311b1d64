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
// subscribers can forget it. It subscribes its own click handler. GUI thread.
class YPresetBarItem : public YControlItem, public YEventSubscriber
{
public:
    // Set while the manager is active (has a type name or an index path).
    static constexpr uint8_t kFlagActive = 0x02;
    // The last item of a group of bar buttons.
    static constexpr uint8_t kFlagGroupEnd = 0x04;

    YPresetBarItem(YControl* owner, YPresetManager* presetManager, const YString& name, const YSharedCaption& caption)
        : YControlItem(owner, name, caption, 0), manager(presetManager)
    {
    }
    ~YPresetBarItem() override { onDestroyed.ExecuteImmediately(YPresetBarItemPayload{nullptr, this, 0}); }

    YPresetManager* manager;
    // What the style gives the button it builds for the item: the caption shown where there is
    // room for it, the horizontal stretch weight and the largest width (0: none).
    YSharedCaption longCaption;
    int32_t stretchWeight = 0;
    int32_t maximumWidth = 0;
    YEvent<YPresetBarItemPayload> onDestroyed;
};

} // namespace corvale
