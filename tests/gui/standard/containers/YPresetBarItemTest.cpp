#include "gui/standard/containers/YPresetBarItem.h"

#include "gui/controls/YControl.h"
#include "presets/YPresetManager.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace preset_bar_item_test
{

TEST(YPresetBarItemTest, ThePlainItemNamesItsManagerAndAnnouncesItsDestructionAtOnce)
{
    YControl bar;
    YPresetManager manager;
    YEventSubscriber listener;
    const YPresetBarItem* gone = nullptr;
    const YPresetBarItem* self = nullptr;
    int32_t calls = 0;
    {
        YPresetBarItem item(&bar, &manager, YString("Save"), YSharedCaption("Save", uint8_t(24)));
        EXPECT_EQ(item.manager, &manager);
        EXPECT_EQ(item.name, "Save");
        EXPECT_FALSE(item.IsCheckable());
        item.SetChecked(true); // its own value, not a shared one
        EXPECT_TRUE(item.IsChecked());
        item.onDestroyed.Subscribe(&listener, [&](const YPresetBarItemPayload& payload) {
            gone = payload.item;
            ++calls;
        });
        self = &item;
        EXPECT_EQ(calls, 0);
    }
    // Run at once, before the item is gone, with the item as the payload.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gone, self);
}

} // namespace preset_bar_item_test
} // namespace corvale
