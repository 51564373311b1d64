#include "gui/skin/YSkinSwitch.h"

#include "gui/YSkinControlTestSupport.h"
#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "module/YGuiTimer.h"
#include "plugin/parameters/YNumberProperty.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvale
{
namespace skin_switch_test
{

using test::BandedPicture;
using test::ParseSkin;
using test::PlainPicture;
using test::YSkinRecordingDrawer;

// A control behind the switch that takes every press.
class Behind : public YControl
{
public:
    using YControl::YControl;
    int32_t HandleEvent(YControlEvent& event) override
    {
        kinds.push_back(event.kind);
        return 1;
    }
    std::vector<int32_t> kinds;
};

// A switch in a window, bound to a number on 0 .. 1; counts change and switched-on events.
struct SwitchRig : YEventSubscriber
{
    SwitchRig()
    {
        images.Add("ab", BandedPicture(10, 10, {0xFF000000u, 0xFF000001u}));
        images.Add("one", PlainPicture(10, 10, 0xFF000000u));
        control.onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        control.onSwitchedOn.Subscribe(this, [this](const YControlNotifyPayload&) { ++switchedOn; });
    }
    void Load(const std::string& element)
    {
        YXMLNode node;
        ParseSkin(node, element);
        control.LoadSkin(node, images.Source());
        control.visibleRect = YRect{0, 0, control.size.width - 1, control.size.height - 1};
    }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0)
    {
        YControlEvent event = test::SkinControlEvent(&control, kind, at, modifiers);
        return control.HandleEvent(event);
    }
    int32_t State() const { return int32_t(value.GetNormalized() * (control.GetStateCount() - 1) + 0.5); }

    test::YSkinWindowRoot root;
    test::YSkinCountingWindow window{&root};
    YNumberProperty value;
    test::YSkinTestImages images;
    YSkinSwitch control{&window, YString("Switch"), &value, false};
    int32_t changes = 0;
    int32_t switchedOn = 0;
};

TEST(YSkinSwitchTest, TwoStatesStepForwardOnPressesAndBackOnRightReleases)
{
    SwitchRig rig;
    rig.Load("<s image='ab' count='2'/>");
    EXPECT_EQ(rig.control.size, (YSize{10, 10}));
    const YPoint inside{5, 5};
    std::vector<int32_t> states;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(rig.Send(YControlEvent::kLeftDown, inside), 1);
        states.push_back(rig.State());
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(rig.switchedOn, 2);
    rig.Send(YControlEvent::kRightUp, inside);
    EXPECT_EQ(rig.State(), 0);
    EXPECT_EQ(rig.changes, 4);
}

TEST(YSkinSwitchTest, OneStateTogglesAndFiresSwitchedOnOnlyWhenTurnedOn)
{
    SwitchRig rig;
    rig.Load("<s image='one' count='1'/>");
    rig.Send(YControlEvent::kLeftDown, YPoint{2, 2});
    EXPECT_EQ(rig.value.GetNormalized(), 1.0);
    EXPECT_EQ(rig.switchedOn, 1);
    EXPECT_EQ(rig.Send(YControlEvent::kLeftUp, YPoint{2, 2}), 1);
    rig.Send(YControlEvent::kLeftDown, YPoint{2, 2});
    EXPECT_EQ(rig.value.GetNormalized(), 0.0);
    EXPECT_EQ(rig.switchedOn, 1);
    EXPECT_EQ(rig.changes, 2);

    // Ctrl alone with a right press resets to the default; with Shift as well nothing happens.
    rig.value.SetNormalized(1.0);
    rig.Send(YControlEvent::kRightDown, YPoint{2, 2}, YControlEvent::kControlKey | YControlEvent::kShiftKey);
    EXPECT_EQ(rig.value.GetNormalized(), 1.0);
    rig.Send(YControlEvent::kRightDown, YPoint{2, 2}, YControlEvent::kControlKey);
    EXPECT_EQ(rig.value.GetNormalized(), 0.0);
}

TEST(YSkinSwitchTest, PressesOnTransparentPixelsGoToTheControlBehind)
{
    SwitchRig rig;
    // The second frame is transparent in its left half.
    YBitmap strip = BandedPicture(10, 10, {0xFF000000u, 0xFF000001u});
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 0; x < 5; ++x)
            strip.GetPixels()[y * 10 + x] = 0x40000001u;
    rig.images.Add("holes", strip);
    rig.Load("<s image='holes' count='2' minclickalpha='128'/>");
    Behind behind(&rig.window, YString("Behind"));
    behind.size = YSize{10, 10};
    behind.visibleRect = YRect{0, 0, 9, 9};

    EXPECT_FALSE(rig.control.IsClickableAt(YPoint{1, 5}));
    EXPECT_TRUE(rig.control.IsClickableAt(YPoint{8, 5}));
    void* custom = nullptr;
    EXPECT_EQ(rig.control.GetCursor(YPoint{1, 5}, custom), -1);
    EXPECT_EQ(rig.control.GetCursor(YPoint{8, 5}, custom), 4);

    auto presses = [&] { return std::count(behind.kinds.begin(), behind.kinds.end(), YControlEvent::kLeftDown); };
    EXPECT_EQ(rig.Send(YControlEvent::kLeftDown, YPoint{1, 5}), 1);
    EXPECT_EQ(presses(), 1);
    EXPECT_EQ(rig.State(), 0);
    rig.Send(YControlEvent::kLeftDown, YPoint{8, 5});
    EXPECT_EQ(rig.State(), 1);
    EXPECT_EQ(presses(), 1);
}

TEST(YSkinSwitchTest, SelectorPressesByArrowsItemsAndPosition)
{
    struct Case
    {
        const char* element;
        double start;
        YPoint press;
        double expected;
    };
    const Case cases[] = {
        // Arrows: the left half steps back (from state 0 to state 2), the right half forward.
        {"<s size='30,10' count='3' arrows='1'/>", 0.0, {14, 5}, 1.0},
        {"<s size='30,10' count='3' arrows='1'/>", 0.0, {15, 5}, 0.5},
        // Position selection without click switching.
        {"<s size='30,10' count='3' clickswitch='0'/>", 0.0, {20, 5}, 1.0},
        {"<s size='30,10' count='3' clickswitch='0'/>", 1.0, {9, 5}, 0.0},
        {"<s size='30,10' count='3' clickswitch='0' vertical='1'/>", 0.0, {29, 4}, 0.5},
        // Items: the state of the first item holding the point; outside every item the lowest.
        {"<s size='30,10' count='3'><item value='2' pos='20,0' size='10,10'/><item value='1' pos='0,0' size='30,10'/></s>",
         0.0, {25, 5}, 1.0},
        {"<s size='30,10' count='3'><item value='2' pos='20,0' size='10,10'/><item value='1' pos='0,0' size='30,10'/></s>",
         0.0, {5, 5}, 0.5},
        {"<s size='30,10' count='3'><item value='2' pos='20;0' size='10;5'/></s>", 1.0, {25, 7}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        SwitchRig rig;
        rig.Load(c.element);
        rig.value.SetNormalized(c.start);
        rig.Send(YControlEvent::kLeftDown, c.press);
        EXPECT_EQ(rig.value.GetNormalized(), c.expected) << c.press.x << "," << c.press.y;
        EXPECT_EQ(rig.changes, 1);
    }

    // With items a right release is not a step back; Ctrl alone resets instead.
    SwitchRig rig;
    rig.Load("<s size='30,10' count='3'><item value='2' pos='20,0' size='10,10'/></s>");
    rig.value.SetNormalized(1.0);
    rig.Send(YControlEvent::kRightUp, YPoint{25, 5}, YControlEvent::kControlKey);
    EXPECT_EQ(rig.value.GetNormalized(), 0.0);
    void* custom = nullptr;
    EXPECT_EQ(rig.control.GetCursor(YPoint{25, 5}, custom), 4);
    EXPECT_NE(rig.control.GetCursor(YPoint{5, 5}, custom), 4);
}

TEST(YSkinSwitchTest, ItemsNeedValuePositionAndSize)
{
    for (const char* item : {"<item pos='0,0' size='1,1'/>", "<item value='1' size='1,1'/>", "<item value='1' pos='0,0'/>"})
    {
        SCOPED_TRACE(item);
        SwitchRig rig;
        try
        {
            rig.Load(std::string("<s size='30,10' count='2'>") + item + "</s>");
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(test::ExceptionText(e).rfind("Could not find required attribute (", 0), 0u);
        }
    }
}

TEST(YSkinSwitchTest, StateRectanglesOutlineTheUnselectedAndFillTheSelected)
{
    SwitchRig rig;
    rig.Load("<s size='32,10' count='3' rectenable='1' rectfilled0='0' rectcolor0='FF0000' rectcolor1='00FF00'"
             " alpha0='200' spacing='2' rectround='3'/>");
    rig.value.SetNormalized(0.5);
    YSkinRecordingDrawer drawer(32, 10);
    EXPECT_FALSE(rig.control.PaintBackground(drawer));
    // L = 32 + 2; state i spans i x 34 / 3 to (i + 1) x 34 / 3 - 3.
    EXPECT_EQ(drawer.calls, (std::vector<std::string>{
                                "RoundRectangle(0,0,8,9)3C8FF0000",
                                "FillRoundRectangle(11,0,19,9)3FF00FF00",
                                "RoundRectangle(22,0,31,9)3C8FF0000",
                            }));

    // One state: on at 0.5 and above; a half-filled rectangle is filled and outlined.
    SwitchRig single;
    single.Load("<s size='10,10' count='1' rectenable='1' rectfilled1='128' rectcolor1='0000FF80'/>");
    single.value.SetNormalized(0.5);
    YSkinRecordingDrawer one(10, 10);
    single.control.PaintBackground(one);
    // e = (255 x 0x81) >> 8 = 128; the fill at (129 x 128) >> 8 = 64.
    EXPECT_EQ(one.calls, (std::vector<std::string>{"FillRoundRectangle(0,0,9,9)0400000FF",
                                                   "RoundRectangle(0,0,9,9)0800000FF"}));
}

TEST(YSkinSwitchTest, WithoutABoundValuePressesAreSwallowed)
{
    test::YSkinWindowRoot root;
    test::YSkinCountingWindow window(&root);
    YSkinSwitch control(&window, YString("Switch"), nullptr, false);
    YControlEvent press;
    press.kind = YControlEvent::kLeftDown;
    EXPECT_EQ(control.HandleEvent(press), 1);
    press.kind = YControlEvent::kRightDown;
    EXPECT_EQ(control.HandleEvent(press), 1);
}

TEST(YSkinSwitchTest, ABlendingSwitchFadesToItsNewStateOnItsAnimationTimer)
{
    const uint32_t red = 0xFFFF0000u;
    const uint32_t blue = 0xFF0000FFu;
    test::FakeClock clock;
    const auto pixel = [](SwitchRig& rig) {
        YBitmap target(4, 4);
        target.Fill(0xFF404040u);
        YDrawerToYBitmap drawer(&target);
        rig.control.PaintBackground(drawer);
        return target.GetPixels()[5];
    };
    const auto run = [&clock](int64_t milliseconds) {
        for (int64_t i = 0; i < milliseconds; ++i)
        {
            clock.Advance(1);
            RunGuiTick();
        }
    };

    SwitchRig rig;
    rig.images.Add("rb", BandedPicture(4, 4, {red, blue}));
    rig.Load("<s image='rb' count='2' blend='1'/>");
    EXPECT_EQ(pixel(rig), red);
    rig.Send(YControlEvent::kLeftDown, YPoint{1, 1});
    EXPECT_DOUBLE_EQ(rig.value.GetNormalized(), 1.0) << "the value changes at once";
    EXPECT_TRUE(rig.control.IsAnimating());
    EXPECT_EQ(pixel(rig), red) << "the picture has not moved before the first tick";
    run(YSkinSwitch::kAnimationMilliseconds);
    const uint32_t between = pixel(rig);
    EXPECT_NE(between, red);
    EXPECT_NE(between, blue);
    // A quarter of a state per tick: four ticks in all.
    run(3 * YSkinSwitch::kAnimationMilliseconds);
    EXPECT_EQ(pixel(rig), blue);
    EXPECT_FALSE(rig.control.IsAnimating());

    // A change from outside (the host) fades back the same way.
    rig.value.SetNormalized(0.0);
    rig.control.Actualise();
    EXPECT_TRUE(rig.control.IsAnimating());
    run(4 * YSkinSwitch::kAnimationMilliseconds);
    EXPECT_EQ(pixel(rig), red);

    // Without "blend" (and for a momentary switch) the new state shows at once.
    SwitchRig plain;
    plain.images.Add("rb", BandedPicture(4, 4, {red, blue}));
    plain.Load("<s image='rb' count='2'/>");
    EXPECT_EQ(pixel(plain), red);
    plain.Send(YControlEvent::kLeftDown, YPoint{1, 1});
    EXPECT_FALSE(plain.control.IsAnimating());
    EXPECT_EQ(pixel(plain), blue);

    // A switch that goes in the middle of a fade leaves no timer behind.
    {
        SwitchRig doomed;
        doomed.images.Add("rb", BandedPicture(4, 4, {red, blue}));
        doomed.Load("<s image='rb' count='2' blend='1'/>");
        pixel(doomed);
        doomed.Send(YControlEvent::kLeftDown, YPoint{1, 1});
        ASSERT_TRUE(doomed.control.IsAnimating());
    }
    run(4 * YSkinSwitch::kAnimationMilliseconds);
}

} // namespace skin_switch_test
} // namespace corvale
