/*
 * Drives YAudioPlugin, mostly through a small test subclass, from construction through Initialize,
 * attachment, rebuild and Shutdown. Option flags are written before Initialize or
 * AttachChildPlugin, because those calls read them while they build the table, the modulators and
 * the MIDI side. Attaching a child initializes it as well, and ties its locks, shared records and
 * event notices to the parent, so several cases change one plug-in and look for the effect in
 * another. Work that is deferred shows up only after RunGuiTick, so those cases run a tick before
 * they read the counters.
 */
#include "PluginTestSupport.h"

#include "core/threads/YScopedLock.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "module/YGuiTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ParameterSpec;
using test::TestPlugin;
using Names = std::vector<std::string>;

// The order counts, since the tests compare whole tables as vectors. Initialize puts these after
// the plug-in's own definitions in exactly this sequence.
const Names kBuiltInNames = {"Bypass", "Oversampling (normal)", "Oversampling (offline)", "HQ oversampling"};

// Takes the list by value, so the caller's names stay as they were. WithBuiltIns({"Size"}) gives
// five entries, with Size at index 0 and Bypass at index 1.
Names WithBuiltIns(Names names)
{
    names.insert(names.end(), kBuiltInNames.begin(), kBuiltInNames.end());
    return names;
}

// The plug-in is constructed but never initialized. The built-in parameters already exist as
// members with their values, while the table and the list of owned parameters are still empty.
TEST(YAudioPluginTest, FreshPluginHasTheDocumentedDefaults)
{
    const YAudioPlugin plugin(YPluginCreateInfo{nullptr, YString("Test"), YString::Literal("Reverb")});
    const YPluginOptions& options = plugin.options;
    EXPECT_EQ(options.minChannelCount, 1);
    EXPECT_EQ(options.maxChannelCount, 8);
    EXPECT_EQ(options.pluginFlags, 0x08);
    EXPECT_EQ(options.initializationFlags, 0x30);
    EXPECT_EQ(options.multiParameterFlags, 0x30);
    EXPECT_EQ(options.multiParameterCount, 4);
    EXPECT_EQ(options.modulatorCount, 0);
    EXPECT_EQ(options.firstLateModulator, 2147483647);
    // This reads a separately built YPluginOptions, so it fixes the default of the struct itself
    // and says nothing about the copy held by the plug-in.
    EXPECT_EQ(YPluginOptions().midiControllerCount, 32);
    EXPECT_EQ(std::vector<int>(options.featureFlags, options.featureFlags + 4), (std::vector<int>{0x14, 0x1E, 0x28, 0x15}));
    EXPECT_EQ(std::vector<int>(options.editorFlags, options.editorFlags + 5),
              (std::vector<int>{0x78, 0x9D, 0x2B, 0x37, 0x0E}));
    EXPECT_EQ(options.displayChannelLimit, 8);
    EXPECT_EQ(options.oversamplingFactor, 1);
    EXPECT_EQ(options.oversamplingBlockLimit, 1024);

    EXPECT_EQ(plugin.stateBitsA, 0x10);
    EXPECT_EQ(plugin.stateBitsB, 0x02);
    EXPECT_EQ(plugin.stateBitsC, 0x03);
    // Suppression starts at one rather than zero. Initialize takes it to zero for a plug-in
    // without a parent, while an attached child stays at one.
    EXPECT_EQ(plugin.GetSuppressionCount(), 1);
    EXPECT_EQ(plugin.GetSendingCount(), 0);
    EXPECT_EQ(plugin.GetInterface(), nullptr);
    EXPECT_EQ(plugin.GetParent(), nullptr);
    EXPECT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(plugin.GetMaxBlockSize(), 1024);
    EXPECT_EQ(plugin.GetTypeName(), YString("Test"));
    EXPECT_EQ(plugin.GetCategory(), YString("Reverb"));
    EXPECT_EQ(plugin.GetCategoryText(), YString("Reverb"));
    EXPECT_EQ(plugin.GetModulationContext(), &YPluginModulationContext::GetDefault());
    EXPECT_DOUBLE_EQ(YPluginModulationContext::GetDefault().modulationAmount, 0.5);
    EXPECT_EQ(plugin.GetTailSamples(), -1);
    EXPECT_EQ(plugin.GetProcessingLatency(), 0);

    // The processing options and the built-in parameters.
    EXPECT_FALSE(plugin.agcOn || plugin.limiterOn || plugin.auditionDifference);
    // The switches are folded into one expression, so a failure here does not tell which of them
    // was off.
    EXPECT_TRUE(plugin.smartBypass && plugin.randomizerCompensation && plugin.enableLatencyReporting &&
                plugin.sleepOnSilence);
    EXPECT_FALSE(plugin.controllersEnabled || plugin.noteControllersEnabled);
    EXPECT_EQ(plugin.oversamplingNormal.GetStepCount(), 15);
    EXPECT_EQ(plugin.oversamplingOffline.property.GetOptionName(14), YString("1024x"));
    EXPECT_EQ(plugin.oversamplingNormal.property.Get(), 0);
    EXPECT_TRUE(plugin.hqOversampling.IsOn());
    EXPECT_FALSE(plugin.bypass.IsOn());
    // The rows point at the plug-in's own members. The three oversampling parameters mark their
    // owner as changed and are not automatable, and bypass is the other way round. None of the
    // four has the stored flag at this stage.
    struct Case
    {
        const YParameter* parameter;
        bool automatable;
        bool marksOwner;
        bool stored;
    };
    int32_t caseIndex = 0;
    for (const Case& c : {Case{&plugin.oversamplingNormal, false, true, false},
                          Case{&plugin.oversamplingOffline, false, true, false},
                          Case{&plugin.hqOversampling, false, true, false}, Case{&plugin.bypass, true, false, false}})
    {
        SCOPED_TRACE(caseIndex++);
        EXPECT_EQ((c.parameter->Flags & YParameter::kAutomatable) != 0, c.automatable);
        EXPECT_EQ((c.parameter->Flags & YParameter::kMarksOwnerChanged) != 0, c.marksOwner);
        EXPECT_EQ((c.parameter->Flags & YParameter::kStored) != 0, c.stored);
        // An owner is still missing because nothing has entered the table yet.
        EXPECT_EQ(c.parameter->Owner, nullptr);
    }
    EXPECT_TRUE(plugin.GetOwnedParameters().IsEmpty());
}

TEST(YAudioPluginTest, BusNames)
{
    TestPlugin plugin;
    struct Case
    {
        int32_t inputs;
        int32_t outputs;
        Names inputNames;
        Names outputNames;
    };
    // Names depend on the current bus count and not only on the index. A single bus has a plain
    // name, even for an index past the count, and zero outputs still answer "Out". Two inputs
    // become "In" and "Sidechain", whereas two outputs are numbered, as three inputs are.
    const Case cases[] = {
        {1, 1, {"In", "In"}, {"Out", "Out", "Out"}},
        {2, 0, {"In", "Sidechain"}, {"Out"}},
        {3, 2, {"In 1", "In 2", "In 3"}, {"Out 1", "Out 2"}},
    };
    for (const Case& c : cases)
    {
        // One plug-in serves all rows, so a name must follow the latest count and may not stick
        // from the row before.
        plugin.SetInputBusCount(c.inputs);
        plugin.SetOutputBusCount(c.outputs);
        for (size_t i = 0; i < c.inputNames.size(); ++i)
            EXPECT_EQ(plugin.GetInputName(int32_t(i)), YString(c.inputNames[i].c_str())) << c.inputs << " " << i;
        for (size_t i = 0; i < c.outputNames.size(); ++i)
            EXPECT_EQ(plugin.GetOutputName(int32_t(i)), YString(c.outputNames[i].c_str())) << c.outputs << " " << i;
    }
}

TEST(YAudioPluginTest, InitializeDefinesBuildsAndEndsSuppression)
{
    // The second field of a spec says whether the parameter is automatable. Only Size is, which
    // gives the automatable count of 1 below.
    TestPlugin plugin({{"Size", true}, {"Tone", false}});
    plugin.Initialize();
    EXPECT_EQ(plugin.defineCalls, 1);
    EXPECT_NE(plugin.options.initializationFlags & YPluginOptions::kInitialized, 0);
    EXPECT_EQ(plugin.GetSuppressionCount(), 0);
    // The built-in parameters follow the definitions and are not automatable.
    EXPECT_EQ(plugin.TableNames(), WithBuiltIns({"Size", "Tone"}));
    // Bypass carries the automatable flag on a fresh plug-in, yet it is not counted once the table
    // is built. Counting it would give 2 here.
    EXPECT_EQ(plugin.GetAutomatableCount(), 1);
    EXPECT_NE(plugin.options.featureFlags[0] & 0x80, 0);
    EXPECT_NE(plugin.options.pluginFlags & YPluginOptions::kTakesMIDIInput, 0);
    EXPECT_EQ(plugin.options.featureFlags[3] & 0x02, 0) << "no multiparameters were asked for";
    EXPECT_TRUE(plugin.AreModulatorsCreated());
    EXPECT_EQ(plugin.GetEnabledChannelCount(), 8);
    EXPECT_EQ(plugin.GetChannelEnableMask().Count(), 8);
    // Index 7 is the last of the eight channels, so the gains have to be filled to the end.
    EXPECT_EQ(plugin.GetChannelGains()[7], 1.0);
    // Without a host interface there is no signature.
    EXPECT_TRUE(plugin.GetHostParameterSignature().IsEmpty());
}

TEST(YAudioPluginTest, EditorFlagsChooseTheBuiltInParametersOfTheTable)
{
    // The field names count from one while the array counts from zero: editorFlags1 is written to
    // editorFlags[0] and editorFlags3 to editorFlags[2]. editorFlags[1] is left as the constructor
    // set it.
    struct Case
    {
        uint8_t editorFlags1;
        uint8_t editorFlags3;
        uint8_t pluginFlags;
        Names names;
    };
    // Each later row changes one bit of the first. 0x2B without 0x08 is 0x23 and drops the three
    // oversampling entries; 0x78 without 0x10 is 0x68 and drops Bypass alone; plugin flags with
    // 0x80 added, 0x88, drop the oversampling entries again.
    const Case cases[] = {
        {0x78, 0x2B, 0x08, WithBuiltIns({"Size"})},
        // Without editor flags 3 0x08 the oversampling set is dropped.
        {0x78, 0x23, 0x08, {"Size", "Bypass"}},
        {0x68, 0x2B, 0x08, {"Size", "Oversampling (normal)", "Oversampling (offline)", "HQ oversampling"}},
        {0x78, 0x2B, 0x88, {"Size", "Bypass"}},
    };
    for (const Case& c : cases)
    {
        // A new plug-in for each row, because the flags must be in place before Initialize builds
        // the table.
        TestPlugin plugin({{"Size", true}});
        plugin.options.editorFlags[0] = c.editorFlags1;
        plugin.options.editorFlags[2] = c.editorFlags3;
        plugin.options.pluginFlags = c.pluginFlags;
        plugin.Initialize();
        EXPECT_EQ(plugin.TableNames(), c.names);
        EXPECT_EQ(plugin.GetAutomatableCount(), 1);
        // Dropping the oversampling set through this bit also clears related editor bits. In that
        // row 0x78 goes in with 0x20 set and 0x23 with 0x01 set, so Initialize itself must have
        // removed them. The row with plugin flags 0x88 loses the same parameters but is not held
        // to this.
        if ((c.editorFlags3 & 0x08) == 0)
        {
            EXPECT_EQ(plugin.options.editorFlags[0] & 0x20, 0);
            EXPECT_EQ(plugin.options.editorFlags[1] & 0x08, 0);
            EXPECT_EQ(plugin.options.editorFlags[2] & 0x01, 0);
        }
    }
}

TEST(YAudioPluginTest, MultiParameterCountsSetTheirFlags)
{
    struct Case
    {
        int32_t count;
        uint8_t flags;
    };
    // The base value is 0x30. From the rows, 15 adds nothing, 16 adds 0x02, and 32 adds 0x01 on
    // top of that, giving 0x33. The pair 15 and 16 fixes the exact edge of the first step.
    for (const Case& c : {Case{15, 0x30}, Case{16, 0x32}, Case{32, 0x33}, Case{0, 0x30}})
    {
        TestPlugin plugin;
        plugin.options.multiParameterCount = c.count;
        plugin.Initialize();
        EXPECT_EQ(plugin.options.multiParameterFlags, c.flags) << c.count;
        // Stops the test on a wrong count, since the loop dereferences the result for every index
        // below c.count.
        ASSERT_EQ(plugin.GetMultiParameterCount(), c.count);
        for (int32_t index = 0; index < c.count; ++index)
        {
            EXPECT_EQ(plugin.GetMultiParameter(index)->GetIndex(), index);
            EXPECT_EQ(plugin.GetMultiParameter(index)->GetPlugin(), &plugin);
        }
    }
}

TEST(YAudioPluginTest, MaxBlockSizeFollowsHostAndChannels)
{
    struct Case
    {
        int32_t host;
        int32_t channels;
        int32_t expected;
    };
    // The host's size holds up to 7 channels. From 8 on a cap applies that halves as the channels
    // double: 512, 256, 128. It does not fall below 128, so 64 channels get 128 too. The cap never
    // raises a smaller host size, hence 100 stays 100 with 32 channels, and a host size of 0
    // becomes 1.
    const Case cases[] = {{0, 2, 1}, {4096, 2, 4096}, {4096, 7, 4096}, {4096, 8, 512}, {4096, 16, 256},
                          {4096, 32, 128}, {4096, 64, 128}, {100, 32, 100}};
    TestPlugin plugin;
    for (const Case& c : cases)
    {
        plugin.SetHostMaxBlockSize(c.host);
        plugin.SetChannelCount(c.channels);
        // The limit is worked out from both values set above, so it is updated after the two
        // setters and before it is read.
        plugin.UpdateMaxBlockSize();
        EXPECT_EQ(plugin.GetMaxBlockSize(), c.expected) << c.host << " " << c.channels;
    }
}

TEST(YAudioPluginTest, ProcessorModuleCreatesNoFeatures)
{
    TestPlugin plugin({{"Size", true}});
    plugin.options.pluginFlags |= YPluginOptions::kProcessorModule;
    // Asks for modulators on purpose, to show that a processor module ignores the request and
    // leaves them uncreated.
    plugin.options.modulatorCount = 3;
    plugin.Initialize();
    EXPECT_EQ(plugin.GetMultiParameterCount(), 0);
    EXPECT_FALSE(plugin.AreModulatorsCreated());
    EXPECT_EQ(plugin.GetMIDIControllerCount(), 0);
    EXPECT_EQ(plugin.options.pluginFlags & YPluginOptions::kTakesMIDIInput, 0);
    EXPECT_EQ(plugin.options.featureFlags[3] & 0x02, 0);
    // A processor module's table waits for its host.
    EXPECT_EQ(plugin.GetParameterCount(), 0);
}

TEST(YAudioPluginTest, AttachedChildSharesLocksRecordsAndKeepsSuppression)
{
    TestPlugin parent({{"Gain", true}});
    // Chosen against the child's 0x10 to show which bits are inherited. Under the mask 0xB8 the
    // child must end with 0xA8, so the parent's bits are taken over and the child's own 0x10 is
    // cleared rather than merged.
    parent.options.featureFlags[0] = 0xA8;
    parent.options.featureFlags[1] &= uint8_t(~0x10);
    parent.options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    parent.stateBitsA |= YParameterOwner::kModularHostFamily;
    parent.Initialize();
    TestPlugin child({{"Size", true}});
    child.options.featureFlags[0] = 0x10;
    child.SetInputBusCount(2);
    // The child has not been initialized, and this call does it. The second argument asks for the
    // child's set-up notices to be relayed to the parent, which the countdown checks further down
    // rely on.
    parent.AttachChildPlugin(child, true);

    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(&child.GetTopPlugin(), &parent);
    EXPECT_EQ(&child.GetParameterLock(), &parent.GetParameterLock());
    EXPECT_EQ(&child.GetProcessingLock(), &parent.GetProcessingLock());
    EXPECT_EQ(&child.GetEditorSharedRecord(), &parent.GetEditorSharedRecord());
    EXPECT_EQ(&child.GetSharedRecord(), &parent.GetSharedRecord());
    // The child keeps the count it was constructed with, unlike a plug-in that is initialized on
    // its own and ends at zero.
    EXPECT_EQ(child.GetSuppressionCount(), 1);
    EXPECT_NE(child.stateBitsA & YParameterOwner::kAttachedChild, 0);
    EXPECT_NE(child.stateBitsA & YParameterOwner::kModularHostFamily, 0);
    EXPECT_NE(child.stateBitsA & YParameterOwner::kDefinedAsChild, 0);
    EXPECT_EQ(child.options.featureFlags[0] & 0xB8, 0xA8 & 0xB8);
    EXPECT_NE(child.options.pluginFlags & YPluginOptions::kInheritedPluginFlag, 0);
    // The child asked for two input buses before it was attached; attaching brings it back to one.
    EXPECT_EQ(child.GetInputBusCount(), 1);
    EXPECT_EQ(child.GetChannelMode(), 11);
    EXPECT_EQ(child.GetMIDIControllerCount(), 0);
    EXPECT_NE(child.options.initializationFlags & YPluginOptions::kInitialized, 0);

    // Relays: the child's set-up notice reaches the parent's handler.
    child.SetupChangeRequested.ExecuteImmediately({nullptr, &child, 1});
    // A notice with the value 1 starts the parent's countdown at 11025, and one with 0 sets it
    // back to 0. No GUI tick is needed in between.
    EXPECT_EQ(parent.GetLatencyRecheckCountdown(), 11025);
    child.SetupChangeRequested.ExecuteImmediately({nullptr, &child, 0});
    EXPECT_EQ(parent.GetLatencyRecheckCountdown(), 0);

    // A child that does not adopt its parent's records keeps its own first record (and its
    // set-up notices are not relayed unless asked).
    TestPlugin ownRecords;
    // Cleared before attaching, because that is when the records are adopted. Only the first
    // shared record stays separate; the editor record is still the parent's.
    ownRecords.stateBitsB &= uint8_t(~YParameterOwner::kAdoptsParentRecords);
    parent.AttachChildPlugin(ownRecords, false);
    EXPECT_NE(&ownRecords.GetSharedRecord(), &parent.GetSharedRecord());
    EXPECT_EQ(&ownRecords.GetEditorSharedRecord(), &parent.GetEditorSharedRecord());
    ownRecords.SetupChangeRequested.ExecuteImmediately({nullptr, &ownRecords, 1});
    // The countdown was left at 0 above, so a relayed notice would show up here as 11025.
    EXPECT_EQ(parent.GetLatencyRecheckCountdown(), 0);
}

TEST(YAudioPluginTest, SharedExclusiveLocksReachAttachedChildren)
{
    TestPlugin parent;
    parent.Initialize();
    TestPlugin child;
    parent.AttachChildPlugin(child, false);
    // The switch comes after the child was attached, so the new locks have to be handed down to
    // it. The getters are called again afterwards instead of keeping references from before, since
    // the locks may be other objects by then.
    parent.UseSharedExclusiveLocks();
    EXPECT_NE(parent.stateBitsB & YParameterOwner::kUsesSharedExclusiveLocks, 0);
    EXPECT_NE(dynamic_cast<YSharedExclusiveLock*>(&parent.GetParameterLock()), nullptr);
    EXPECT_EQ(&child.GetParameterLock(), &parent.GetParameterLock());
    EXPECT_EQ(&child.GetProcessingLock(), &parent.GetProcessingLock());
    EXPECT_NE(child.stateBitsB & YParameterOwner::kUsesSharedExclusiveLocks, 0);

    // The opposite order: a child that is attached after the switch must pick up the locks the
    // parent has by now.
    TestPlugin late;
    parent.AttachChildPlugin(late, false);
    EXPECT_EQ(&late.GetParameterLock(), &parent.GetParameterLock());
}

TEST(YAudioPluginTest, ChildTablesJoinTheParentUnderAPrefix)
{
    TestPlugin parent({{"Gain", true}});
    parent.options.featureFlags[1] |= 0x04;
    parent.Initialize();
    TestPlugin child({{"Size", true}, {"Tone", false}});
    parent.AttachChildPlugin(child, false);
    // The child's entries are appended, so the old count is also the index of the first one, "Band
    // 1 - Size".
    const int32_t before = parent.GetParameterCount();
    parent.AddParametersOf(child, YString::Literal("Band 1"), true);
    ASSERT_EQ(parent.GetParameterCount(), before + child.GetParameterCount());
    EXPECT_EQ(parent.FindParameter("Band 1 - Size"), before);
    // The record refers to the child's own parameter object, as its owner shows. Size was defined
    // as automatable, but the flag is gone once the parent has borrowed it.
    const YParameterRecord& borrowed = parent.GetRecord(before);
    EXPECT_TRUE(borrowed.borrowed);
    EXPECT_EQ(borrowed.parameter->Owner, &child);
    EXPECT_EQ(borrowed.parameter->Flags & YParameter::kAutomatable, 0u);

    // A parent that does not take its children's parameters adds nothing.
    TestPlugin other;
    other.options.featureFlags[1] &= uint8_t(~0x04);
    other.Initialize();
    const int32_t otherCount = other.GetParameterCount();
    other.AddParametersOf(child, YString::Literal("X"), false);
    EXPECT_EQ(other.GetParameterCount(), otherCount);
}

TEST(YAudioPluginTest, RebuildWorksAtTheTopOfTheChain)
{
    TestPlugin parent({{"Gain", true}});
    parent.Initialize();
    TestPlugin child({{"Size", true}});
    parent.AttachChildPlugin(child, false);
    // Puts something in the log so that the check for an empty one can fail if the rebuild does
    // not clear it.
    parent.GetSharedRecord().replacementLog = YString("old line\n");

    std::vector<std::string> order;
    // Declared after the plug-ins and the order list, so it is destroyed before any of them.
    struct Watcher : YEventSubscriber
    {
    } watcher;
    parent.ParametersAboutToChange.Subscribe(&watcher, [&order](const YPluginEventPayload&) { order.push_back("parent 1"); });
    parent.ParameterSetChanged.Subscribe(&watcher, [&order](const YPluginEventPayload&) { order.push_back("parent 2"); });
    // Subscribed after AttachChildPlugin set up the relay, which is why the parent's entry comes
    // ahead of this one in the list.
    child.ParameterSetChanged.Subscribe(&watcher, [&order, &parent](const YPluginEventPayload&) {
        // Nothing is sent to the host while the set is rebuilt.
        EXPECT_EQ(parent.GetSendingCount(), 1);
        order.push_back("child 2");
    });

    // Called on the child, but the sending count, the log and the relayed notices are all checked
    // on the parent. The sending count is back at 0 once the call returns.
    child.RebuildParameters(true);
    // The child's notices reach the parent through the relays, before later subscribers.
    EXPECT_EQ(order, (std::vector<std::string>{"parent 1", "parent 2", "child 2"}));
    EXPECT_TRUE(parent.GetSharedRecord().replacementLog.IsEmpty());
    EXPECT_EQ(parent.GetSendingCount(), 0);
    EXPECT_EQ(child.TableNames(), WithBuiltIns({"Size"}));
    // The parent's relayed set-changed handler rebuilt the parent's table.
    EXPECT_EQ(parent.TableNames(), WithBuiltIns({"Gain"}));
}

TEST(YAudioPluginTest, SetupPostsItsDoneEventOnceForTheGuiTick)
{
    TestPlugin plugin({{"Size", true}});
    plugin.Initialize();
    // The parameter layer's part alone (the plug-in's own set-up also runs the deferred set-up).
    plugin.YAudioPluginBase::Setup_Locked();
    // The qualified name bypasses the override. The second call finds the first one still pending,
    // and together they must lead to a single GUI update.
    plugin.YAudioPluginBase::Setup_Locked();
    EXPECT_NE(plugin.stateBitsB & YParameterOwner::kDeferredSetupPending, 0);
    EXPECT_EQ(plugin.guiUpdates, 0);
    RunGuiTick();
    EXPECT_EQ(plugin.guiUpdates, 1);
    // The first call uses up the pending set-up and the second finds nothing to do, so the counter
    // stops at 1.
    plugin.RunDeferredSetup();
    plugin.RunDeferredSetup();
    EXPECT_EQ(plugin.deferredSetups, 1);
}

TEST(YAudioPluginTest, OversamplingChangesApplyForTheMatchingRenderMode)
{
    TestPlugin plugin;
    plugin.Initialize();
    struct Case
    {
        bool offline;
        YParameter* parameter;
        int32_t applied;
    };
    // A change counts only if it belongs to the current render mode. The HQ switch is tried in
    // normal mode only, and the offline factor is tried in both modes.
    const Case cases[] = {{false, &plugin.oversamplingNormal, 1}, {false, &plugin.hqOversampling, 1},
                          {false, &plugin.oversamplingOffline, 0}, {true, &plugin.oversamplingOffline, 1},
                          {true, &plugin.oversamplingNormal, 0}};
    for (const Case& c : cases)
    {
        plugin.SetRenderingOffline(c.offline);
        // Reset after the mode switch, so that a set-up change counted during that call is not
        // mistaken for one caused by the parameter.
        plugin.setupChanges = 0;
        // Goes to the far end of the range so that the value really changes. The normal factor
        // starts at 0 and moves to 1.0 in the first row; in the last row it is found at 1.0 and
        // moves back to 0.0.
        const double target = c.parameter->GetNormalizedValue() > 0.5 ? 0.0 : 1.0;
        ASSERT_TRUE(c.parameter->SetNormalizedValue(target));
        RunGuiTick();
        EXPECT_EQ(plugin.setupChanges, c.applied);
    }
}

TEST(YAudioPluginTest, ShutdownEmptiesTheTableAndLeavesTheParent)
{
    TestPlugin parent;
    parent.Initialize();
    TestPlugin child({{"Size", true}});
    parent.AttachChildPlugin(child, false);
    ASSERT_EQ(parent.children.Count(), 1);
    // Shut down explicitly while both objects are alive, which shows that leaving the parent does
    // not depend on the child's destructor.
    child.Shutdown();
    EXPECT_EQ(child.GetParameterCount(), 0);
    EXPECT_TRUE(child.GetOwnedParameters().IsEmpty());
    EXPECT_EQ(parent.children.Count(), 0);
    EXPECT_EQ(child.GetEditorWindow(), nullptr);
}

TEST(YAudioPluginTest, BypassAndChannelQueries)
{
    TestPlugin plugin;
    plugin.options.minChannelCount = 2;
    // A count below the minimum of 2 is raised to it, and 6 passes through unchanged.
    EXPECT_EQ(plugin.AdjustChannelCount(1), 2);
    EXPECT_EQ(plugin.AdjustChannelCount(6), 6);
    EXPECT_TRUE(plugin.SetBypass(true));
    EXPECT_TRUE(plugin.IsBypassed());
    // The result tells whether the state changed, so asking for the same state again returns false
    // although the plug-in is bypassed.
    EXPECT_FALSE(plugin.SetBypass(true));
    YArray<YAudioPlugin*> collected;
    plugin.CollectPlugins(collected);
    ASSERT_EQ(collected.Count(), 1);
    EXPECT_EQ(collected[0], &plugin);
    plugin.CancelLatencyCheck();
    // Cancelling leaves -1, which differs from the 0 that a set-up notice with the value 0 leaves.
    EXPECT_EQ(plugin.GetLatencyRecheckCountdown(), -1);
}

} // namespace
} // namespace corvale

namespace corvale
{
namespace
{

using test::TestPlugin;

TEST(YAudioPluginChildrenTest, MIDIPartsJoinAndLeaveTheParent)
{
    TestPlugin parent;
    parent.Initialize();
    TestPlugin child;
    parent.AttachChildPlugin(child, false);
    const auto& midiChildren = parent.GetMIDIProcessor().GetChildren();
    ASSERT_EQ(midiChildren.size(), 1u);
    EXPECT_EQ(midiChildren[0], &child.GetMIDIProcessor());
    child.Shutdown();
    EXPECT_TRUE(parent.GetMIDIProcessor().GetChildren().empty());

    // Without feature flags 2 0x08 a child's MIDI part stays on its own.
    TestPlugin quiet;
    // Cleared before Initialize and before attaching, as the bit decides whether the child's MIDI
    // part is joined.
    quiet.options.featureFlags[1] &= uint8_t(~0x08);
    quiet.Initialize();
    TestPlugin other;
    quiet.AttachChildPlugin(other, false);
    EXPECT_TRUE(quiet.GetMIDIProcessor().GetChildren().empty());
}

TEST(YAudioPluginChildrenTest, LocksReachGrandchildrenAndSurviveTheParent)
{
    // Held by a pointer so that the top can be destroyed while the two plug-ins below it live on.
    auto top = std::make_unique<TestPlugin>();
    top->Initialize();
    TestPlugin middle;
    TestPlugin leaf;
    // The leaf joins the middle before the middle has a parent. Attaching the middle must then
    // pass the top's locks on to a child that is already there.
    middle.AttachChildPlugin(leaf, false);
    top->AttachChildPlugin(middle, false);
    EXPECT_EQ(&leaf.GetParameterLock(), &top->GetParameterLock());
    // Asked at the bottom, the whole chain changes its locks.
    leaf.UseSharedExclusiveLocks();
    EXPECT_NE(dynamic_cast<YSharedExclusiveLock*>(&top->GetProcessingLock()), nullptr);
    EXPECT_EQ(&leaf.GetProcessingLock(), &top->GetProcessingLock());
    EXPECT_EQ(&middle.GetProcessingLock(), &top->GetProcessingLock());

    top.reset();
    EXPECT_EQ(middle.GetParent(), nullptr);
    // The middle plug-in works on its own locks and records again.
    YScopedLock hold(middle.GetProcessingLock());
    // Written while the lock is held, so both the lock and the record must outlive the destroyed
    // top. The lock guard is declared after the middle plug-in and is therefore released before
    // that plug-in goes away.
    middle.GetSharedRecord().replacementLog = YString("still here");
    EXPECT_EQ(&leaf.GetTopPlugin(), &middle);
}

TEST(YAudioPluginChildrenTest, SetupResetsTheTransport)
{
    TestPlugin plugin;
    plugin.Initialize();
    YTransportInfo& transport = plugin.GetMIDIProcessor().transport;
    // Each field gets a value that differs from its reset value, so a field that set-up skips is
    // noticed. Tempo and position go back to -1, while the numerator returns to 4.
    transport.tempo = 120.0;
    transport.samplePosition = 4096;
    transport.timeSignatureNumerator = 7;
    transport.flags = YTransportInfo::kPlaying;
    plugin.Setup_Locked();
    EXPECT_EQ(transport.tempo, -1.0);
    EXPECT_EQ(transport.samplePosition, -1);
    EXPECT_EQ(transport.timeSignatureNumerator, 4);
    EXPECT_EQ(transport.flags, 0);
}

} // namespace
} // namespace corvale
