/*
 * Checks that a multiparameter and its editor controls stay in step in both directions: a value or
 * setting is pushed out to the controls, and a selector position is turned back into a value. The
 * tests run a plug-in without a real editor, hang small recording fakes on a multiparameter, call
 * a hook such as UpdateControls or Toggle, and read back what the fakes were told. The fakes are
 * local variables handed over as plain pointers, so a multiparameter must not use its record once
 * they have gone out of scope; DestroyControls empties that record.
 */
#include "plugin/BlockTestSupport.h"
#include "plugin/EditorTestSupport.h"
#include "plugin/ParameterTestSupport.h"

#include "core/containers/YAttachedObject.h"
#include "core/numbers/YRandomGenerator.h"
#include "dsp/colors/YCategoryColor.h"
#include "dsp/colors/YColor.h"
#include "module/YEvent.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/properties/YValueListProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace multi_parameter_editor_test
{

using test::BlockPlugin;
using test::RecordingControl;

// A plug-in that counts the editor relayouts its multiparameters ask for.
class EditorHooksPlugin : public BlockPlugin
{
public:
    using BlockPlugin::BlockPlugin;

    // Counting replaces the real work here, so a test can tell one request from several without an
    // editor being open.
    void RelayoutEditor() override { ++relayouts; }
    void RecomputeEditorLayout() override { ++recomputes; }

    int32_t relayouts = 0;
    int32_t recomputes = 0;
};

// The multiparameter count has to be set before Initialize, so that the multiparameters can
// already be fetched from the plug-in that is returned.
std::unique_ptr<EditorHooksPlugin> MakePlugin(int32_t parameters, int32_t multiParameters)
{
    auto plugin = std::make_unique<EditorHooksPlugin>(parameters);
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

// Connects a multiparameter to a parameter of the same plug-in. The target is stored as an index
// into that plug-in's parameter table, so it must already be registered there. The index is filled
// in before BindLinks runs, and the test code never deletes the link itself.
void Link(YMultiParameter& multi, YParameter& target)
{
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetIndex = multi.GetPlugin()->GetParameterIndex(&target);
    multi.GetLinks().Add(link);
    multi.BindLinks();
}

// Stands in for the bank or step selector. A position written by the multiparameter and a refresh
// are recorded separately, because a refresh is expected even when the position stays the same.
class TestSelector final : public YMultiParameterSelector
{
public:
    int32_t GetSelectorIndex() const override { return index; }
    void SetSelectorIndex(int32_t newIndex) override
    {
        set = true;
        index = newIndex;
    }
    void RefreshSelector() override { ++refreshes; }

    int32_t index = -1;
    // Tells "never written" apart from a written position, which the index alone could not do once
    // a test presets it.
    bool set = false;
    int32_t refreshes = 0;
};

// Counts how often the panel is asked to fit its contents again after controls were shown or
// hidden.
class TestPanel final : public YMultiParameterPanel
{
public:
    void RefitPanel() override { ++refits; }
    int32_t refits = 0;
};

// Records what the multiparameter puts into an order control.
class TestOrderList final : public YMultiParameterOrderList
{
public:
    void SetOrderCount(int32_t newCount) override { count = newCount; }
    void AddOrderItem(const YString& caption, uint32_t color) override
    {
        captions.push_back(test::Utf8(caption));
        colors.push_back(color);
    }
    void AddLinkedParameter(YParameter* parameter) override { linked.push_back(parameter); }
    void SetOrderHelp(const YString& markup) override { help = test::Utf8(markup); }
    void ReadOrderValue() override { ++reads; }

    // The starting values -1 and "untouched" cannot be confused with a count of zero or an empty
    // help text, so a test can prove that a refused setup made no call at all.
    int32_t count = -1;
    std::vector<std::string> captions;
    std::vector<uint32_t> colors;
    // Null entries are kept, so positions in this list match the item positions.
    std::vector<YParameter*> linked;
    std::string help = "untouched";
    int32_t reads = 0;
};

// Makes deletion visible: the destructor raises a counter owned by the test. The counter is held
// by reference and must therefore outlive the object.
class CountedObject final : public YAttachedObject
{
public:
    explicit CountedObject(int32_t& deleted) : deleted(deleted) {}
    ~CountedObject() override { ++deleted; }
    int32_t& deleted;
};

// Gives the expected colour of an order item that names no colour of its own. It depends on the
// item's position in the whole list, so with three items the last one uses index 2 even if the
// middle one has a category colour.
uint32_t IndexColor(int32_t index)
{
    uint32_t color = 0;
    MakeIndexColor(color, index, 128, 128);
    return color;
}

TEST(YMultiParameterEditorTest, ToggleFlipsSwitchesAtTheMiddleAndTriggersAlwaysSetOne)
{
    struct Case
    {
        int32_t mode;
        double before;
        double after;
        double transitionTarget;
    };
    // A switch below 0.5 goes to 1, while exactly 0.5 already counts as on and goes to 0. The
    // running direction is 1 upwards and -1 downwards. A trigger goes to 1 even from 1, and a
    // multiparameter in normal mode jumps from 0.7 to 0 with no transition.
    const Case cases[] = {
        {YMultiParameter::kSwitch, 0.3, 1.0, 1.0},
        {YMultiParameter::kSwitch, 0.5, 0.0, -1.0},
        {YMultiParameter::kTrigger, 0.0, 1.0, 1.0},
        {YMultiParameter::kTrigger, 1.0, 1.0, 1.0},
        {YMultiParameter::kNormal, 0.7, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin(1, 2);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        multi.mode = c.mode;
        // A switch time above zero keeps the transition running after Toggle returns, so its
        // target can still be read. Without it a trigger may finish inside the call, as the next
        // test shows.
        multi.switchTime.property.Write(0.5);
        multi.value.WriteBothValues(c.before);
        RecordingControl other;
        // The control hangs on the second multiparameter, not the toggled one, to show that the
        // update reaches beyond the one that changed.
        plugin->GetMultiParameter(1)->editorControls.Add(&other);
        test::EventCounter events;
        events.Listen(multi.value);

        multi.Toggle();
        EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), c.after) << c.mode << " from " << c.before;
        EXPECT_EQ(multi.IsTransitionRunning(), c.mode != YMultiParameter::kNormal);
        EXPECT_DOUBLE_EQ(multi.GetTransitionTarget(), c.transitionTarget);
        EXPECT_EQ(other.enableCalls, 1) << "every multiparameter's controls are brought up to date";
        EXPECT_EQ(plugin->relayouts, 1);
        EXPECT_EQ(events.changed, 1) << "the change is announced";
        // The control is declared after the plug-in and so is destroyed first. Emptying the record
        // here leaves no pointer to it behind.
        plugin->GetMultiParameter(1)->DestroyControls();
    }
}

TEST(YMultiParameterEditorTest, ARandomizingTriggerWithoutSwitchTimeFiresOnePulseAndEndsAtZero)
{
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    Link(multi, *plugin->parameters[0]);
    multi.mode = YMultiParameter::kTrigger;
    multi.randomizer = true;
    // Taken after the link is made, so that only snapshots caused by Toggle are counted.
    const int32_t undoBefore = plugin->GetUndoHistory().GetCount();
    test::EventCounter events;
    events.Listen(multi.value);
    // A fixed seed makes the random draw the same on every run, so the later "not 0.5" check
    // cannot fail by chance.
    YRandomGenerator::SetState(777);

    multi.Toggle();
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.0);
    // With no switch time the whole pulse runs within Toggle, so the transition is already back at
    // its start when the call returns.
    EXPECT_DOUBLE_EQ(multi.GetTransitionPosition(), 0.0);
    EXPECT_NE(plugin->parameters[0]->GetNormalizedValue(), 0.5) << "the one propagation fired the randomizer";
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), undoBefore + 1) << "one snapshot before the pulse";
    EXPECT_EQ(plugin->GetSuppressionCount(), 0) << "undo snapshots are allowed again afterwards";
    EXPECT_EQ(events.changed, 0) << "the value ends where it started: nothing is announced";
    EXPECT_EQ(plugin->relayouts, 1);
}

TEST(YMultiParameterEditorTest, ActingLikeARandomizerTheTargetsSeeOneThenZero)
{
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    YParameter& target = *plugin->parameters[0];
    Link(multi, target);
    // A trigger's targets follow its transition position.
    multi.mode = YMultiParameter::kTrigger;
    multi.actLikeRandomizer = true;
    // Both ends of the pulse happen inside one call, so reading the target afterwards would show
    // just the final 0. Recording at each Applied event keeps the 1 that came before it.
    std::vector<double> seen;
    YEventSubscriber listener;
    target.Applied.Subscribe(&listener,
                             [&](const YParameterEventPayload&) { seen.push_back(target.GetNormalizedValue()); });

    multi.Toggle();
    // Stops the test before size minus two could wrap below zero. The last two values alone are
    // checked, so extra applications earlier in the call do no harm.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[seen.size() - 2], 1.0);
    EXPECT_DOUBLE_EQ(seen.back(), 0.0);
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.0);
}

TEST(YMultiParameterEditorTest, TheSelectorShowsTheBankOrStepOfTheValue)
{
    struct Case
    {
        bool cyclic;
        double value;
        int32_t index;
    };
    // With four banks the plain scale runs over three intervals: 0.5 x 3 = 1.5, which rounds to 2,
    // and 1.0 gives 3. The cyclic scale runs over four: 0.5 x 4 = 2, and 1.0 x 4 = 4 wraps round
    // to bank 0.
    const Case cases[] = {{false, 1.0, 3}, {false, 0.5, 2}, {false, 0.0, 0}, {true, 1.0, 0}, {true, 0.5, 2}};
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin(0, 1);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        multi.mode = YMultiParameter::kBanks;
        multi.bankCount = 4;
        multi.cyclicMode = c.cyclic;
        multi.value.WriteBothValues(c.value);
        TestSelector selector;
        multi.selector = &selector;

        multi.UpdateControls();
        // The selector is already attached at this point; it is the empty control list that makes
        // UpdateControls leave it alone.
        EXPECT_FALSE(selector.set) << "without controls the selector is left alone";
        RecordingControl control;
        multi.editorControls.Add(&control);
        multi.UpdateControls();
        EXPECT_TRUE(selector.set);
        EXPECT_EQ(selector.index, c.index) << c.cyclic << " " << c.value;
        EXPECT_EQ(selector.refreshes, 1);
        multi.UpdateControls();
        EXPECT_EQ(selector.refreshes, 2) << "refreshed also when the index did not change";
        multi.DestroyControls();
    }

    // Outside Banks mode the positions are the menu list's steps.
    auto plugin = MakePlugin(0, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // The step count is settled before GetMenuValue is first called, because the menu list is made
    // once and then kept.
    multi.stepCount.property.Write(5);
    multi.ResetRuntimeState();
    multi.value.WriteBothValues(0.75);
    ASSERT_EQ(multi.GetMenuValue()->GetOptionCount(), 5);
    TestSelector selector;
    RecordingControl control;
    multi.selector = &selector;
    multi.editorControls.Add(&control);
    multi.UpdateControls();
    // Five steps span four intervals, so 0.75 x 4 gives position 3, and below 0.25 x 4 gives 1.
    EXPECT_EQ(selector.index, 3);
    multi.value.WriteBothValues(0.25);
    multi.UpdateControls();
    EXPECT_EQ(multi.GetMenuValue()->Get(), 1) << "the menu list follows the value";
}

TEST(YMultiParameterEditorTest, ASelectorPositionSetsTheValueAndASinglePositionSetsZero)
{
    struct Case
    {
        int32_t banks;
        bool cyclic;
        int32_t index;
        double value;
    };
    // This is the way back from position to value: bank 2 of 4 gives 2 / 3 on the plain scale and
    // 2 / 4 on the cyclic one. With a single bank the plain divisor would be 0, so the value is 0
    // whatever the index, even for an index of 3.
    const Case cases[] = {{4, false, 2, 2.0 / 3.0}, {4, true, 2, 0.5}, {1, false, 0, 0.0}, {1, false, 3, 0.0}};
    for (const Case& c : cases)
    {
        auto plugin = MakePlugin(0, 1);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        multi.mode = YMultiParameter::kBanks;
        multi.bankCount = c.banks;
        multi.cyclicMode = c.cyclic;
        // Starting from 0.9, which no case expects, proves that a result of 0 was really written.
        multi.value.WriteBothValues(0.9);
        TestSelector selector;
        selector.index = c.index;
        multi.selector = &selector;
        test::EventCounter events;
        events.Listen(multi.value);

        multi.OnSelectorChanged();
        EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), c.value) << c.banks << " " << c.cyclic << " " << c.index;
        EXPECT_EQ(events.changed, 1);
        multi.DestroyControls();
    }

    // A step list of one position (the list has at least two, so the selector's own count is
    // what matters here): without a list the position count is zero.
    auto plugin = MakePlugin(0, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    TestSelector selector;
    selector.index = 1;
    multi.selector = &selector;
    multi.OnSelectorChanged();
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.0);
    // Without a selector only the announcement runs.
    multi.selector = nullptr;
    // The value 0.4 has to survive the call, since there is no position to read it from.
    multi.value.WriteBothValues(0.4);
    multi.OnSelectorChanged();
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.4);
}

TEST(YMultiParameterEditorTest, OrderItemsTakeCaptionsColoursLinksAndTheHelp)
{
    auto plugin = MakePlugin(0, 4);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);

    TestOrderList untouched;
    // The test has set no information text yet, so there are no items to show. The setup reports
    // false and leaves the control exactly as it was.
    EXPECT_FALSE(multi.SetupOrderControl(untouched));
    EXPECT_EQ(untouched.count, -1);
    EXPECT_EQ(untouched.help, "untouched");
    EXPECT_EQ(untouched.reads, 0);

    // Items are split at semicolons and trimmed. A "#" introduces a colour, a "*" a multiparameter
    // number, and the first tag ends the list and begins the help. "High*2" therefore shows as
    // "High", and its number has no effect because the first item carries none.
    multi.info = YString(" Low ; Mid#Dynamics;High*2<b>Order</b>");
    TestOrderList first;
    ASSERT_TRUE(multi.SetupOrderControl(first));
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(first.captions, (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(first.colors, (std::vector<uint32_t>{IndexColor(0), CategoryColor(YString("Dynamics")), IndexColor(2)}));
    EXPECT_TRUE(first.linked.empty()) << "item 0 has no link, so no item is linked";
    EXPECT_EQ(first.help, "<b>Order</b>");
    EXPECT_EQ(first.reads, 1);

    // Once the first item has a link, one entry is added per item. Numbers count from 1: "A*1"
    // gives the first multiparameter's value, while 9 (beyond the four that exist), a missing
    // number and 0 all give null.
    multi.info = YString("A*1;B*9;C;D#00FF00*0");
    TestOrderList second;
    ASSERT_TRUE(multi.SetupOrderControl(second));
    EXPECT_EQ(second.captions, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(second.linked,
              (std::vector<YParameter*>{&plugin->GetMultiParameter(0)->value, nullptr, nullptr, nullptr}));
    // The six digits 00FF00 carry no alpha, and the expected result has it filled in as FF.
    EXPECT_EQ(second.colors[3], 0xFF00FF00u) << "a colour text that names no category is hexadecimal";
    EXPECT_EQ(second.help, "");

    // The order is a permutation of at most twelve items.
    multi.info = YString("1;2;3;4;5;6;7;8;9;10;11;12;13;14");
    TestOrderList many;
    ASSERT_TRUE(multi.SetupOrderControl(many));
    EXPECT_EQ(many.count, 12);
    EXPECT_EQ(many.captions.size(), 12u);
}

// Walks through the conditions one after another on the same objects. Settings from earlier steps
// stay in force, so each new step starts from controls that are otherwise enabled and visible.
TEST(YMultiParameterEditorTest, EnablingAndShowingFollowTheSettingsAndTheBypass)
{
    auto plugin = MakePlugin(0, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    YMultiParameter& enabler = *plugin->GetMultiParameter(1);
    RecordingControl a, b;
    multi.editorControls.Add(&a);
    multi.editorControls.Add(&b);
    TestPanel panel;
    multi.panel = &panel;
    multi.hideOnBypass = true;

    multi.UpdateControls();
    EXPECT_TRUE(a.enabled && b.enabled && a.visible && b.visible);
    // Two controls change but the panel is refitted once and the layout recomputed once, so this
    // work is done per update and not per control.
    EXPECT_EQ(panel.refits, 1) << "RecordingControl reports every SetVisible as a change";
    EXPECT_EQ(plugin->recomputes, 1);

    plugin->SetBypass(true);
    multi.UpdateControls();
    EXPECT_FALSE(a.visible || b.visible) << "hidden while bypassed";
    plugin->SetBypass(false);

    // The enabling multiparameter counts as on from 0.5 upwards: 0.4 disables the controls and
    // exactly 0.5 enables them.
    multi.enablingMultiParameter = &enabler;
    enabler.value.WriteBothValues(0.4);
    multi.UpdateControls();
    EXPECT_FALSE(a.enabled);
    enabler.value.WriteBothValues(0.5);
    multi.UpdateControls();
    EXPECT_TRUE(a.enabled);

    // An advanced multiparameter is both disabled and hidden until the plug-in shows advanced
    // ones.
    multi.guiAdvanced = true;
    multi.UpdateControls();
    EXPECT_FALSE(a.enabled || a.visible);
    plugin->showAdvancedMultiParameters = true;
    multi.UpdateControls();
    EXPECT_TRUE(a.enabled && a.visible);

    // With "Visible" off every control is hidden whatever hide-on-bypass says.
    multi.visible.SetNormalizedValue(0.0);
    // The final false checks that leaving bypass does not bring the controls back.
    for (const bool bypassed : {false, true, false})
    {
        plugin->SetBypass(bypassed);
        multi.UpdateControls();
        EXPECT_FALSE(a.visible || b.visible) << bypassed;
    }
}

TEST(YMultiParameterEditorTest, DeferredChangesOfTheSettingsAndTheValueUpdateTheControls)
{
    auto plugin = MakePlugin(0, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    multi.mode = YMultiParameter::kBanks;
    RecordingControl control;
    TestSelector selector;
    multi.editorControls.Add(&control);
    multi.selector = &selector;
    // One direct update sets the starting state. From here on the test calls no update itself, so
    // later changes to the controls must come from the event queue.
    multi.UpdateControls();
    ASSERT_TRUE(control.visible);

    multi.visible.SetNormalizedValue(0.0);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_FALSE(control.visible);
    // "Visible" is still off, so the selector keeps following the value even while its controls
    // are hidden. Value 1.0 stands for the last bank; the expected 3 depends on the default bank
    // count, which the test does not set.
    multi.value.SetNormalizedValue(1.0);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(selector.index, 3) << "the selector follows the Value on the GUI tick";
    multi.DestroyControls();
}

TEST(YMultiParameterEditorTest, DestroyingTheControlsEmptiesTheRecord)
{
    auto plugin = MakePlugin(0, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    RecordingControl control;
    TestSelector selector;
    TestPanel panel;
    int32_t deleted = 0;
    // The record treats its two lists differently. Controls belong to someone else, here the
    // stack, and are just forgotten; the attached objects are allocated with new and are deleted,
    // which the counter shows.
    multi.editorControls.Add(&control);
    multi.editorObjects.Add(new CountedObject(deleted));
    multi.editorObjects.Add(new CountedObject(deleted));
    multi.selector = &selector;
    multi.panel = &panel;
    multi.enablingMultiParameter = plugin->GetMultiParameter(1);
    YValueListProperty* menu = multi.GetMenuValue();
    EXPECT_EQ(multi.GetMenuValue(), menu) << "made once and kept";

    multi.DestroyControls();
    EXPECT_TRUE(multi.editorControls.IsEmpty());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(multi.selector, nullptr);
    EXPECT_EQ(multi.panel, nullptr);
    EXPECT_EQ(multi.enablingMultiParameter, nullptr);
    // Every hook tolerates the empty record.
    multi.UpdateControls();
    multi.OnSelectorChanged();
    multi.Toggle();
    multi.DestroyControls();
}

} // namespace multi_parameter_editor_test
} // namespace corvale
