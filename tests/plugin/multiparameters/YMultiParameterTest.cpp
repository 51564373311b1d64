/*
 * Moves multiparameters directly, block by block and through a host, and checks what reaches the
 * targets of their links, what a meter reads back, and which texts the Value shows and accepts.
 * The state under test is a set value, an announced value, a last value that glides after it, and
 * a transition position. Move sets and announces, which propagates at once; WriteBothValues
 * changes both values without propagating. PrepareBlock tells whether a block step is due, and
 * ProcessBlock carries it out. Tests that need no plug-in use a bare YMultiParameter with a null
 * one.
 */
#include "plugin/BlockTestSupport.h"
#include "plugin/ParameterTestSupport.h"
#include "plugin/TestHost.h"
#include "core/threads/YCriticalSection.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/values/YValueText.h"
#include "dsp/signals/YXYBankPosition.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

namespace corvale
{
namespace multi_parameter_test
{
namespace
{

using test::BlockPlugin;
using test::HostDriver;

// A plug-in with continuous parameters "P0"... and multiparameters, initialised.
std::unique_ptr<BlockPlugin> MakePlugin(int32_t parameters, int32_t multiParameters)
{
    // The count is set before Initialize, so the multiparameters exist once the plug-in is
    // returned. Links are left to the tests.
    auto plugin = std::make_unique<BlockPlugin>(parameters);
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

// Links a multiparameter to a parameter of its plug-in and returns the link.
YParameterLink& Link(YMultiParameter& multi, YParameter& target)
{
    // The target is given by its index, without a name to resolve, so the Value of another
    // multiparameter can be a target as well as a plain parameter. The list receives the raw
    // pointer, and BindLinks runs after Add so that it reaches the new link.
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetIndex = multi.GetPlugin()->GetParameterIndex(&target);
    multi.GetLinks().Add(link);
    multi.BindLinks();
    return *link;
}

// Sets a multiparameter's value as the editor does: set, then announced.
void Move(YMultiParameter& multi, double value)
{
    multi.value.SetNormalizedValue(value);
    // SetNormalizedValue changes the set value alone; this second call announces it, and the
    // announcement is what sends the value through the links. A test that leaves it out sees the
    // set and the announced value apart.
    multi.value.ApplyNormalizedValue(value);
}

// Holds a lock on another thread until released.
class ForeignHold
{
public:
    // The thread keeps a reference to the lock, so the lock must outlive this object. Locking and
    // unlocking happen on the same thread, and the test's own thread meets the lock as one held by
    // somebody else.
    explicit ForeignHold(YLockable& lock)
        : thread([this, &lock] {
              lock.Lock(true, true, false);
              held.store(true);
              while (!release.load())
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              lock.Unlock(true);
          })
    {
        // The constructor returns once the lock is really held. Without this wait the test could
        // run its propagation before the other thread got that far and find the lock free.
        while (!held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ForeignHold() { Release(); }
    // May be called early and again by the destructor: joinable is false after the first join. The
    // join matters, because destroying a std::thread that is still joinable ends the program, and
    // because the lock is certain to be free afterwards.
    void Release()
    {
        release.store(true);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Declared last on purpose: members are initialised in the order of their declaration, and the
    // thread's function uses both flags as soon as it starts.
    std::thread thread;
};

// --- Settings ---------------------------------------------------------------------------------------

TEST(YMultiParameterTest, StartsAndResetsToItsDefaults)
{
    auto plugin = MakePlugin(1, 3);
    YMultiParameter& multi = *plugin->GetMultiParameter(2);
    // One set of checks serves twice, for a multiparameter fresh from the plug-in and for one that
    // was changed and reset, so the two states cannot drift apart unnoticed.
    const auto expectDefaults = [&] {
        EXPECT_EQ(multi.GetIndex(), 2);
        EXPECT_TRUE(multi.enabled.IsOn());
        EXPECT_TRUE(multi.visible.IsOn());
        // The default name counts from 1 while the index counts from 0, so index 2 is "Param 3".
        EXPECT_EQ(YString(multi.value.Name), YString("Param 3"));
        // The short name is the same text in the same block.
        EXPECT_EQ(YString(multi.value.ShortName), YString("Param 3"));
        EXPECT_EQ(multi.value.ShortName.GetBlockCount(), 2);
        EXPECT_EQ(multi.value.GetSetValue(), 0.5);
        EXPECT_EQ(multi.value.GetAnnouncedValue(), 0.5);
        EXPECT_EQ(multi.value.property.defaultValue, 0.5);
        EXPECT_EQ(multi.value.property.origin, 0.0);
        EXPECT_EQ(multi.value.property.fineIncrement, 2.5e-4);
        EXPECT_EQ(multi.value.property.coarseIncrement, 2.5e-3);
        EXPECT_EQ(multi.speed.property.Get(), 0.0);
        EXPECT_EQ(multi.speed.property.maximum, 10.0);
        EXPECT_EQ(multi.switchTime.property.Get(), 0.0);
        EXPECT_EQ(multi.switchTime.property.maximum, 60.0);
        EXPECT_EQ(multi.stepCount.property.Get(), 1);
        EXPECT_EQ(multi.stepCount.property.maximum, 1000);
        EXPECT_EQ(multi.GetEffectiveStepCount(), 1);
        EXPECT_EQ(multi.mode, YMultiParameter::kNormal);
        EXPECT_EQ(multi.xyRatioPower, 3.0);
        EXPECT_EQ(multi.bankValuePower, 1.0);
        EXPECT_EQ(multi.bankCount, 4);
        EXPECT_EQ(multi.bankNames.Count(), 4);
        EXPECT_EQ(multi.bankNameChecks.Count(), 4);
        EXPECT_FALSE(multi.cyclicMode);
        EXPECT_EQ(multi.GetLastValue(), 0.5);
        EXPECT_TRUE(multi.guiResizable && multi.guiShowName && multi.guiRandomizable && multi.storable &&
                    multi.storableInPresets && multi.generateDoc && multi.machineLearningEnable);
        EXPECT_FALSE(multi.guiFuncDisabled || multi.guiAllowSteppedContinuous || multi.guiSameRow);
        EXPECT_EQ(multi.guiColor, 0x808080u);
        EXPECT_EQ(multi.GetLinkCount(), 0);
        EXPECT_FALSE(multi.IsInUse());
    };
    expectDefaults();

    // The changes cover a link, texts, a list that grows to 8 entries, numbers and a colour.
    // ResetSettings must undo them all, remove the link, and bring the bank lists back to 4 along
    // with the count.
    Link(multi, *plugin->parameters[0]);
    multi.name = YString("Size");
    multi.mode = YMultiParameter::kBanks;
    multi.bankCount = 8;
    multi.ResizeBankNames();
    multi.speed.property.Write(2.0);
    multi.value.WriteBothValues(0.9);
    multi.guiColor = 0x112233;
    EXPECT_TRUE(multi.IsInUse());
    multi.ResetSettings();
    expectDefaults();
}

TEST(YMultiParameterTest, TheGroupNameIsTheTextAfterTheFirstHash)
{
    struct Case
    {
        const char* group;
        const char* name;
    };
    // A text without a '#' is the name as a whole, "#" alone gives an empty name, and in "a#b#c"
    // just the first '#' separates, so the rest keeps its own.
    for (const Case& c : {Case{"", ""}, Case{"Reverb", "Reverb"}, Case{"2#Early", "Early"}, Case{"#", ""},
                          Case{"a#b#c", "b#c"}})
    {
        YMultiParameter multi(nullptr, 0);
        multi.group = YString(c.group);
        EXPECT_EQ(multi.GetGroupName(), YString(c.name)) << c.group;
    }
}

TEST(YMultiParameterTest, TheRuntimeStateSettlesAtTheAnnouncedValue)
{
    auto plugin = MakePlugin(0, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // WriteBothValues leaves the last value and the transition behind. ResetRuntimeState then
    // takes 0.7 as the last value, so no glide is due, and puts the transition at the end on that
    // side of the middle, 1. It also takes over the fine increment and the step count.
    multi.value.WriteBothValues(0.7);
    multi.guiFineControl = true;
    multi.stepCount.property.Write(5);
    multi.ResetRuntimeState();
    EXPECT_EQ(multi.GetLastValue(), 0.7);
    EXPECT_FALSE(multi.IsTransitionRunning());
    EXPECT_EQ(multi.GetTransitionPosition(), 1.0);
    EXPECT_EQ(multi.value.property.fineIncrement, 2.5e-5);
    EXPECT_EQ(multi.GetEffectiveStepCount(), 5);

    // Stepping is suspended only when both the editor and the plug-in allow continuous moves.
    multi.guiAllowSteppedContinuous = true;
    multi.ResetTransition();
    EXPECT_EQ(multi.GetEffectiveStepCount(), 5);
    plugin->continuousSteppedMultiParameters = true;
    multi.value.WriteBothValues(0.2);
    multi.ResetTransition();
    // An effective count of 0 means that the value moves without steps, while stepCount itself
    // still holds 5. The new value 0.2 lies below the middle, so the transition now rests at 0.
    EXPECT_EQ(multi.GetEffectiveStepCount(), 0);
    EXPECT_EQ(multi.GetTransitionPosition(), 0.0);
}

// --- Propagation ------------------------------------------------------------------------------------

TEST(YMultiParameterTest, PropagationSetsTheTargetsOnlyWhileEnabledAndNotAMeter)
{
    auto plugin = MakePlugin(2, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // The result tells whether the propagation ran, not whether it set anything. The second
    // argument forces it, which bypasses the glide but not the refusal of a meter, as the last
    // check shows.
    EXPECT_TRUE(multi.PropagateValue(false, false)) << "no links: it still runs";

    Link(multi, *plugin->parameters[1]);
    Move(multi, 0.25);
    EXPECT_EQ(plugin->parameters[1]->GetNormalizedValue(), 0.25) << "the value's change propagates at once";

    multi.enabled.Write(false);
    // Writing both values does not propagate, so the 0.25 on the target stays until the explicit
    // calls below. The first of them is refused because the multiparameter is off.
    multi.value.WriteBothValues(0.75);
    EXPECT_FALSE(multi.PropagateValue(false, false));
    EXPECT_EQ(plugin->parameters[1]->GetNormalizedValue(), 0.25);
    // With guiFuncDisabled set, the enabled switch no longer stops the propagation: the same call
    // that was refused a moment ago now takes 0.75 to the target.
    multi.guiFuncDisabled = true;
    EXPECT_TRUE(multi.PropagateValue(false, false));
    EXPECT_EQ(plugin->parameters[1]->GetNormalizedValue(), 0.75);

    multi.mode = YMultiParameter::kMeter;
    EXPECT_FALSE(multi.PropagateValue(false, true));
}

TEST(YMultiParameterTest, TheStepCountQuantisesHalfToEven)
{
    struct Case
    {
        int32_t steps;
        double value;
        double expected;
    };
    // With n steps the value is rounded to a multiple of 1/(n-1). Five steps: 0.3*4 = 1.2 gives 1,
    // so 0.25, and 0.625*4 = 2.5 goes to the even 2, so 0.5. Three steps: 0.75*2 = 1.5 goes to 2,
    // so 1.0. Two steps: 0.5 goes to 0. One step leaves the value as it is.
    for (const Case& c : {Case{1, 0.3, 0.3}, Case{2, 0.5, 0.0}, Case{2, 0.7, 1.0}, Case{5, 0.3, 0.25},
                          Case{5, 0.625, 0.5}, Case{3, 0.75, 1.0}})
    {
        auto plugin = MakePlugin(1, 1);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        Link(multi, *plugin->parameters[0]);
        multi.stepCount.property.Write(c.steps);
        multi.value.WriteBothValues(c.value);
        ASSERT_TRUE(multi.PropagateValue(false, true));
        EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), c.expected) << c.steps << " " << c.value;
    }
}

TEST(YMultiParameterTest, MultiparametersThatDriveEachOtherSettleInOneRound)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& first = *plugin->GetMultiParameter(0);
    YMultiParameter& second = *plugin->GetMultiParameter(1);
    // These links form a circle: first sets second, and second sets first again besides the plain
    // parameter. The way back must not start another round, or Move would never return.
    Link(first, second.value);
    Link(second, first.value);
    Link(second, *plugin->parameters[0]);
    Move(first, 0.8);
    EXPECT_EQ(second.value.GetAnnouncedValue(), 0.8);
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.8);
    EXPECT_EQ(first.value.GetAnnouncedValue(), 0.8);
    // The round that came back to first must not count as owed either, or first would be stepped
    // again in each following block.
    EXPECT_FALSE(first.IsPropagationPending());
}

TEST(YMultiParameterTest, DependentsArePropagatedAfterwardsAndListedOnce)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& source = *plugin->GetMultiParameter(0);
    YMultiParameter& dependent = *plugin->GetMultiParameter(1);
    Link(dependent, *plugin->parameters[0]);
    // The dependent is named by its index among the multiparameters. The second call reports false
    // and leaves the list alone; a double entry would propagate the same multiparameter twice.
    EXPECT_TRUE(source.AddDependent(1));
    EXPECT_FALSE(source.AddDependent(1));
    EXPECT_EQ(source.GetDependentCount(), 1);
    EXPECT_TRUE(source.IsInUse()) << "a multiparameter others depend on is stored";

    // Written without propagating, so the parameter does not have the 0.3 yet. The source has no
    // links of its own: what sets the parameter is the dependent's own propagation, which runs
    // after the source's.
    dependent.value.WriteBothValues(0.3);
    ASSERT_TRUE(source.PropagateValue(false, false));
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.3);
    source.ClearDependents();
    EXPECT_EQ(source.GetDependentCount(), 0);
}

TEST(YMultiParameterTest, WithASpeedTheLastValueIsPropagatedUntilTheGlideMovesIt)
{
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    Link(multi, *plugin->parameters[0]);
    // Brings the last value to 0 with a forced propagation while there is no speed yet, so that
    // the glide to 1.0 has a known start.
    multi.value.WriteBothValues(0.0);
    multi.PropagateValue(false, true);
    multi.speed.property.Write(1.0);
    // With a speed set, this announces 1.0 but sends the last value, still 0, to the target. The
    // difference between the two is what makes PrepareBlock report work.
    Move(multi, 1.0);
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.0);
    EXPECT_EQ(multi.GetLastValue(), 0.0);
    EXPECT_TRUE(multi.PrepareBlock());
    // Forced, the announced value goes at once.
    multi.PropagateValue(false, true);
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 1.0);
    EXPECT_FALSE(multi.PrepareBlock());
}

TEST(YMultiParameterTest, ARandomizingTriggerFiresOnARiseThroughTheMiddleOnly)
{
    auto plugin = MakePlugin(2, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    Link(multi, *plugin->parameters[0]);
    Link(multi, *plugin->parameters[1]);
    multi.mode = YMultiParameter::kTrigger;
    multi.randomizer = true;

    // The position is set directly instead of by running blocks, so each rise and fall through 0.5
    // is exact. The trigger compares it with the position of the propagation before.
    const auto propagateAt = [&](double position) {
        multi.SetTransitionPosition(position);
        multi.PropagateValue(false, false);
    };
    propagateAt(0.4);
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.5) << "no rise through 0.5 yet";

    YRandomGenerator::SetState(12345);
    // Repeats the generator's work from the same state: one step for each draw, with the value
    // taken from the 32 bits above the lowest 16. This holds as long as the propagation draws once
    // for each link, in the order of the links, and nothing else draws in between.
    uint64_t state = YRandomGenerator::Step(12345);
    const double firstDraw = double(uint32_t(state >> 16)) * 2.3283064370807974e-10;
    state = YRandomGenerator::Step(state);
    const double secondDraw = double(uint32_t(state >> 16)) * 2.3283064370807974e-10;
    // From 0.4 to 0.6 is the rise that fires. The later move to 0.9 starts above the middle, and
    // the fall to 0.1 arms the trigger again.
    propagateAt(0.6);
    EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), firstDraw) << "each link draws its own input";
    EXPECT_DOUBLE_EQ(plugin->parameters[1]->GetNormalizedValue(), secondDraw);

    propagateAt(0.9);
    EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), firstDraw) << "staying high fires nothing";
    propagateAt(0.1);
    // Stands in for an undo being applied. The counter belongs to the whole process, so it is
    // taken back right after the propagation; left raised, it would silence triggers in later
    // tests too.
    GetProcessUndoSuppression().fetch_add(1);
    propagateAt(0.8);
    GetProcessUndoSuppression().fetch_sub(1);
    EXPECT_DOUBLE_EQ(plugin->parameters[0]->GetNormalizedValue(), firstDraw) << "no fire while an undo applies";
}

TEST(YMultiParameterTest, APropagationThatFindsALockBusyIsRetriedAtTheNextBlock)
{
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    Link(multi, *plugin->parameters[0]);
    {
        // The lock is held for this inner scope alone: the destructor releases it before the next
        // block step, which can then do the propagation that is owed.
        ForeignHold hold(multi.GetLinkLock());
        Move(multi, 0.75);
        EXPECT_TRUE(multi.IsPropagationPending());
        EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.5) << "the busy lock was not waited for";
    }
    EXPECT_TRUE(multi.PrepareBlock()) << "the owed propagation makes the next block step it";
    // The retry needs no new move. It takes the value that stands now, 0.75, and clears the
    // pending flag once the target is set.
    multi.ProcessBlock(64);
    EXPECT_FALSE(multi.IsPropagationPending());
    EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.75);

    {
        // The same with the plug-in's parameter lock in place of the link lock. Here the result
        // says it outright: false, with the propagation noted as owed.
        ForeignHold hold(plugin->GetParameterLock());
        multi.value.WriteBothValues(0.25);
        EXPECT_FALSE(multi.PropagateValue(false, false));
    }
    // The lock is free again by now, but nothing has retried the propagation, so it stays pending
    // until a block step does.
    EXPECT_TRUE(multi.IsPropagationPending());
}

TEST(YMultiParameterTest, APropagationToATargetWhoseOwnerIsSetAsideWaitsUntilItIsBack)
{
    // In Normal and in Banks mode: the target keeps its value while its owner is set aside (its
    // holder's worker sets it up), the propagation is owed, and the next block's retry after the
    // owner is back sets it.
    for (const int32_t mode : {int32_t(YMultiParameter::kNormal), int32_t(YMultiParameter::kBanks)})
    {
        SCOPED_TRACE(mode);
        auto plugin = MakePlugin(1, 1);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        YParameterLink& link = Link(multi, *plugin->parameters[0]);
        multi.mode = mode;
        // The banks are chosen so that both modes end at the same target value. With two banks the
        // position is 0.75*(2-1) = 0.75, which rounds to bank 1, and that bank holds 0.75; Normal
        // mode ignores the banks and passes the 0.75 on.
        multi.bankCount = 2;
        link.interpolate = false;
        link.EditBankValues()[0] = 0.0;
        link.EditBankValues()[1] = 0.75;
        plugin->MarkSetAside(true);
        Move(multi, 0.75);
        EXPECT_TRUE(multi.IsPropagationPending());
        EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.5);
        EXPECT_TRUE(multi.PrepareBlock());
        // The block step tries while the owner is still set aside. It must neither set the target
        // nor forget the propagation, or the value would be lost when the owner comes back.
        multi.ProcessBlock(64);
        EXPECT_TRUE(multi.IsPropagationPending()) << "still set aside: still owed";
        plugin->MarkSetAside(false);
        EXPECT_TRUE(multi.PrepareBlock());
        multi.ProcessBlock(64);
        EXPECT_FALSE(multi.IsPropagationPending());
        EXPECT_EQ(plugin->parameters[0]->GetNormalizedValue(), 0.75);
    }
}

// --- The Value parameter ------------------------------------------------------------------------------

TEST(YMultiParameterTest, TheValueIgnoresTinyMovesAndAZeroSwitchTimeMovesTheTransition)
{
    YMultiParameter multi(nullptr, 0);
    multi.SetTransitionPosition(0.25);
    // A move of 5e-9 counts as none: the call reports false and leaves the transition at 0.25.
    // Were it taken as a change, the transition would jump to the value, as it does for 0.75
    // below.
    EXPECT_FALSE(multi.value.SetNormalizedValue(0.5 + 5e-9));
    EXPECT_EQ(multi.GetTransitionPosition(), 0.25);
    EXPECT_TRUE(multi.value.SetNormalizedValue(0.75));
    EXPECT_EQ(multi.GetTransitionPosition(), 0.75);
    EXPECT_EQ(multi.value.GetSetValue(), 0.75);
    EXPECT_EQ(multi.value.GetAnnouncedValue(), 0.5) << "announced only when applied";

    // With a switch time the transition no longer follows the value at once. It stays at 0.75, and
    // the block steps have to move it.
    multi.switchTime.property.Write(0.5);
    EXPECT_TRUE(multi.value.SetNormalizedValue(0.25));
    EXPECT_EQ(multi.GetTransitionPosition(), 0.75);
}

TEST(YMultiParameterTest, TheValuesStepCountAndQuantisedPosition)
{
    YMultiParameter multi(nullptr, 0);
    struct Case
    {
        int32_t mode;
        int32_t editorMode;
        bool cyclic;
        int32_t steps;
        int32_t expected;
    };
    // A switch and a trigger have two steps whatever the step count says, as the 9 shows. In Banks
    // mode editor mode 14 gives one step for each of the five banks, and cyclic adds one for the
    // way back to bank 0; editor mode 0 is continuous. In Normal mode a count of 2 reports 0 and a
    // count of 5 reports 5.
    for (const Case& c : {Case{YMultiParameter::kSwitch, 0, false, 1, 2}, Case{YMultiParameter::kTrigger, 0, false, 9, 2},
                          Case{YMultiParameter::kBanks, 14, false, 1, 5}, Case{YMultiParameter::kBanks, 14, true, 1, 6},
                          Case{YMultiParameter::kBanks, 0, false, 1, 0}, Case{YMultiParameter::kNormal, 0, false, 2, 0},
                          Case{YMultiParameter::kNormal, 0, false, 5, 5}})
    {
        multi.mode = c.mode;
        multi.guiEditorMode = c.editorMode;
        multi.cyclicMode = c.cyclic;
        multi.bankCount = 5;
        multi.stepCount.property.Write(c.steps);
        // The count that GetStepCount gives follows the settings after a reset of the run-time
        // state, so each row has to reset before it asks.
        multi.ResetRuntimeState();
        EXPECT_EQ(multi.value.GetStepCount(), c.expected) << c.mode << " " << c.editorMode << " " << c.steps;
    }
    // Relies on the last row above, which left Normal mode with five steps: 0.3*4 = 1.2 rounds to
    // 1, so the value reads as 1/4.
    multi.value.WriteBothValues(0.3);
    EXPECT_DOUBLE_EQ(multi.value.GetNormalizedValue(), 0.25) << "five steps";
}

TEST(YMultiParameterTest, TheValueTakesTypedTextsAndLoadsInsideItsRange)
{
    YMultiParameter multi(nullptr, 0);
    // The typed number is a percentage. 25.0000000001 differs from the value already set by about
    // 1e-12, too little to count as a change, while 150 and -20 are taken and held to the ends of
    // the range.
    EXPECT_TRUE(multi.value.property.SetText(YString("25")));
    EXPECT_EQ(multi.value.GetSetValue(), 0.25);
    EXPECT_FALSE(multi.value.property.SetText(YString("25.0000000001"))) << "the same value changes nothing";
    EXPECT_TRUE(multi.value.property.SetText(YString("150")));
    EXPECT_EQ(multi.value.GetSetValue(), 1.0);
    EXPECT_TRUE(multi.value.property.SetText(YString("-20")));
    EXPECT_EQ(multi.value.GetSetValue(), 0.0);

    YXMLNode element("MultiParameter0");
    element.SetAttribute(YHashedName("Value"), YVariant(1.7));
    YStoreContext load(0, &element);
    // A load writes the set and the announced value together, so no change remains to be
    // announced. The third argument is the default for a missing key, which the second load shows
    // with 0.375.
    multi.value.StoreValue(load, YString("Value"), 0.5);
    EXPECT_EQ(multi.value.GetSetValue(), 1.0);
    EXPECT_EQ(multi.value.GetAnnouncedValue(), 1.0);
    YXMLNode empty("MultiParameter0");
    YStoreContext missing(0, &empty);
    multi.value.StoreValue(missing, YString("Value"), 0.375);
    EXPECT_EQ(multi.value.GetSetValue(), 0.375);
}

// --- Through a host -------------------------------------------------------------------------------------

TEST(YMultiParameterTest, HostAutomationMovesTheTargetsInTheNextBlock)
{
    // Made with plain new, since the driver takes a raw pointer; nothing here deletes it. The link
    // is made before Configure, so the blocks run on finished settings.
    auto* plugin = new BlockPlugin(2);
    plugin->options.multiParameterCount = 2;
    plugin->Initialize();
    YMultiParameter& multi = *plugin->GetMultiParameter(1);
    Link(multi, *plugin->parameters[1]);
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    const int32_t index = plugin->GetParameterIndex(&multi.value);
    ASSERT_GE(index, 0);

    // The sizes jump between 1 and 512 samples and never pass the 512 given to Configure.
    std::vector<int32_t> sizes;
    for (int32_t block = 0; block < 1000; ++block)
        sizes.push_back(1 + (block * 37) % 512);
    sizes.push_back(512);
    // Automation comes at every tenth block, with the value taken from the block number. The last
    // one falls on block 995 and sets 95/100, which is the 0.95 expected below.
    driver.RunBlocks(sizes, 2, [index](int32_t block, HostDriver& host) {
        if (block % 10 == 5)
            host.Automate(0, index, double(block % 100) / 100.0);
    });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    // The announced value and the target are both checked: the first shows that the host's change
    // arrived, the second that the block passed it on through the link.
    EXPECT_DOUBLE_EQ(multi.value.GetAnnouncedValue(), 0.95);
    EXPECT_DOUBLE_EQ(plugin->parameters[1]->GetNormalizedValue(), 0.95);
}

// --- Block steps --------------------------------------------------------------------------------------

// A plug-in at 48 kHz (internal rate) with multiparameters and parameters, driven by a host.
struct BlockFixture
{
    BlockFixture(int32_t parameters, int32_t multiParameters) : plugin(new BlockPlugin(parameters)), driver(plugin)
    {
        // The count has to be set between the making of the plug-in and its Initialize, and
        // Configure comes last, once there are multiparameters to prepare.
        plugin->options.multiParameterCount = multiParameters;
        plugin->Initialize();
        driver.Configure(48000.0, 2, 512);
    }
    YMultiParameter& Multi(int32_t index) { return *plugin->GetMultiParameter(index); }
    double Target(int32_t index) { return plugin->parameters[size_t(index)]->GetNormalizedValue(); }

    // Declared before the driver, whose constructor receives it; members are initialised in the
    // order in which they are declared.
    BlockPlugin* plugin;
    HostDriver driver;
};

TEST(YMultiParameterBlockTest, SpeedIsTheTimeOfAFullSweep)
{
    BlockFixture f(1, 1);
    YMultiParameter& multi = f.Multi(0);
    Link(multi, *f.plugin->parameters[0]);
    // Puts the last value and the target at 0 before the speed is set. The sweep then covers the
    // full range, for which the speed states the time.
    multi.value.WriteBothValues(0.0);
    multi.PropagateValue(false, true);
    multi.speed.property.Write(1.0);
    Move(multi, 1.0);
    for (int32_t block = 1; block <= 100; ++block)
    {
        ASSERT_TRUE(multi.PrepareBlock()) << block;
        // 480 samples at 48000 Hz are 0.01 s, and with a speed of 1 s for the full range each
        // block moves the value by 0.01. A hundred blocks therefore go from 0 to 1.
        multi.ProcessBlock(480);
        if (block == 1)
        {
            EXPECT_NEAR(f.Target(0), 0.01, 1e-12);
        }
    }
    EXPECT_NEAR(multi.GetLastValue(), 1.0, 1e-12);
    EXPECT_NEAR(f.Target(0), 1.0, 1e-12);
    // A hundred additions of 0.01 may end a rounding error short of 1. One more block closes such
    // a gap, after which no step may be due.
    multi.ProcessBlock(480);
    EXPECT_FALSE(multi.PrepareBlock());

    // 0.005 away from the last value and so nearer than the 0.01 that a block covers: the glide
    // must stop at the target and not step past it.
    Move(multi, 0.995);
    multi.ProcessBlock(480);
    EXPECT_DOUBLE_EQ(multi.GetLastValue(), 0.995) << "a step within one block's glide arrives at once";

    // Without a speed the block step moves nothing by itself.
    multi.speed.property.Write(0.0);
    multi.value.WriteBothValues(0.2);
    multi.ProcessBlock(480);
    EXPECT_DOUBLE_EQ(f.Target(0), 0.2) << "the propagation takes the announced value at once";
}

TEST(YMultiParameterBlockTest, ASwitchSnapsItsValueAndRunsItsTransition)
{
    BlockFixture f(1, 1);
    YMultiParameter& multi = f.Multi(0);
    Link(multi, *f.plugin->parameters[0]);
    multi.mode = YMultiParameter::kSwitch;
    multi.switchTime.property.Write(0.5);
    multi.value.WriteBothValues(0.0);
    // WriteBothValues does not move the transition. The reset puts it at 0 with the value, so that
    // nothing is due before the switch is moved.
    multi.ResetRuntimeState();
    EXPECT_FALSE(multi.PrepareBlock());

    Move(multi, 0.7);
    ASSERT_TRUE(multi.PrepareBlock());
    EXPECT_EQ(multi.value.GetSetValue(), 1.0) << "the value snaps to 1 as the transition starts";
    // 0.5 s are 24000 samples at 48000 Hz, so a block of 512 moves the transition by 512/24000,
    // about 0.0213.
    const double step = 512.0 / 24000.0;
    multi.ProcessBlock(512);
    EXPECT_NEAR(multi.GetTransitionPosition(), step, 1e-12);
    EXPECT_NEAR(f.Target(0), step, 1e-12) << "the links follow the transition";
    for (int32_t block = 0; block < 10; ++block)
        multi.ProcessBlock(512);
    // After eleven blocks the position is about 0.235, well inside the range, so the next block
    // can be seen to move it down by a full step.
    const double halfway = multi.GetTransitionPosition();

    // Below 0.5 halfway: the transition turns from where it is.
    Move(multi, 0.3);
    // 0.3 lies below the middle and so snaps to 0, while the transition keeps its position.
    // Jumping to an end first would be heard as a click in the targets.
    ASSERT_TRUE(multi.PrepareBlock());
    EXPECT_EQ(multi.value.GetSetValue(), 0.0);
    multi.ProcessBlock(512);
    EXPECT_NEAR(multi.GetTransitionPosition(), halfway - step, 1e-12);
    // PrepareBlock turns false once the transition has arrived. The last step is cut short at the
    // end, which is why the position can be compared with 0 exactly.
    while (multi.PrepareBlock())
        multi.ProcessBlock(512);
    EXPECT_EQ(multi.GetTransitionPosition(), 0.0);

    Move(multi, 1.0);
    while (multi.PrepareBlock())
        multi.ProcessBlock(512);
    EXPECT_EQ(multi.GetTransitionPosition(), 1.0) << "the rise stops at exactly 1";
    EXPECT_EQ(f.Target(0), 1.0);
}

TEST(YMultiParameterBlockTest, ATriggerRisesFallsBackAndReleasesItsValue)
{
    BlockFixture f(1, 1);
    YMultiParameter& multi = f.Multi(0);
    Link(multi, *f.plugin->parameters[0]);
    multi.mode = YMultiParameter::kTrigger;
    multi.switchTime.property.Write(0.5);
    multi.value.WriteBothValues(0.0);
    multi.ResetRuntimeState();
    Move(multi, 1.0);
    int32_t rising = 0;
    // PrepareBlock must run before the target is asked for, because it is what turns the
    // transition round at the top. The loop thus ends with the position at 1 and the way down
    // already set. 24000/512 = 46.875, so each way takes 47 blocks, the last one cut short.
    while (multi.PrepareBlock() && multi.GetTransitionTarget() > 0.0)
    {
        multi.ProcessBlock(512);
        ++rising;
    }
    EXPECT_EQ(multi.GetTransitionPosition(), 1.0);
    // The trigger puts its value back to 0 by itself, so that the next move to 1 is a change again
    // and can fire.
    EXPECT_EQ(multi.value.GetSetValue(), 0.0) << "the value is let go at the top";
    int32_t falling = 0;
    while (multi.PrepareBlock())
    {
        multi.ProcessBlock(512);
        ++falling;
    }
    EXPECT_EQ(multi.GetTransitionPosition(), 0.0);
    EXPECT_EQ(falling, rising) << "down takes as long as up";
    EXPECT_EQ(f.Target(0), 0.0);
}

TEST(YMultiParameterBlockTest, AMeterFollowsItsFirstEnabledTarget)
{
    BlockFixture f(2, 1);
    YMultiParameter& multi = f.Multi(0);
    multi.mode = YMultiParameter::kMeter;
    multi.value.WriteBothValues(0.3);
    multi.UpdateMeter();
    EXPECT_EQ(multi.value.GetSetValue(), 0.3) << "without an enabled link the value stays";

    // The first link is switched off, so the meter has to pass over it and read the second one.
    // Its target is a different parameter, which would give other readings.
    YParameterLink& off = Link(multi, *f.plugin->parameters[1]);
    off.assigned = false;
    YParameterLink& source = Link(multi, *f.plugin->parameters[0]);
    struct Case
    {
        double low;
        double high;
        double target;
        double expected;
    };
    // The reading is (target - low) / (high - low), held to 0 through 1: (0.4 - 0.2) / 0.4 = 0.5.
    // In the last two rows low and high are equal; there a target at or above them reads 1 and one
    // below reads 0, with no division by zero.
    for (const Case& c : {Case{0.2, 0.6, 0.4, 0.5}, Case{0.2, 0.6, 0.1, 0.0}, Case{0.2, 0.6, 0.9, 1.0},
                          Case{0.2, 0.2, 0.2, 1.0}, Case{0.2, 0.2, 0.1, 0.0}})
    {
        source.SetValue(c.low);
        source.maxValue.property.Write(c.high);
        f.plugin->parameters[0]->SetNormalizedValue(c.target);
        multi.UpdateMeter();
        EXPECT_NEAR(multi.value.GetSetValue(), c.expected, 1e-12) << c.low << " " << c.high << " " << c.target;
        EXPECT_EQ(multi.value.GetAnnouncedValue(), multi.value.GetSetValue());
    }
    EXPECT_FALSE(multi.PropagateValue(false, true)) << "a meter drives nothing";

    // Only a reading that moved posts the value's change for the editor.
    test::RunGuiTick();
    struct Listener final : YEventSubscriber
    {
        int32_t heard = 0;
    } listener;
    multi.value.ChangedLater.Subscribe(&listener, [&](const YParameterEventPayload&) { ++listener.heard; });
    multi.UpdateMeter();
    test::RunGuiTick();
    EXPECT_EQ(listener.heard, 0);
    // The last row above left both ends at 0.2 and the reading at 0. With the target at 0.3 the
    // reading jumps to 1, a move that must be posted once.
    f.plugin->parameters[0]->SetNormalizedValue(0.3);
    multi.UpdateMeter();
    test::RunGuiTick();
    EXPECT_EQ(listener.heard, 1);
    // The callback refers to the listener, a local object, so it has to be unsubscribed before it
    // goes out of scope.
    listener.UnsubscribeAll();
}

// A meter whose target holds still skips its reading; each input of the reading, and a write
// over the meter's own value, still brings the reading back at the next update.
TEST(YMultiParameterBlockTest, AMeterReadsAgainWhenAnyInputOrItsOwnValueMoves)
{
    BlockFixture f(2, 1);
    YMultiParameter& multi = f.Multi(0);
    multi.mode = YMultiParameter::kMeter;
    YParameterLink& source = Link(multi, *f.plugin->parameters[0]);
    struct Case
    {
        const char* what;
        std::function<void()> disturb;
        double expected;
    };
    // The rows build on one another, so their order matters. The target goes to 0.7; low 0.5 gives
    // 0.2/0.5 = 0.4; high 0.9 gives 0.2/0.4 = 0.5; the other target stands at 0.1, below the low
    // end, and gives 0. The last two rows write over the meter's own value, and the reading of 0
    // must come back.
    const Case cases[] = {
        {"the target moves", [&] { f.plugin->parameters[0]->SetNormalizedValue(0.7); }, 0.7},
        {"Value moves", [&] { source.SetValue(0.5); }, 0.4},
        {"MaxValue moves", [&] { source.maxValue.property.Write(0.9); }, 0.5},
        {"the link names another target", [&] { source.targetIndex = f.plugin->GetParameterIndex(f.plugin->parameters[1].get()); }, 0.0},
        {"every copy of the value is written over", [&] { multi.value.WriteBothValues(0.25); }, 0.0},
        {"only the set value is written over", [&] { multi.value.SetNormalizedValue(0.75); }, 0.0},
    };
    f.plugin->parameters[0]->SetNormalizedValue(0.4);
    f.plugin->parameters[1]->SetNormalizedValue(0.1);
    multi.UpdateMeter();
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.4);
    for (const Case& c : cases)
    {
        c.disturb();
        multi.UpdateMeter();
        EXPECT_NEAR(multi.value.GetSetValue(), c.expected, 1e-12) << c.what;
        EXPECT_EQ(multi.value.GetAnnouncedValue(), multi.value.GetSetValue()) << c.what;
        const YParameter* followed = nullptr;
        // The second update finds nothing changed and reports false, yet it must still hand back
        // the parameter it follows. A skipped reading may not look like a meter without a target.
        EXPECT_FALSE(multi.UpdateMeter(&followed)) << c.what << ": a reading held still did not move";
        EXPECT_EQ(followed, source.GetTarget()) << c.what;
        EXPECT_NEAR(multi.value.GetSetValue(), c.expected, 1e-12) << c.what;
    }
}

TEST(YMultiParameterBlockTest, BankValuesInterpolateAndWrap)
{
    YMultiParameter multi(nullptr, 0);
    multi.mode = YMultiParameter::kBanks;
    YParameterLink link(nullptr);
    // With four banks the position is x*3, so 0.5 gives 1.5, midway between 0.3 and 0.7.
    const double banks[] = {0.1, 0.3, 0.7, 0.9};
    for (int32_t bank = 0; bank < 4; ++bank)
        link.EditBankValues()[bank] = banks[bank];
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 0.5), 0.5) << "between banks 1 and 2";
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 1.0), 0.9);
    link.interpolate = false;
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 0.5), 0.7) << "1.5 rounds half to even";
    multi.cyclicMode = true;
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 1.0), 0.1) << "cyclic: 4 wraps to bank 0";
    link.interpolate = true;
    // Cyclic counts the way back to bank 0 as a fourth span: 0.875*4 = 3.5 is midway between bank
    // 3 and bank 0, which gives 0.5.
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 0.875), 0.9 + (0.1 - 0.9) * 0.5);
    multi.bankValuePower = 2.0;
    // The power is applied to the bank's value: 0.1 squared is 0.01.
    EXPECT_DOUBLE_EQ(multi.GetBankValueAt(link, 0.0), 0.01);

    // A bank count from outside never reads past the bank values.
    multi.bankValuePower = 1.0;
    // bankCount is a plain field that a caller can set to anything, so the lookup has to limit it
    // by itself. A count of 0 must not lead to an empty span or a negative index either.
    multi.bankCount = 100000;
    EXPECT_TRUE(std::isfinite(multi.GetBankValueAt(link, 1.0)));
    multi.bankCount = 0;
    EXPECT_TRUE(std::isfinite(multi.GetBankValueAt(link, 1.0)));
}

TEST(YMultiParameterBlockTest, BanksModeSetsTheTargetsFromTheBanks)
{
    BlockFixture f(1, 1);
    YMultiParameter& multi = f.Multi(0);
    YParameterLink& link = Link(multi, *f.plugin->parameters[0]);
    multi.mode = YMultiParameter::kBanks;
    link.interpolate = false;
    // The banks hold 0.2, 0.4, 0.6 and 0.8. At a value of 1.0 the position is 3, the last bank;
    // cyclic makes it 4, which wraps round to bank 0 and its 0.2.
    for (int32_t bank = 0; bank < 4; ++bank)
        link.EditBankValues()[bank] = 0.2 * (bank + 1);
    multi.value.WriteBothValues(1.0);
    multi.PropagateValue(false, true);
    EXPECT_DOUBLE_EQ(f.Target(0), 0.8) << "the last bank";
    multi.cyclicMode = true;
    multi.PropagateValue(false, true);
    EXPECT_DOUBLE_EQ(f.Target(0), 0.2) << "cyclic: back to bank 0";
}

TEST(YMultiParameterBlockTest, TheNextMultiparameterIsTheYAxisOfAnXYPad)
{
    BlockFixture f(2, 2);
    YMultiParameter& pad = f.Multi(0);
    YMultiParameter& yAxis = f.Multi(1);
    YParameterLink& link = Link(pad, *f.plugin->parameters[0]);
    Link(yAxis, *f.plugin->parameters[1]);
    pad.mode = YMultiParameter::kBanks;
    pad.xyPad4Banks = true;
    const double banks[] = {0.1, 0.4, 0.6, 0.9};
    for (int32_t bank = 0; bank < 4; ++bank)
        link.EditBankValues()[bank] = banks[bank];
    // The X value is written without propagating. The target is then set by the move of the Y axis
    // alone, which shows that the second multiparameter sends its changes on to the pad.
    pad.value.WriteBothValues(0.25);
    Move(yAxis, 0.75);
    double weights[4];
    // The Y value is turned over before it is weighed: 0.75 enters as 1 - 0.75 = 0.25. The
    // expected target is the sum of the bank values, each multiplied by its weight.
    ComputeXYBankWeights(4, 0.25, 0.25, weights, nullptr, 3.0);
    double expected = 0.0;
    for (int32_t bank = 0; bank < 4; ++bank)
        expected += banks[bank] * weights[bank];
    EXPECT_DOUBLE_EQ(f.Target(0), expected) << "the pad's links take both values";
    EXPECT_EQ(f.Target(1), 0.5) << "the Y axis's own links are not set";
    EXPECT_EQ(yAxis.GetLastValue(), 0.75);
}

TEST(YMultiParameterBlockTest, RandomizingWithVariationStaysNearTheValue)
{
    YMultiParameter multi(nullptr, 0);
    for (int32_t round = 0; round < 200; ++round)
    {
        // Set back in each round, or the variations would add up and wander out of the checked
        // range. Starting at 0.95, a variation of up to 0.1 would pass 1.0 at times, so the upper
        // limit is tested as well.
        multi.value.WriteBothValues(0.95);
        multi.Randomize(true);
        EXPECT_GE(multi.value.GetAnnouncedValue(), 0.85);
        EXPECT_LE(multi.value.GetAnnouncedValue(), 1.0);
        EXPECT_EQ(multi.GetLastValue(), multi.value.GetAnnouncedValue()) << "no glide after a random value";
    }
    // guiRandomizable shields the value from a full randomising too, not just from a variation.
    multi.guiRandomizable = false;
    multi.value.WriteBothValues(0.5);
    multi.Randomize(false);
    EXPECT_EQ(multi.value.GetAnnouncedValue(), 0.5);
}

TEST(YMultiParameterBlockTest, EveryModeRunsOnTheAudioThreadWithoutAllocatingOrWaiting)
{
    auto* plugin = new BlockPlugin(4);
    plugin->options.multiParameterCount = 5;
    plugin->Initialize();
    YMultiParameter& switcher = *plugin->GetMultiParameter(0);
    YParameterLink& squared = Link(switcher, *plugin->parameters[0]);
    // The term with mp5 is multiplied by 0, so it leaves the result at x*x while the expression
    // still has to look the name up. It is compiled here, before the driver runs, so that the
    // audio thread finds it ready.
    squared.expressionText = YString("x*x + mp5*0");
    squared.expressionEnabled = true;
    squared.CompileExpression(false);
    switcher.mode = YMultiParameter::kSwitch;
    switcher.switchTime.property.Write(0.01);
    YMultiParameter& trigger = *plugin->GetMultiParameter(1);
    Link(trigger, *plugin->parameters[1]);
    trigger.mode = YMultiParameter::kTrigger;
    trigger.randomizer = true;
    trigger.switchTime.property.Write(0.005);
    YMultiParameter& pad = *plugin->GetMultiParameter(2);
    YParameterLink& padLink = Link(pad, *plugin->parameters[2]);
    pad.mode = YMultiParameter::kBanks;
    pad.xyPad4Banks = true;
    pad.bankCount = 5;
    pad.speed.property.Write(0.05);
    for (int32_t bank = 0; bank < 5; ++bank)
        padLink.EditBankValues()[bank] = 0.2 * bank;
    YMultiParameter& meter = *plugin->GetMultiParameter(4);
    Link(meter, *plugin->parameters[3]);
    meter.mode = YMultiParameter::kMeter;
    // Called after the links and modes are in place and before the first block, as what the blocks
    // have to process depends on them.
    plugin->UpdateMultiParameterProcessing();

    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    int32_t indices[4] = {};
    // Covers the first four multiparameters, among them the fourth, which has no link and is moved
    // by the host all the same. The meter's own Value is left out, since the meter writes it.
    for (int32_t m = 0; m < 4; ++m)
        indices[m] = plugin->GetParameterIndex(&plugin->GetMultiParameter(m)->value);
    const int32_t level = plugin->GetParameterIndex(plugin->parameters[3].get());
    std::vector<int32_t> sizes;
    for (int32_t block = 0; block < 1200; ++block)
        sizes.push_back(1 + (block * 53) % 512);
    // The extra block has index 1200, which neither 7 nor 11 divides. It runs without new
    // automation, so the meter has a full block to catch up before it is compared with its target.
    sizes.push_back(512);
    driver.RunBlocks(sizes, 2, [&](int32_t block, HostDriver& host) {
        // 7 and 4 share no factor, so block % 4 reaches all four indices in turn. The values run
        // from 0 to 1 in uneven jumps, which start glides and transitions while earlier ones are
        // still under way.
        if (block % 7 == 0)
            host.Automate(0, indices[block % 4], double((block * 31) % 100) / 99.0);
        if (block % 11 == 0)
            host.Automate(0, level, double((block * 17) % 100) / 99.0);
    });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    for (const auto& parameter : plugin->parameters)
        EXPECT_TRUE(std::isfinite(parameter->GetNormalizedValue()));
    EXPECT_NEAR(meter.value.GetSetValue(), plugin->parameters[3]->GetNormalizedValue(), 1e-12)
        << "the meter follows its target";
}

// With no block step due only the meters are updated: a meter beside idle multiparameters still
// follows its target, awake and asleep.
TEST(YMultiParameterBlockTest, AMeterBesideIdleMultiParametersFollowsItsTargetAwakeAndAsleep)
{
    // release gives the plug-in up to a raw pointer for the driver; a unique_ptr left in charge
    // would destroy it at the end of the scope.
    BlockPlugin* plugin = MakePlugin(3, 4).release();
    Link(*plugin->GetMultiParameter(0), *plugin->parameters[1]);
    YMultiParameter& meter = *plugin->GetMultiParameter(3);
    Link(meter, *plugin->parameters[0]);
    meter.mode = YMultiParameter::kMeter;
    plugin->UpdateMultiParameterProcessing();
    HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    // The first silent block after the set-up sleeps at once; sound wakes the plug-in.
    for (const bool sound : {false, true})
    {
        // Fills the 64 samples that each block below reads. Silence or sound decides here whether
        // the plug-in sleeps, and nothing else does.
        for (int32_t c = 0; c < 2; ++c)
            std::fill(driver.Input(c), driver.Input(c) + 64, sound ? 0.5f : 0.0f);
        for (const double target : {0.7, 0.2})
        {
            // Set between two blocks and straight on the parameter, without the host: the one
            // block that follows has to notice it, and a sleeping plug-in must do so without
            // waking.
            plugin->parameters[0]->SetNormalizedValue(target);
            driver.RunBlocks({64}, 1);
            EXPECT_EQ(plugin->IsSleeping(), !sound);
            EXPECT_NEAR(meter.value.GetSetValue(), target, 1e-12) << sound;
        }
    }
}

// The block's activity check walks the multiparameters only after something they read changed:
// a change made between idle blocks, awake or asleep, still steps in the next block. Rows: a glide
// to a new value, a mode written directly (a switch whose transition is due), a meter whose link
// gets an expression only now.
TEST(YMultiParameterBlockTest, AChangeBetweenIdleBlocksStepsInTheNextBlockAwakeAndAsleep)
{
    enum Change
    {
        kGlide,
        kModeWritten,
        kExpressionMade,
    };
    for (const bool sound : {true, false})
    {
        // Each pairing gets a plug-in of its own, so a change noted for one row cannot be what
        // makes the next row step.
        for (const Change change : {kGlide, kModeWritten, kExpressionMade})
        {
            SCOPED_TRACE(testing::Message() << "sound " << sound << " change " << int(change));
            BlockPlugin* plugin = MakePlugin(2, 2).release();
            YMultiParameter& multi = *plugin->GetMultiParameter(0);
            YParameterLink& link = Link(multi, *plugin->parameters[1]);
            // 0.01 s are 480 samples, so a block of 64 moves a glide or a transition by 64/480,
            // about 0.133. That leaves movement still to be seen after one block and ends it well
            // within twenty.
            multi.speed.property.Write(0.01);
            multi.switchTime.property.Write(0.01);
            YMultiParameter& meter = *plugin->GetMultiParameter(1);
            YParameterLink& meterLink = Link(meter, *plugin->parameters[0]);
            meter.mode = YMultiParameter::kMeter;
            plugin->UpdateMultiParameterProcessing();
            HostDriver driver(plugin);
            driver.Configure(48000.0, 2, 512);
            for (int32_t c = 0; c < 2; ++c)
                std::fill(driver.Input(c), driver.Input(c) + 64, sound ? 0.5f : 0.0f);
            // Idle blocks: nothing moves, so the later ones walk no multiparameter.
            driver.RunBlocks({64, 64, 64, 64}, 0);
            ASSERT_EQ(plugin->IsSleeping(), !sound);
            const double before = plugin->parameters[1]->GetNormalizedValue();
            switch (change)
            {
            case kGlide:
                Move(multi, 0.9);
                break;
            case kModeWritten:
                // In Normal mode the value moves without a transition; as a switch it is due one.
                Move(multi, 0.1);
                // Lets the glide to 0.1 finish and several idle blocks follow, so that the write
                // of the mode is the one change the next block can notice.
                driver.RunBlocks(std::vector<int32_t>(40, 64), 0);
                multi.mode = YMultiParameter::kSwitch;
                break;
            case kExpressionMade:
                meterLink.expressionText = YString("1 - x");
                meterLink.expressionEnabled = true;
                meterLink.CompileExpression(false);
                // The target is moved together with the new expression: 1 - 0.3 = 0.7 can come
                // only from a reading that goes through it, since a plain reading would give 0.3.
                plugin->parameters[0]->SetNormalizedValue(0.3);
                break;
            }
            driver.RunBlocks({64}, 0);
            EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
            EXPECT_EQ(plugin->IsSleeping(), !sound);
            if (change == kGlide)
            {
                // One block takes the value from 0.5 to about 0.633: above the start, which shows
                // that the step was not put off, and below 0.9, which shows that it glides.
                const double first = plugin->parameters[1]->GetNormalizedValue();
                EXPECT_GT(first, before) << "the glide started";
                EXPECT_LT(first, 0.9);
                driver.RunBlocks(std::vector<int32_t>(20, 64), 0);
                EXPECT_NEAR(plugin->parameters[1]->GetNormalizedValue(), 0.9, 1e-9) << "and ended";
            }
            if (change == kModeWritten)
            {
                EXPECT_TRUE(multi.IsTransitionRunning());
                // A full transition takes at most eight blocks of 64 samples, so twenty are enough
                // from any position.
                driver.RunBlocks(std::vector<int32_t>(20, 64), 0);
                EXPECT_FALSE(multi.IsTransitionRunning());
                EXPECT_NEAR(plugin->parameters[1]->GetNormalizedValue(), link.GetValue(), 1e-9)
                    << "the switch went down to its low end";
            }
            if (change == kExpressionMade)
            {
                EXPECT_NEAR(meter.value.GetSetValue(), 0.7, 1e-12) << "the meter reads through the expression";
            }
        }
    }
}

// --- Value texts ------------------------------------------------------------------------------------

// A multiparameter in Banks mode over the named banks, shown in the value mode.
void Banks(YMultiParameter& multi, std::initializer_list<const char*> names, int32_t valueMode, bool cyclic = false)
{
    // The count comes from the list and is set before ResizeBankNames, so that the names have room
    // when they are filled in by index. The fields are written directly, without a change being
    // announced.
    multi.mode = YMultiParameter::kBanks;
    multi.bankCount = int32_t(names.size());
    multi.ResizeBankNames();
    int32_t bank = 0;
    for (const char* name : names)
        multi.bankNames[bank++] = YString(name);
    multi.valueMode = valueMode;
    multi.cyclicMode = cyclic;
}

TEST(YMultiParameterTextTest, OffTextsAndSteppedPercentages)
{
    YMultiParameter multi(nullptr, 0);
    multi.minIsOff = true;
    EXPECT_EQ(multi.GetValueText(0.0), YString("Off"));
    // "Off" belongs to the end itself: 0.001 already shows a percentage. At the upper end a
    // distance of 1e-11 still counts as the end, so a rounding error does not hide the text.
    EXPECT_EQ(multi.GetValueText(0.001), FormatPercent(0.001));
    multi.minIsOff = false;
    multi.maxIsOff = true;
    EXPECT_EQ(multi.GetValueText(1.0 - 1e-11), YString("Off"));
    multi.maxIsOff = false;
    multi.stepCount.property.Write(5);
    // The text shows the value the targets get, not the raw one: with five steps 0.3 becomes 0.25.
    // In value mode 1 the range runs from -100% to 100%, so 0.25 is 2*0.25 - 1 = -0.5.
    EXPECT_EQ(multi.GetValueText(0.3), FormatPercent(0.25));
    multi.valueMode = 1;
    EXPECT_EQ(multi.GetValueText(0.25), FormatPercentSigned(-0.5));
    // Bank modes show percentages outside Banks mode.
    multi.valueMode = 3;
    EXPECT_EQ(multi.GetValueText(0.5), FormatPercent(0.5));
}

TEST(YMultiParameterTextTest, BankTexts)
{
    struct Case
    {
        std::initializer_list<const char*> names;
        int32_t valueMode;
        double x;
        const char* text;
    };
    // With four banks 0.5 is position 1.5. Mode 3 rounds that to bank 2, "C", and mode 4 splits it
    // between its neighbours. Modes 7 and 8 count banks from 1. Mode 5 goes evenly between the
    // numbers in the names, (100+1000)/2 = 550, and mode 6 by ratio, the root of 100*1000 = 316.2.
    // Where a name holds no number, as "Room", the nearest bank's name is shown.
    const Case cases[] = {
        {{"A", "B", "C", "D"}, 3, 0.5, "C"},
        {{"A", "B", "C", "D"}, 4, 0.5, "50% B, 50% C"},
        {{"A", "B", "C", "D"}, 4, 1.0 / 3.0, "B"},
        {{"A", "B", "C", "D"}, 7, 1.0, "4.00"},
        {{"A", "B", "C", "D"}, 8, 1.0, "4.00 D"},
        {{"100 Hz", "1000 Hz"}, 6, 0.5, "316.2 Hz"},
        {{"100 Hz", "1000 Hz"}, 5, 0.5, "550.0 Hz"},
        {{"-6 dB", "+6 dB"}, 5, 0.5, "0.00 dB"},
        {{"-6 dB", "+6 dB"}, 5, 0.75, "+3.00 dB"},
        {{"1000 ms", "3000 ms"}, 5, 0.5, "2000 ms"},
        {{"Room", "+6 dB"}, 5, 0.5, "Room"},
    };
    for (const Case& c : cases)
    {
        YMultiParameter multi(nullptr, 0);
        Banks(multi, c.names, c.valueMode);
        EXPECT_EQ(multi.GetValueText(c.x), YString(c.text)) << c.valueMode << " " << c.x;
    }
}

TEST(YMultiParameterTextTest, ParsingTypedTexts)
{
    YMultiParameter multi(nullptr, 0);
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("50")), 0.5);
    multi.valueMode = 1;
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("-100")), 0.0);

    Banks(multi, {"A", "B", "C", "D"}, 7);
    // The typed number counts banks from 1, so 3 is bank index 2 of a highest index of 3, or 2/3.
    // 9 is beyond the last bank and reads as the last.
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("3")), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("9")), 1.0);
    Banks(multi, {"Plate", "Big Hall", "Large Hall", "Room"}, 3);
    // A name is found by part of it and without regard to case. Letters may be left out as well,
    // as in "lg hal" for "Large Hall".
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("big")), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("lg hal")), 2.0 / 3.0);
    EXPECT_TRUE(std::isnan(multi.ParseValueText(YString("xyz")))) << "a text that matches no bank names none";
    EXPECT_EQ(MatchTextScore(YString("Big Hall"), YString("hall")), 3988);
    Banks(multi, {"100 Hz", "1000 Hz", "2000 Hz"}, 6);
    // 316.2278 is midway by ratio between the first two of three banks. Half of the first of two
    // spans is 0.25.
    EXPECT_NEAR(multi.ParseValueText(YString("316.2278")), 0.25, 1e-6);
    Banks(multi, {"-6 dB", "+6 dB"}, 5);
    // The range from -6 to +6 is 12 wide, and 3 lies 9 above its low end: 9/12 = 0.75.
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("3")), 0.75);

    // One bank, not cyclic: no span to divide by.
    Banks(multi, {"Only"}, 7);
    EXPECT_EQ(multi.ParseValueText(YString("1")), 0.0);
    EXPECT_EQ(multi.GetValueText(1.0), YString("1.00"));
}

TEST(YMultiParameterTextTest, TheExpressionTemplate)
{
    YMultiParameter multi(nullptr, 0);
    multi.SetValueMode(9);
    // Each pair of braces holds an expression in x, with an optional format after the semicolon: 0
    // for no decimals, "percents" for a percentage. Without a format two decimals are shown, as
    // for {SR}, which reads 0 here where there is no plug-in.
    multi.vmExpression = YString("Size {x*100;0} m");
    EXPECT_EQ(multi.GetValueText(0.5), YString("Size 50 m"));
    multi.vmExpression = YString("{x;percents} at {SR}");
    EXPECT_EQ(multi.GetValueText(0.25), FormatPercent(0.25) + YString(" at 0.00"));
    // A template that cannot be read shows its error in place of the value, so whoever types it
    // sees what is wrong at once.
    multi.vmExpression = YString("{x");
    EXPECT_EQ(multi.GetValueText(0.5), YString("Missing '}'"));
    multi.vmExpression = YString("Plain");
    EXPECT_EQ(multi.GetValueText(0.1), YString("Plain"));
    EXPECT_EQ(multi.GetValueText(0.9), YString("Plain"));

    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("12")), 12.0) << "without an inverse the number itself";
    multi.vmExpressionToValue = YString("x/100");
    // The inverse takes the typed number as its x: 25 gives 0.25, and 250 gives 2.5, which is held
    // to 1. Without an inverse the number comes back as typed, 12 and all.
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("25")), 0.25);
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("250")), 1.0);
    multi.vmExpressionToValue = YString("x/");
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("7")), 7.0) << "an inverse that does not compile";
}

TEST(YMultiParameterTextTest, TheTemplateIsMadeOnceWhateverThreadsAsk)
{
    YMultiParameter multi(nullptr, 0);
    multi.SetValueMode(9);
    multi.vmExpression = YString("{x*10;1}");
    std::atomic<int32_t> odd{0};
    // The template has not been made when the two threads begin, so their first calls race to make
    // it. Running the function on this thread as well gives the second party without a further
    // thread.
    const auto ask = [&] {
        for (int32_t i = 0; i < 2000; ++i)
        {
            const YString text = multi.GetValueText(0.5);
            // Two answers are allowed: the finished text, or the plain percentage while the other
            // thread is still making the template. Anything else would mean that a half-made
            // template was read.
            if (!(text == YString("5.0")) && !(text == FormatPercent(0.5)))
                odd.fetch_add(1);
        }
    };
    std::thread other(ask);
    ask();
    other.join();
    EXPECT_EQ(odd.load(), 0);
}

// A plug-in whose first parameter is a level from -24 to +24 dB.
class LevelPlugin : public BlockPlugin
{
public:
    LevelPlugin() : BlockPlugin(0) { options.multiParameterCount = 1; }
    void DefineParameters() override
    {
        // The range and the default are set before Setup hands the level to the plug-in, so the
        // normalized default is worked out from -24 to +24 dB.
        BlockPlugin::DefineParameters();
        level.property.SetRange(-24.0, 24.0);
        level.property.SetDefault(0.0);
        level.Setup(this, YString("Level"), YString("Level"), YTinyString());
    }
    YDecibelParameter level;
};

TEST(YMultiParameterTextTest, ByFirstParameterShowsAndReadsTheTargetsUnits)
{
    LevelPlugin plugin;
    // Called by the test and not by the constructor, where the call to DefineParameters could not
    // reach the override of a class still being built.
    plugin.Initialize();
    YMultiParameter& multi = *plugin.GetMultiParameter(0);
    multi.valueMode = 2;
    EXPECT_EQ(multi.GetValueText(0.5), FormatPercent(0.5)) << "without links";
    YParameterLink& link = Link(multi, plugin.level);
    // The link now covers 0.25 to 1 of its target, so the text at 0 is the target's text at 0.25
    // and not at its own minimum.
    link.SetValue(0.25);
    EXPECT_EQ(multi.GetValueText(0.0), plugin.level.NormalizedToText(0.25));
    EXPECT_EQ(multi.GetValueText(1.0), plugin.level.NormalizedToText(1.0));

    const double parsed = multi.ParseValueText(YString("-6 dB"));
    // Checked through the map and not against a fixed position: the parsed position has to lead
    // back to the target value that "-6 dB" means, whether the link rises or, inverted, falls.
    EXPECT_NEAR(multi.MapThroughFirstLink(parsed), plugin.level.TextToNormalized(YString("-6 dB")), 1e-10);
    link.invert = true;
    const double falling = multi.ParseValueText(YString("-6 dB"));
    EXPECT_NEAR(multi.MapThroughFirstLink(falling), plugin.level.TextToNormalized(YString("-6 dB")), 1e-10);

    // Banks: the position between the banks whose first-link values hold the typed value.
    link.invert = false;
    multi.mode = YMultiParameter::kBanks;
    // The banks hold 0, 0.25, 0.5 and 0.75. The typed 0.375 is midway between banks 1 and 2, so
    // the position is 1.5 of 3, or 0.5.
    for (int32_t bank = 0; bank < 4; ++bank)
        link.EditBankValues()[bank] = 0.25 * bank;
    EXPECT_NEAR(multi.ParseValueText(plugin.level.NormalizedToText(0.375)), 0.5, 1e-9);
}

// A link covers part of its target's range (-12 to +24 dB of -24 to +24 here, rising or falling):
// a typed value beyond it reads as the end of the macro that comes nearest, the end's text reads
// back as that end exactly, so that the end shows one text whichever way it was set.
TEST(YMultiParameterTextTest, ByFirstParameterValuesBeyondTheLinksRangeReadAsItsNearestEnd)
{
    LevelPlugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = *plugin.GetMultiParameter(0);
    multi.valueMode = 2;
    YParameterLink& link = Link(multi, plugin.level);
    // 0.25 of the 48 dB above -24 is 12, which puts the link's low end at -12 dB.
    link.SetValue(0.25);
    struct Case
    {
        bool invert;
        const char* typed;
        double position;
    };
    const Case cases[] = {
        {false, "-12 dB", 0.0}, {false, "-18 dB", 0.0}, {false, "-24", 0.0}, {false, "-100", 0.0},
        {false, "24 dB", 1.0},  {false, "40", 1.0},     {true, "-18 dB", 1.0}, {true, "-100", 1.0},
        {true, "24", 0.0},      {true, "-12", 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed) + (c.invert ? " inverted" : ""));
        link.invert = c.invert;
        const double parsed = multi.ParseValueText(YString(c.typed));
        // Compared exactly: a position such as 1e-12 in place of 0 would fail, as it could show
        // another text than the end itself.
        EXPECT_EQ(parsed, c.position);
        EXPECT_EQ(multi.ParseValueText(multi.GetValueText(c.position)), c.position);
    }
    // Inside the range the position is the one that maps onto the typed value.
    link.invert = false;
    EXPECT_NEAR(multi.MapThroughFirstLink(multi.ParseValueText(YString("0 dB"))),
                plugin.level.TextToNormalized(YString("0 dB")), 1e-9);
}

// In every display mode a text that is no value reads as NaN, which the Value refuses: its
// value stays. "Off", where the text shows it, reads back as the value that shows it.
TEST(YMultiParameterTextTest, ATextThatIsNoValueIsRefusedInEveryMode)
{
    LevelPlugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = *plugin.GetMultiParameter(0);
    Link(multi, plugin.level);
    // The bank names are filled in for the Banks rows. SetValueMode is called at the end in all
    // cases, so the Expression display gets its template made, which a plain write of the field
    // does not show.
    const auto setUp = [&multi](int32_t mode, int32_t valueMode) {
        if (mode == YMultiParameter::kBanks)
            Banks(multi, {"-6 dB", "0 dB", "+6 dB"}, valueMode);
        multi.mode = mode;
        multi.SetValueMode(valueMode);
    };
    const std::pair<int32_t, int32_t> modes[] = {
        {YMultiParameter::kNormal, 0}, {YMultiParameter::kNormal, 1}, {YMultiParameter::kNormal, 2},
        {YMultiParameter::kNormal, 9}, {YMultiParameter::kBanks, 2},  {YMultiParameter::kBanks, 3},
        {YMultiParameter::kBanks, 5},  {YMultiParameter::kBanks, 7}};
    for (const auto& [mode, valueMode] : modes)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", value mode " << valueMode);
        setUp(mode, valueMode);
        for (const std::string text : {"abc", "", "1e999", "-", "NaN"})
        {
            // A bank name is found by any part of it: "-" and "1e999" share one with "-6 dB".
            if (valueMode == 3 && (text == "-" || text == "1e999"))
                continue;
            SCOPED_TRACE(text);
            const YString typed(text.c_str());
            EXPECT_TRUE(std::isnan(multi.ParseValueText(typed)));
            // A known value of 0.4 is written before each attempt, so a refusal can be told from a
            // text that was read as 0 or held to an end.
            multi.value.property.Write(0.4);
            EXPECT_FALSE(multi.value.property.SetText(typed));
            EXPECT_DOUBLE_EQ(multi.value.property.Get(), 0.4);
            EXPECT_TRUE(std::isnan(multi.value.TextToNormalized(typed)));
        }
    }
    // A number with its unit and a decimal comma are read.
    setUp(YMultiParameter::kNormal, 2);
    EXPECT_NEAR(multi.MapThroughFirstLink(multi.ParseValueText(YString("12 dB"))),
                plugin.level.TextToNormalized(YString("12")), 1e-10);
    setUp(YMultiParameter::kNormal, 0);
    // The comma is the decimal sign and the number a percentage: 0.5% is 0.005.
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString(",5")), 0.005);

    multi.minIsOff = true;
    // "Off" is read without regard to case, and it stands for the end whose switch is on: 0 for
    // the minimum and 1 for the maximum.
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("off")), 0.0);
    multi.minIsOff = false;
    multi.maxIsOff = true;
    EXPECT_DOUBLE_EQ(multi.ParseValueText(YString("Off")), 1.0);
    multi.maxIsOff = false;
    EXPECT_TRUE(std::isnan(multi.ParseValueText(YString("Off")))) << "Off where the text never shows it";
}

// A plug-in with a time that shows "Off" at its minimum and three multiparameters.
class TimeOffPlugin : public BlockPlugin
{
public:
    TimeOffPlugin() : BlockPlugin(0) { options.multiParameterCount = 3; }
    void DefineParameters() override
    {
        BlockPlugin::DefineParameters();
        time.property.SetRange(0.0, 1.0);
        time.Setup(this, YString("Time"), YString("Time"), YTinyString());
    }
    YTimeOffParameter time;
};

// "By first parameter" the Value's text entry offers the first target's panel at every value, the
// tempo sync of a time where it shows "Off" too; other display modes decide by the unit of the
// text. Multiparameters whose first targets are each other's Values answer without asking each
// other round and round.
TEST(YMultiParameterTextTest, ByFirstParameterTheEntryOffersTheTargetsPanelAtEveryValue)
{
    TimeOffPlugin plugin;
    plugin.Initialize();
    YMultiParameter& multi = *plugin.GetMultiParameter(0);
    Link(multi, plugin.time);
    multi.SetValueMode(2);
    for (const double value : {0.0, 0.5, 1.0})
    {
        Move(multi, value);
        SCOPED_TRACE(value);
        // At 0 the text is "Off" and carries no unit. Choosing by the text would lose the tempo
        // sync there, so the panel has to come from the target itself.
        EXPECT_EQ(multi.value.property.FormatValue() == YString("Off"), value == 0.0);
        EXPECT_EQ(multi.value.property.GetValuePopup().kind, YValuePopupKind::TempoSync);
    }
    multi.SetValueMode(0);
    EXPECT_EQ(multi.value.property.GetValuePopup().kind, YValuePopupKind::None);

    YMultiParameter& first = *plugin.GetMultiParameter(1);
    YMultiParameter& second = *plugin.GetMultiParameter(2);
    // With both displays set to follow the first parameter, each would ask the other for its
    // panel. The question has to stop and answer None, or the calls would never end.
    Link(first, second.value);
    Link(second, first.value);
    first.SetValueMode(2);
    second.SetValueMode(2);
    EXPECT_EQ(first.value.property.GetValuePopup().kind, YValuePopupKind::None);
}

TEST(YMultiParameterTextTest, TheValuePopupFollowsTheUnit)
{
    struct Case
    {
        const char* text;
        YValuePopupKind kind;
    };
    // The unit counts when a blank stands before it, in any case: "5 MS" is a time, "5ms" is not.
    // A frequency has to be high enough to be a note, so 19 Hz gets no panel, and kHz counts as a
    // frequency too.
    for (const Case& c : {Case{"250 ms", YValuePopupKind::TempoSync}, Case{"5 MS", YValuePopupKind::TempoSync},
                          Case{"5ms", YValuePopupKind::None}, Case{"440 Hz", YValuePopupKind::NoteFrequency},
                          Case{"19 Hz", YValuePopupKind::None}, Case{"1.5 kHz", YValuePopupKind::NoteFrequency},
                          Case{"50.0%", YValuePopupKind::None}, Case{"-3.00 dB", YValuePopupKind::None}})
        EXPECT_EQ(YMultiParameter::ChooseValuePopup(YString(c.text)), c.kind) << c.text;

    // Static, so that the hook's lambda can set it without a capture.
    static YValuePopupKind given = YValuePopupKind::None;
    const YValuePopupHook previous =
        SetValuePopupHook([](YParameterControl*, YValuePopupKind kind) { given = kind; });
    YMultiParameter multi(nullptr, 0);
    multi.SetValueMode(9);
    // The value starts at 0.5, so the text is "500 ms" and its unit asks for the tempo sync panel.
    multi.vmExpression = YString("{x*1000;0} ms");
    multi.CreateValuePopup(nullptr);
    EXPECT_EQ(given, YValuePopupKind::TempoSync);
    // The hook is shared beyond this test, so the earlier one is put back for whatever runs next.
    SetValuePopupHook(previous);
}

} // namespace
} // namespace multi_parameter_test
} // namespace corvale
