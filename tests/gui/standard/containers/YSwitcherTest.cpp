/*
 * Drives a switcher over a list of six choices with wheel, key and mouse events and checks the
 * resulting choice, the events it raises and the menus it asks for. Events go straight to
 * HandleEvent of the switcher or of an arrow, so the window's dispatch plays no part. The fixture
 * writes changes and gestures into one shared log, which lets a test check their order: gesture 0,
 * the change, gesture 3. Tests clear that log after preparing a value, so that only the step under
 * test is counted.
 */
#include "gui/standard/containers/YSwitcher.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YLayout.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/windows/YControlEvent.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "module/YGuiTimer.h"
#include "plugin/properties/YListProperty.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace switcher_test
{

namespace cf = control_flags;
using Ev = YControlEvent;
using virtual_keys::kUp;
using virtual_keys::kDown;
using virtual_keys::kEnter;


// The property's value is the index into this list, from 0 for "Off" to 5 for "Full".
const char* const kChoices[] = {"Off", "Low", "Mid", "High", "Max", "Full"};

// A switcher whose menu hooks count.
class HookedSwitcher : public YSwitcher
{
public:
    using YSwitcher::YSwitcher;
    // Both overrides count without calling the base, so no menu opens during a test and each
    // request can be told apart.
    void ShowValueMenu() override { ++valueMenus; }
    void ShowContextMenu(YPoint) override { ++contextMenus; }
    int32_t valueMenus = 0;
    int32_t contextMenus = 0;
};

// A switcher of 120 x 20 at (100, 100) over a six-choice list at "Mid" (default "Off"), logging
// changes ("c") and gestures ("0", "3").
class SwitcherTest : public test::YControlBehaviourFixture
{
protected:
    // The options come before the write, so that index 2 already has a choice to refer to.
    SwitcherTest()
    {
        choice.SetOptions(kChoices, 6);
        choice.Write(2);
    }
    // The window is closed while the property and the listener that the switcher was given still
    // exist; as members they are destroyed after this body.
    ~SwitcherTest() override { CloseWindow(); }

    // Binds the property or no value at all and creates the arrows on request. The subscriptions
    // and sizes are in place before the window opens, so its first layout already works with them.
    void Make(bool withValue, bool arrows)
    {
        switcher = new HookedSwitcher(window, YString("Switcher"), withValue ? &choice : nullptr, false, arrows);
        switcher->position = YPoint{100, 100};
        switcher->size = YSize{120, 20};
        switcher->SetFlag(cf::kSizePassSetsSize, false);
        switcher->onChange.Subscribe(&listener, [this](const YControlNotifyPayload&) { edits.push_back("c"); });
        switcher->onEditGesture.Subscribe(&listener, [this](const YControlGesturePayload& payload) {
            edits.push_back(std::to_string(payload.gesture));
        });
        // The test style has no icons: the arrows get a size of their own.
        for (YControl* arrow : {static_cast<YControl*>(switcher->GetRightArrow()),
                                static_cast<YControl*>(switcher->GetLeftArrow())})
        {
            // Without arrows both getters return null, and the loop then has nothing to size.
            if (arrow != nullptr)
            {
                arrow->size = YSize{16, 20};
                arrow->SetFlag(cf::kSizePassSetsSize, false);
            }
        }
        OpenWindow();
    }
    // The point lies inside the switcher, which spans x from 100 to 219 and y from 100 to 119, and
    // left of the arrows at its right edge. The return value is the switcher's own answer: 1 for
    // handled, 0 for passed on.
    int32_t Direct(int32_t kind, int32_t key = 0, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        YControlEvent event = Event(switcher, kind, YPoint{110, 110}, key, modifiers);
        event.wheel = wheel;
        return switcher->HandleEvent(event);
    }
    // Ticks once for every millisecond. One large jump would give a single tick, and repeats could
    // not be recorded at their exact times.
    void Run(test::FakeClock& clock, int64_t milliseconds)
    {
        for (int64_t i = 0; i < milliseconds; ++i)
        {
            clock.Advance(1);
            RunGuiTick();
        }
    }

    YListProperty choice;
    HookedSwitcher* switcher = nullptr;
    YEventSubscriber listener;
    std::vector<std::string> edits;
};

TEST_F(SwitcherTest, ConstructionMakesTheRightThenTheLeftArrowInSideLayoutsAgainstTheRightEdge)
{
    Make(true, true);
    EXPECT_EQ(switcher->controlType, 18);
    EXPECT_TRUE(switcher->HasFlag(cf::kTabStop));
    EXPECT_EQ(switcher->layoutRatio.y, 0);
    EXPECT_EQ(switcher->styleIndexes[0], 44);
    EXPECT_EQ(switcher->styleIndexes[1], 48);
    // The right arrow is the first child. It therefore takes the edge first and the left one is
    // placed beside it.
    ASSERT_EQ(switcher->GetChildCount(), 2);
    EXPECT_EQ(switcher->GetChild(0), switcher->GetRightArrow());
    EXPECT_EQ(switcher->GetRightArrow()->GetName(), "Right");
    EXPECT_EQ(switcher->GetLeftArrow()->GetName(), "Left");
    EXPECT_EQ(switcher->GetRightArrow()->controlType, 1);
    ASSERT_EQ(switcher->GetLayouts().Count(), 2);
    for (YLayout* layout : switcher->GetLayouts())
    {
        auto* side = dynamic_cast<YSideLayout*>(layout);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->side, 1);
    }
    // The right arrow lies right of the left one, both at the right edge.
    EXPECT_GT(switcher->GetRightArrow()->position.x, switcher->GetLeftArrow()->position.x);

    // The parent is declared first, so it is destroyed after the switcher that refers to it.
    YControl root;
    YSwitcher bare(&root, YString("Bare"), nullptr, false, false);
    EXPECT_EQ(bare.GetChildCount(), 0);
    EXPECT_EQ(bare.GetRightArrow(), nullptr);
}

TEST_F(SwitcherTest, TheWheelTakesFineStepsOfAtLeastOneChoicePerEvent)
{
    Make(true, true);
    struct Case
    {
        int32_t delta;
        uint8_t modifiers;
        int32_t handled;
        int32_t expected;
    };
    // All cases start at choice 2. A delta of 60 still moves one choice, -360 and -480 also move
    // one, and -960 moves two, down to 0. A delta of 0 is handled without a change, while a turn
    // with Ctrl or Shift is left unhandled.
    const Case cases[] = {
        {60, 0, 1, 3},  {-360, 0, 1, 1}, {-480, 0, 1, 1}, {-960, 0, 1, 0},
        {0, 0, 1, 2},   {120, Ev::kControlKey, 0, 2},     {120, Ev::kShiftKey, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        choice.Write(2);
        // Cleared after the write, so that nothing the preparation may log is counted.
        edits.clear();
        EXPECT_EQ(Direct(Ev::kWheel, 0, c.modifiers, c.delta), c.handled);
        EXPECT_EQ(choice.Get(), c.expected);
        if (c.expected != 2)
        {
            EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
        }
        else
        {
            // Only the absence of a change is required here; whether the gesture pair is logged is
            // left open.
            EXPECT_EQ(std::count(edits.begin(), edits.end(), "c"), 0);
        }
    }
}

TEST_F(SwitcherTest, UpAndDownStepOneChoiceAndTheirReleasesStayWithTheSwitcher)
{
    Make(true, true);
    // One step up goes from 2 to 3, and the two steps down that follow end at 1.
    EXPECT_EQ(Direct(Ev::kKeyDown, kUp), 1);
    EXPECT_EQ(choice.Get(), 3);
    EXPECT_EQ(Direct(Ev::kKeyUp, kUp), 1);
    EXPECT_EQ(Direct(Ev::kKeyDown, kDown), 1);
    EXPECT_EQ(Direct(Ev::kKeyDown, kDown), 1);
    EXPECT_EQ(choice.Get(), 1);
    EXPECT_EQ(Direct(Ev::kKeyUp, kDown), 1);
    // Three groups for three key presses: the releases were handled but logged nothing.
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3", "0", "c", "3", "0", "c", "3"}));
    // At the first choice a step changes nothing and tells nobody.
    choice.Write(0);
    edits.clear();
    Direct(Ev::kKeyDown, kDown);
    EXPECT_EQ(choice.Get(), 0);
    // The gesture opens and closes even when the step has no effect; only the change between them
    // is missing.
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "3"}));
    // Enter opens the menu of the choices.
    EXPECT_EQ(Direct(Ev::kKeyDown, kEnter), 1);
    EXPECT_EQ(switcher->valueMenus, 1);
    EXPECT_EQ(Direct(Ev::kKeyUp, kEnter), 1);
}

TEST_F(SwitcherTest, HoldingRightRepeatsTheStepAndTellsEveryChange)
{
    test::FakeClock clock;
    Make(true, true);
    std::vector<int64_t> changes;
    // Taken after the switcher is built, so the recorded times count from the press, which happens
    // at 0.
    const int64_t start = clock.now;
    switcher->onChange.Subscribe(&listener, [&](const YControlNotifyPayload&) { changes.push_back(clock.now - start); });
    // The arrows are pressed directly: the control base clips children that its layouts place
    // out of its client area, so a window's dispatch does not reach them.
    const auto press = [](YControl* arrow, int32_t kind) {
        // Event points are in window coordinates, so the arrow's window origin is added to reach a
        // point 2 pixels inside it.
        YControlEvent event = Event(arrow, kind, YPoint{arrow->windowOrigin.x + 2, arrow->windowOrigin.y + 2});
        return arrow->HandleEvent(event);
    };
    press(switcher->GetRightArrow(), Ev::kLeftDown);
    EXPECT_EQ(choice.Get(), 3);
    // Repeats at 500 and 950 ms reach the last choice; later repeats change nothing.
    Run(clock, 1400);
    // The press itself gives 3 and the two repeats give 4 and 5. The run goes on for 450 ms after
    // the last change, as long as the gap between the repeats, to show that the end of the list
    // stays silent.
    EXPECT_EQ(choice.Get(), 5);
    EXPECT_EQ(changes, (std::vector<int64_t>{0, 500, 950}));
    press(switcher->GetRightArrow(), Ev::kLeftUp);
    EXPECT_FALSE(switcher->GetRightArrow()->IsRepeating());

    // A short click makes one step at the press, from 5 to 4, and none at the release.
    press(switcher->GetLeftArrow(), Ev::kLeftDown);
    press(switcher->GetLeftArrow(), Ev::kLeftUp);
    EXPECT_EQ(choice.Get(), 4);
}

TEST_F(SwitcherTest, LeftClicksOpenTheMenuOnlyWithAValue)
{
    Make(true, true);
    EXPECT_EQ(Direct(Ev::kLeftDown), 1);
    // The press alone opens nothing; the menu comes with the release.
    EXPECT_EQ(switcher->valueMenus, 0);
    EXPECT_EQ(Direct(Ev::kLeftUp), 1);
    EXPECT_EQ(switcher->valueMenus, 1);
    // With this flag cleared a release no longer opens the menu, although a value is bound.
    switcher->valueFlags &= ~YValueControl::kValueMenuAllowed;
    Direct(Ev::kLeftUp);
    EXPECT_EQ(switcher->valueMenus, 1);

    // Without a value: with a visible right arrow the control base takes the clicks; without
    // one the switcher swallows them; no menu either way.
    switcher->BindValue(nullptr, false);
    // Allowed again, so that the missing value is the only reason left for the menu to stay
    // closed.
    switcher->valueFlags |= YValueControl::kValueMenuAllowed;
    Direct(Ev::kLeftDown);
    Direct(Ev::kLeftUp);
    switcher->GetRightArrow()->SetVisible(false);
    EXPECT_EQ(Direct(Ev::kLeftDown), 1);
    EXPECT_EQ(Direct(Ev::kLeftUp), 1);
    EXPECT_EQ(switcher->valueMenus, 1);
    void* custom = nullptr;
    // The hand cursor follows the same condition as the menu: it appears only while a value is
    // bound.
    EXPECT_NE(switcher->GetCursor(YPoint{110, 110}, custom), YSwitcher::kCursorHand);
    switcher->BindValue(&choice, false);
    EXPECT_EQ(switcher->GetCursor(YPoint{110, 110}, custom), YSwitcher::kCursorHand);
}

TEST_F(SwitcherTest, ARightClickOpensTheContextMenuOrWithCtrlResets)
{
    Make(true, true);
    Direct(Ev::kRightUp);
    EXPECT_EQ(switcher->contextMenus, 1);
    EXPECT_EQ(choice.Get(), 2);
    edits.clear();
    // Ctrl turns the same click into a reset to the default, index 0, logged like any other edit.
    // The context menu count stays at 1.
    Direct(Ev::kRightUp, 0, Ev::kControlKey);
    EXPECT_EQ(switcher->contextMenus, 1);
    EXPECT_EQ(choice.Get(), 0);
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));

    // Without a value only an upper value is reset; the change event runs either way.
    switcher->BindValue(nullptr, false);
    // Cleared after unbinding, so the single "c" expected below comes from the click. No gesture
    // surrounds it, unlike the reset of a bound value.
    edits.clear();
    EXPECT_EQ(Direct(Ev::kRightUp), 1);
    EXPECT_EQ(edits, std::vector<std::string>{"c"});
    EXPECT_EQ(switcher->contextMenus, 1);
}

TEST_F(SwitcherTest, TheHelpAndTheDefinitionElement)
{
    Make(true, false);
    YXMLNode help;
    switcher->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString("controlname", YString()), "Switcher");
    EXPECT_EQ(help.GetAttributeString("control", YString()),
              "Switcher is an alternative to a tracker or knob control, but it has a limited set of values.");
    int32_t lines = 0;
    for (const YXMLNode* item = help.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        ++lines;
    EXPECT_EQ(lines, 3);

    const std::string text = "<window><switcher><value type=\"int\" max=\"4\" value=\"1\"/></switcher></window>";
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    YXMLNode definition;
    ParseXML(definition, stream);
    // The owner takes the outer element as its own definition, so the switcher element inside
    // becomes its first child.
    YControl owner(window, YString("Owner"));
    owner.LoadDefinition(definition);
    ASSERT_EQ(owner.GetChildCount(), 1);
    auto* made = dynamic_cast<YSwitcher*>(owner.GetChild(0));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetValue(), nullptr);
    // The element says nothing about arrows, and a switcher made from a definition then has both.
    EXPECT_NE(made->GetRightArrow(), nullptr);
    EXPECT_NE(made->GetLeftArrow(), nullptr);
    // Steps from the defined value 1 to 2, within the maximum of 4, which shows that the value
    // read from the definition is the one the switcher edits.
    made->StepChoice(1, false);
    EXPECT_EQ(made->GetValue()->GetStoredText(), "2");
}

} // namespace switcher_test
} // namespace corvale
