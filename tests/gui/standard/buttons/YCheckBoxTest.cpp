/*
 * Exercises a check box through its value reference, real mouse input, painting and creation from
 * a definition. Box places a control at a fixed spot in the fixture's window, and OpenWindow must
 * run before input is sent or the box is painted. The definition test needs no window and clicks
 * the control directly.
 */
#include "gui/standard/buttons/YCheckBox.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace check_box_test
{

using E = YControlEvent;

class YCheckBoxTest : public test::YControlBehaviourFixture
{
protected:
    YCheckBox* Box(const YBoolReference& reference)
    {
        auto* box = new YCheckBox(window, YString("Box"), YSharedCaption("Check", 0x18), reference);
        box->position = YPoint{10, 10};
        box->size = YSize{80, 20};
        // With this flag off, the size set above is kept when the window is laid out.
        box->SetFlag(control_flags::kSizePassSetsSize, false);
        return box;
    }
};

TEST_F(YCheckBoxTest, TheValueReferenceFormsAndAClickThatTogglesTheValue)
{
    bool shared = true;
    YCheckBox* onShared = Box(YBoolReference::Shared(&shared));
    YCheckBox* started = Box(YBoolReference::StartValue(true));
    YCheckBox* own = Box(YBoolReference{});
    EXPECT_TRUE(onShared->IsChecked());
    EXPECT_TRUE(started->IsChecked());
    EXPECT_FALSE(own->IsChecked());
    EXPECT_EQ(own->controlType, YCheckBox::kControlTypeCheckBox);
    // Changing the variable alone changes the answer, so the box reads the shared bool instead of
    // a copy.
    shared = false;
    EXPECT_FALSE(onShared->IsChecked());
    // All three boxes lie on the same rectangle. Removing the other two leaves one target for the
    // click at 20,20.
    delete started;
    delete own;

    OpenWindow();
    int32_t changes = 0;
    YEventSubscriber listener;
    onShared->onChange.Subscribe(&listener, [&changes](const YControlNotifyPayload&) { ++changes; });
    Send(E::kLeftDown, {20, 20});
    Send(E::kLeftUp, {20, 20});
    // The results are checked after a tick, once the press and release have been processed.
    Tick();
    EXPECT_TRUE(shared);
    EXPECT_EQ(changes, 1);
    listener.UnsubscribeAll();
}

TEST_F(YCheckBoxTest, TheBoxIsFilledOnlyWhileChecked)
{
    YCheckBox* box = Box(YBoolReference{});
    OpenWindow();
    YBitmap bitmap(80, 20);
    YControlDrawerToYBitmap drawer(box, &bitmap);
    const YRect square = box->GetBoxRect();
    // The middle of the square in the 80-pixel-wide bitmap: row times 80 plus column.
    const auto centre = [&]
    { return bitmap.GetPixels()[(square.top + square.bottom) / 2 * 80 + (square.left + square.right) / 2]; };
    bitmap.Fill(0xFF000000u);
    box->Paint(drawer);
    // Changed between paints without touching the box, so the frame colour has to be read from the
    // style at each paint.
    style.colors[0] = 0xFF0000FFu; // the frame colour
    bitmap.Fill(0xFF000000u);
    box->Paint(drawer);
    EXPECT_EQ(bitmap.GetPixels()[square.top * 80 + square.left], 0xFF0000FFu);
    EXPECT_EQ(centre(), 0xFF000000u);
    box->SetChecked(true, false);
    bitmap.Fill(0xFF000000u);
    box->Paint(drawer);
    // The style's one check-box painter marks in the frame's colour, as in list rows.
    EXPECT_EQ(centre(), style.colors[0]);
}

TEST(YCheckBoxDefinitionTest, ACheckBoxFromADefinitionKeepsItsOwnValueOff)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><checkbox text=\"Loop\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    auto* box = dynamic_cast<YCheckBox*>(root.GetChild(0));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(box->IsSwitchable());
    EXPECT_EQ(box->GetShownCaption().GetText(), "Loop");
    // The box has no outside variable here, so the click toggles a value of its own.
    box->Click();
    EXPECT_TRUE(box->IsChecked());
}

} // namespace check_box_test
} // namespace corvale
