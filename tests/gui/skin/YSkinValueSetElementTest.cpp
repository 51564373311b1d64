/*
 * Checks an invisible skin area that writes a preset into a parameter when it is pressed with the
 * left button. The table test loads one area per row, moves the parameter away from the preset,
 * sends events and compares the normalised result. The second test covers painting, the cursor and
 * the required attributes.
 */
#include "gui/skin/YSkinValueSetElement.h"

#include "gui/YSkinTestSupport.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace skin_value_set_element_test
{

// The order matters: with four options, index i has the normalised value i / 3, so "Plate" is 2/3.
const char* const kModes[] = {"Hall", "Room", "Plate", "Spring"};

struct Changes : YEventSubscriber
{
    int32_t count = 0;
};

YControlEvent Event(int32_t kind)
{
    YControlEvent event;
    event.kind = kind;
    // The point lies inside the 20 x 10 area that the table test loads.
    event.position = YPoint{3, 3};
    return event;
}

TEST(YSkinValueSetElementTest, APressSetsTheRatioOrTheValueText)
{
    YNumberParameter number;
    // Declared before the list that is bound to it, so it is destroyed after the list.
    int32_t mode = 0;
    YListParameter list;
    list.property.SetOptions(kModes, 4);
    list.property.holder.Bind(&mode);
    list.Setup(nullptr, "Mode", "Mode", "", 0);

    struct Case
    {
        YParameter* parameter;
        const char* attributes;
        double expected;
    };
    // A ratio of zero or more wins over the value text, while -2 falls back to the text. The list
    // finds 'plate' whatever its case. For the last row, 0.3 x 3 = 0.9 lands on index 1, which
    // reads back as 1/3.
    const Case cases[] = {
        {&number, "value='0.2' ratio='0.75'", 0.75},
        {&number, "value='0.4'", 0.4},
        {&number, "value='0.4' ratio='0'", 0.0},
        {&number, "value='0.4' ratio='-2'", 0.4},
        {&list, "value='plate'", 2.0 / 3.0},
        {&list, "value='Plate' ratio='0.3'", 1.0 / 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        YXMLNode root;
        test::ParseSkin(root, std::string("<skin><control type='set' size='20,10' ") + c.attributes + "/></skin>");
        YControl window;
        YSkinValueSetElement area(&window, YString("Set"), c.parameter);
        area.LoadSkin(*root.GetFirstSubItem(), nullptr);
        EXPECT_EQ(area.size, (YSize{20, 10}));
        // No row expects 1.0, so a press that does nothing can't pass. Subscribing after this call
        // keeps it out of the change count.
        c.parameter->SetNormalizedValue(1.0);
        Changes changes;
        c.parameter->Changed.Subscribe(&changes, [&changes](const YParameterEventPayload&) { ++changes.count; });

        // Nothing but a left press sets the value.
        for (int32_t kind : {YControlEvent::kLeftUp, YControlEvent::kRightDown, YControlEvent::kMouseMove})
        {
            YControlEvent other = Event(kind);
            area.HandleEvent(other);
        }
        EXPECT_DOUBLE_EQ(c.parameter->GetNormalizedValue(), 1.0);
        YControlEvent press = Event(YControlEvent::kLeftDown);
        EXPECT_NE(area.HandleEvent(press), 0);
        EXPECT_NEAR(c.parameter->GetNormalizedValue(), c.expected, 1e-9);
        EXPECT_EQ(changes.count, 1);
    }
}

TEST(YSkinValueSetElementTest, TheAreaIsInvisibleWithTheLinkCursorAndNeedsItsAttributes)
{
    YNumberParameter number;
    YControl window;
    YSkinValueSetElement area(&window, YString("Set"), &number);
    test::YSkinBlendRecorder drawer;
    EXPECT_FALSE(area.PaintBackground(drawer));
    EXPECT_TRUE(drawer.calls.empty());
    void* custom = nullptr;
    EXPECT_EQ(area.GetCursor(YPoint{1, 1}, custom), 4);
    // Before any skin is read the ratio is negative, which the table above shows to mean that the
    // value text applies.
    EXPECT_DOUBLE_EQ(area.ratio, -1.0);

    // Each skin leaves out one of the two required attributes, and the error has to name that one.
    for (const auto& [xml, name] : {std::pair{"<skin><control size='1,1'/></skin>", "value"},
                                    std::pair{"<skin><control value='1'/></skin>", "size"}})
    {
        SCOPED_TRACE(name);
        YXMLNode root;
        test::ParseSkin(root, xml);
        test::ExpectMissingSkinAttribute([&] { area.LoadSkin(*root.GetFirstSubItem(), nullptr); }, name);
    }
}

} // namespace skin_value_set_element_test
} // namespace corvale
