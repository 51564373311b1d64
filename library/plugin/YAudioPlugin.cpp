/*
 * Manages what surrounds a plug-in's own signal processing: built-in parameters, modulators,
 * multi-parameters, MIDI controllers, the arpeggiator, child plug-ins and the editor's refreshes.
 * Initialize settles the options first and creates the features from them; the table code later
 * registers the parameters of those features and resolves names to table positions. Children use
 * the locks of the plug-in above them and pass their change events upward, and a rebuild takes the
 * locks of the top plug-in. The modulated stages at the end work on blocks of samples, with one
 * value for the block or a rendered curve with a value per sample.
 */
#include "plugin/YAudioPlugin.h"

#include "core/strings/JoinNameParts.h"
#include "core/YErrorReporting.h"
#include "core/YScopeExit.h"
#include "core/threads/YScopedLock.h"
#include "module/YModule.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YPluginConfiguration.h"
#include "plugin/midi/YArp.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace corvale
{
namespace
{

const char* const kOversamplingOptions[] = {"1x",  "2x",   "3x",   "4x",   "5x",   "6x",   "7x",   "8x",
                                            "16x", "32x",  "64x",  "128x", "256x", "512x", "1024x"};
// Eight single steps from 1x to 8x and seven doublings from 16x to 1024x make 15. SetOptions gets
// the count separately, so it has to change together with the list.
constexpr int32_t kOversamplingOptionCount = 15;

// Flags of the built-in parameters that no named bit covers: cleared where the parameter is kept
// out of the all-values send.
constexpr uint32_t kBuiltInClearedFlag = 0x80;

// Feature flags (index into the option record's feature bytes, bit).
constexpr uint8_t kInheritedFeatureBits = 0x08 | 0x20 | 0x80;
constexpr uint8_t kInheritedIfSetFeatureBit = 0x10;
constexpr uint8_t kTakesChildParameters = 0x04;      // feature flags 2
constexpr uint8_t kChildMIDIJoinsParent = 0x08;      // feature flags 2
constexpr uint8_t kChildrenKeepSidechain = 0x10;     // feature flags 2
constexpr uint8_t kParameterListLockFeature = 0x20;  // feature flags 3
constexpr uint8_t kMultiParametersExist = 0x02;      // feature flags 4
constexpr uint8_t kOffersOnlyMultiParameters = 0x20; // feature flags 4
// Editor flags (index into the option record's editor bytes, bit).
constexpr uint8_t kBypassInTable = 0x10;         // editor flags 1
constexpr uint8_t kEditorFlag1Cleared = 0x20;    // editor flags 1
constexpr uint8_t kEditorFlag2Cleared = 0x08;    // editor flags 2
constexpr uint8_t kParameterListLockEditorBit = 0x80; // editor flags 2
constexpr uint8_t kCreatesArpeggiator = 0x20;    // editor flags 2
// The arpeggiator's add number in the template product (type identifier "YXXX").
constexpr uint32_t kTemplateArpeggiatorAddNumber = 91100;
constexpr uint8_t kOversamplingInTable = 0x01;   // editor flags 3
constexpr uint8_t kKeepsOversamplingSet = 0x08;  // editor flags 3
constexpr uint8_t kMultiChannelFeature = 0x02;   // editor flags 4
constexpr uint8_t kModulatorsGiveSidechain = 0x04; // editor flags 4
constexpr uint8_t kHostSeesMultiParameters = 0x08; // editor flags 4

constexpr int32_t kChildChannelMode = 11;
constexpr int32_t kAmbisonicsChannelCount = 64;

// Used for the normal and the offline list, so that both offer the same choices and lose the same
// two flags. The flags are cleared after Setup, and the others stay as Setup left them.
void SetupOversamplingList(YListParameter& parameter, const char* name)
{
    parameter.property.SetOptions(kOversamplingOptions, kOversamplingOptionCount);
    parameter.Setup(nullptr, YString(name), YString::Literal("~"), YTinyString(), 0);
    parameter.Flags &= ~uint32_t(YParameter::kAutomatable | kBuiltInClearedFlag);
}

} // namespace

// Sets up the built-in parameters but puts none of them in the table; DefineParameterTableTail
// does that later, as the editor flags ask. The oversampling lists and the HQ switch share one
// change handler, while the bypass is not subscribed to it.
YAudioPlugin::YAudioPlugin(const YPluginCreateInfo& record) : YAudioPluginBase(record)
{
    SetupOversamplingList(oversamplingNormal, "Oversampling (normal)");
    SetupOversamplingList(oversamplingOffline, "Oversampling (offline)");
    hqOversampling.Setup(nullptr, YString::Literal("HQ oversampling"), YString::Literal("~"), YTinyString(), true, 0, 0);
    hqOversampling.Flags &= ~uint32_t(YParameter::kAutomatable);
    bypass.Setup(nullptr, YString::Literal("Bypass"), YString::Literal("~"), YTinyString(), false, 0, 0);
    bypass.Flags &= ~uint32_t(YParameter::kMarksOwnerChanged | kBuiltInClearedFlag);
    oversamplingNormal.ChangedLater.Subscribe(this, &YAudioPlugin::OnBuiltInChanged);
    oversamplingOffline.ChangedLater.Subscribe(this, &YAudioPlugin::OnBuiltInChanged);
    hqOversampling.ChangedLater.Subscribe(this, &YAudioPlugin::OnBuiltInChanged);
    SetupChangeRequested.Subscribe(this, &YAudioPlugin::OnSetupChangeRequested);
    MaxBlockSizeChanged.Subscribe(this, &YAudioPlugin::OnMaxBlockSizeChanged);
    // The process-wide switches are read once, by the first plug-in (again while the file keeps
    // "ACM" at the not-read marker).
    if (!YPluginConfiguration::Get().IsRead())
        ReadGUIDefaults();
}

// Leaves the tree first, then takes apart what the plug-in owns. Lists that refer to other objects
// are emptied, and registrations withdrawn, before the objects themselves are deleted. Child
// plug-ins are only detached, not deleted: they belong to whoever made them.
YAudioPlugin::~YAudioPlugin()
{
    LeaveParent();
    // Children that outlive this plug-in go back to their own locks and records.
    for (YAudioPlugin* child : children)
    {
        // The parent pointer is cleared before the child takes back its own resources.
        // ShareLocksWithChildren then hands the child's own locks down to its children, which
        // would otherwise go on using the locks of the plug-in being destroyed.
        midiProcessor.RemoveChild(&child->midiProcessor);
        child->parentPlugin = nullptr;
        child->RestoreOwnResources();
        child->ShareLocksWithChildren();
    }
    DestroyPluginWindow();
    arpeggiator.reset();
    parameterListLock.reset();
    // CreateFeatures registered these triggers with the MIDI processor. They have to be withdrawn
    // while their modulators still exist, because DeleteAll below ends the modulators.
    for (YLFOInterface* modulator : modulators)
    {
        if (YMIDITrigger* trigger = modulator->GetMIDITrigger())
            midiProcessor.RemoveChild(trigger);
    }
    noteControllers.DeleteAll();
    midiControllers.DeleteAll();
    modulators.DeleteAll();
    meterMultiParameters.clear();
    multiParameterWalkValid = false;
    multiParameters.DeleteAll();
}

// Follows the parents up to the plug-in that has none; a plug-in without a parent answers itself.
// The walk ends only because the parent chain has no cycle.
YAudioPlugin& YAudioPlugin::GetTopPlugin() noexcept
{
    YAudioPlugin* top = this;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return *top;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void YAudioPlugin::Initialize()
{
    // The order matters: DefineParameters settles the counts and flags from which CreateFeatures
    // makes its objects, for example the number of multi-parameters.
    DefineParameters();
    CreateFeatures();
    if ((options.pluginFlags & YPluginOptions::kProcessorModule) == 0)
    {
        // Remembers whether the suspension was already in force. If it was, it belongs to an outer
        // caller: neither the failure path nor the normal one lifts it, and the parameter list
        // update is left out too.
        const bool wasSuspended = (stateBitsC & kRelaySuspended) != 0;
        stateBitsC |= kRelaySuspended;
        try
        {
            YAudioPluginBase::Initialize();
            AfterInitialize();
        }
        catch (...)
        {
            if (!wasSuspended)
                stateBitsC &= uint8_t(~kRelaySuspended);
            throw;
        }
        if (!wasSuspended)
        {
            stateBitsC &= uint8_t(~kRelaySuspended);
            UpdateParameterList();
        }
    }
    UpdateMaxBlockSize();
    // Only a plug-in without a parent opens its undo here. AttachChildPlugin sets a child's
    // counter to 1 before it calls Initialize, and that value stays.
    if (GetParent() == nullptr)
        undoSuppression.store(0, std::memory_order_release);
    options.initializationFlags |= YPluginOptions::kInitialized;
}

// Adjusts options before anything is created from them. An attached child is marked as defined
// inside another plug-in, while one that is not attached gives its type name to the module, if
// there is one.
void YAudioPlugin::DefineParameters()
{
    if ((stateBitsA & kAttachedChild) != 0)
    {
        options.multiParameterFlags |= YPluginOptions::kDefinedInChild;
        stateBitsA |= kDefinedAsChild;
    }
    else if (YModule* module = GetModule())
    {
        module->SetPluginTypeName(identifierTexts[1]);
    }
    bypass.Flags &= ~uint32_t(YParameter::kAutomatable);
    // Up to two channels the multi-channel flag goes. Above two, the ambisonics switch raises the
    // limit to 64 whatever the product asked for, so a limit of 8 becomes 64 and CreateFeatures
    // sizes the channel lists by it.
    if (options.maxChannelCount <= 2)
        options.editorFlags[3] &= uint8_t(~kMultiChannelFeature);
    else if (YPluginConfiguration::Get().ambisonics.load(std::memory_order_relaxed) != 0)
        options.maxChannelCount = kAmbisonicsChannelCount;
    // Without the keeping flag the oversampling bit is cleared, and DefineParameterTableTail then
    // leaves the two oversampling lists and the HQ switch out of the table.
    if ((options.editorFlags[2] & kKeepsOversamplingSet) == 0)
    {
        options.editorFlags[0] &= uint8_t(~kEditorFlag1Cleared);
        options.editorFlags[1] &= uint8_t(~kEditorFlag2Cleared);
        options.editorFlags[2] &= uint8_t(~kOversamplingInTable);
    }
    if ((options.pluginFlags & YPluginOptions::kProcessorModule) == 0)
    {
        options.featureFlags[0] |= 0x80;
        // A top-level count of zero or less means that none was given, and the general count stays
        // in force.
        if (options.topLevelMultiParameterCount > 0)
            options.multiParameterCount = options.topLevelMultiParameterCount;
    }
}

// Makes the channel state and then the objects that the options ask for. A processor module
// returns after the channel state, so it gets no multi-parameters, modulators, controllers or
// arpeggiator here.
void YAudioPlugin::CreateFeatures()
{
    // A negative limit counts as no channels. With 12 channels the mask gets a capacity of 16 and
    // a count of 12; with 2 channels the capacity is 8.
    const int32_t channels = options.maxChannelCount > 0 ? options.maxChannelCount : 0;
    // The mask's storage rounds up to the next power of two above 8 channels.
    channelEnableMask.SetCapacity(channels > 8 ? int32_t(std::bit_ceil(uint32_t(channels))) : 8);
    channelEnableMask.SetCount(channels);
    for (uint8_t& enabled : channelEnableMask)
        enabled = 1;
    channelEnableWorking = channelEnableMask;
    channelGains.SetCount(channels);
    for (double& gain : channelGains)
        gain = 1.0;
    enabledChannelCount = channels;

    if ((options.pluginFlags & YPluginOptions::kProcessorModule) != 0)
    {
        const YAudioPlugin* parent = GetParent();
        // An attached module whose parent lacks kTakesChildParameters builds no table:
        // AddParametersOf returns on such a parent before it reads the child's records.
        if ((stateBitsA & kAttachedChild) != 0 && parent != nullptr &&
            (parent->options.featureFlags[1] & kTakesChildParameters) == 0)
            stateBitsC &= uint8_t(~kBuildsTable);
        return;
    }

    const int32_t multiCount = options.multiParameterCount;
    if (multiCount > 0)
    {
        // The two marks add up: 20 multi-parameters set only the first, 40 set both, and 15 set
        // neither.
        if (multiCount > 15)
            options.multiParameterFlags |= YPluginOptions::kMoreThanFifteen;
        if (multiCount >= 32)
            options.multiParameterFlags |= YPluginOptions::kThirtyTwoOrMore;
        for (int32_t index = 0; index < multiCount; ++index)
            multiParameters.Add(new YMultiParameter(this, index));
        // Room for all multi-parameters is reserved now, so that filling the list up to that
        // number later needs no allocation.
        meterMultiParameters.reserve(size_t(multiParameters.Count()));
        options.featureFlags[3] |= kMultiParametersExist;
    }

    if (YLFOFactory factory = GetLFOFactory())
    {
        // The factory may answer null for an index, which is then skipped, so a modulator's place
        // in the list can be lower than its index: with index 1 of 3 skipped, index 2 sits at
        // place 1. The test for late modulators uses the creation index, not the place.
        for (int32_t index = 0; index < options.modulatorCount; ++index)
        {
            YLFOInterface* created = factory(*this, index);
            if (created == nullptr)
                continue;
            modulators.Add(created);
            if (YMIDITrigger* trigger = created->GetMIDITrigger())
                midiProcessor.AddChild(trigger);
            if (index >= options.firstLateModulator)
                created->SetParameterAddNumber(kLateModulatorAddNumber);
        }
    }
    options.pluginFlags |= YPluginOptions::kTakesMIDIInput;
    modulatorsCreated = true;

    // Gives a child with modulators a second input bus. AttachChildPlugin may have cut the child
    // to one bus just before Initialize, and this step can bring it back to two. A plug-in without
    // a parent keeps its bus count.
    if (inputBusCount == 1 && !modulators.IsEmpty() && (options.editorFlags[3] & kModulatorsGiveSidechain) != 0 &&
        GetParent() != nullptr)
    {
        modulatorsHaveSidechain = true;
        inputBusCount = 2;
    }

    // An attached child takes no controllers of its own. The lists are made once: their order is
    // what stored documents rely on.
    if ((stateBitsA & kAttachedChild) != 0)
        options.midiControllerCount = 0;
    // Both lists take the same count, so they have equal length. A later call that finds either
    // one filled leaves both alone.
    if (midiControllers.IsEmpty() && noteControllers.IsEmpty())
    {
        for (int32_t index = 0; index < options.midiControllerCount; ++index)
            midiControllers.Add(new YMIDIController(*this, index));
        for (int32_t index = 0; index < options.midiControllerCount; ++index)
            noteControllers.Add(new YMIDINoteController(*this, index));
    }
    options.pluginFlags |= YPluginOptions::kTakesMIDIInput;

    if ((options.editorFlags[1] & kCreatesArpeggiator) != 0)
    {
        // The old arpeggiator is destroyed before the new one is constructed. Without the reset,
        // the assignment would construct the new one while the old one still exists.
        arpeggiator.reset();
        arpeggiator = std::make_unique<YArp>(*this);
        options.pluginFlags |= YPluginOptions::kEmitsMIDI;
        if (pluginInterface != nullptr)
            pluginInterface->PrepareMIDIOutput();
    }

    // The lock object needs both flags, so it may be absent; ResolveParameterReferences and
    // IsParameterControlled test the pointer before they use it.
    if ((options.editorFlags[1] & kParameterListLockEditorBit) != 0 &&
        (options.featureFlags[2] & kParameterListLockFeature) != 0)
        parameterListLock = std::make_unique<YParamLock>(this);
}

// The base's parameters are entered first, so that those added by the tail take the positions
// after them.
void YAudioPlugin::DefineParameterTable()
{
    YAudioPluginBase::DefineParameterTable();
    DefineParameterTableTail();
}

void YAudioPlugin::DefineParameterTableTail()
{
    // Remembers where the built-in part begins. If the table holds 40 records here, the loop
    // further down makes the records from 40 on not automatable: the bypass, the oversampling
    // parameters and the modulators' own. Parameters before that point, and those added after the
    // loop, keep their flag, so moving a registration across the loop changes what a host can
    // automate.
    const int32_t builtInStart = GetParameterCount();
    if ((options.editorFlags[0] & kBypassInTable) != 0)
        AddParameter(&bypass, YString());
    if ((options.editorFlags[2] & kOversamplingInTable) != 0 &&
        (options.pluginFlags & YPluginOptions::kInheritedPluginFlag) == 0)
    {
        AddParameter(&oversamplingNormal, YString());
        AddParameter(&oversamplingOffline, YString());
        AddParameter(&hqOversampling, YString());
    }
    for (YLFOInterface* modulator : modulators)
        modulator->AddParameters(*this);
    for (int32_t i = builtInStart; i < GetParameterCount(); ++i)
        GetRecord(i).parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    for (YMultiParameter* multiParameter : multiParameters)
        multiParameter->RegisterParameters(*this);
    AddControllerParameters();
    // Only the product with this name gives its arpeggiator the fixed add number; the others pass
    // 0. The comparison ignores case.
    if (arpeggiator != nullptr)
        arpeggiator->AddParameters(CompareNoCase(GetName().GetRef(), YTextRef("YXXX")) == 0 ? kTemplateArpeggiatorAddNumber
                                                                                           : 0);
}

void YAudioPlugin::SelectHostParameters()
{
    if ((options.editorFlags[3] & kHostSeesMultiParameters) == 0)
        return;
    // This loop clears the flag across the whole table, so it has to run before the
    // multi-parameters are made visible, not after.
    for (int32_t i = 0; i < GetParameterCount(); ++i)
        GetRecord(i).parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    for (YMultiParameter* multiParameter : multiParameters)
        multiParameter->SetHostVisible(true);
}

// Empties the table, then brings the optional parameter blocks in line with what is linked.
// Answers whether any of them changed.
bool YAudioPlugin::ReleaseParameters()
{
    ClearParameters();
    // The table is empty here, so no record keeps a parameter of a block that goes.
    bool changed = UpdateExposedParameters();
    // The compound assignment evaluates its right side even when changed is already true, so each
    // modulator is updated. A short-circuiting || would stop calling them after the first change.
    for (YLFOInterface* modulator : modulators)
        changed |= modulator->UpdateRangeParameters();
    return changed;
}

// Foretells, without changing anything, whether ReleaseParameters would leave every optional block
// as it is. The first block that is not current ends the check with false, and answer is then not
// written. On true, answer tells whether at least one modulator reported true through its own
// output value.
bool YAudioPlugin::ReleaseKeepsEveryBlock(bool& answer) const
{
    for (const YMultiParameter* multiParameter : multiParameters)
    {
        if (!multiParameter->ExposedParametersAreCurrent())
            return false;
    }
    bool answered = false;
    for (const YLFOInterface* modulator : modulators)
    {
        // A modulator's link list is the modulator itself: its exposed block is what
        // UpdateExposedParameters and UpdateRangeParameters both bring in line.
        bool moduleAnswer = false;
        if (!modulator->RangeParametersAreCurrent(moduleAnswer))
            return false;
        answered |= moduleAnswer;
    }
    answer = answered;
    return true;
}

// Updates the blocks of all multi-parameters and of those modulators that have a link list, going
// through all of them even after one has reported a change.
bool YAudioPlugin::UpdateExposedParameters()
{
    bool changed = false;
    for (YMultiParameter* multiParameter : multiParameters)
        changed |= multiParameter->UpdateExposedParameters();
    for (YLFOInterface* modulator : modulators)
    {
        if (YParameterLinkOwner* list = modulator->GetLinkList())
            changed |= list->UpdateExposedParameters();
    }
    return changed;
}

// Turns the names kept by links and controllers into positions in the present table. A rebuild can
// move parameters, so positions from an earlier table must not be used on. Values loaded before
// the table existed are passed on at the end, when their targets can be found; the flag is cleared
// as it is read, so this happens once per such load.
void YAudioPlugin::ResolveParameterReferences()
{
    for (YMultiParameter* multiParameter : multiParameters)
        multiParameter->ResolveParameterReferences();
    for (YLFOInterface* modulator : modulators)
        modulator->ResolveParameterReferences();
    if (parameterListLock != nullptr)
        parameterListLock->ResolveParameterReferences();
    for (YMIDIController* controller : midiControllers)
        controller->parameterIndex.store(ResolveParameterName(controller->parameterName, &controller->parameterName),
                                         std::memory_order_relaxed);
    for (YMIDINoteController* controller : noteControllers)
        controller->parameterIndex.store(ResolveParameterName(controller->parameterName, &controller->parameterName),
                                         std::memory_order_relaxed);
    // A load that came before the table: its values reach their targets now.
    if (std::exchange(loadedValuesAwaitTargets, false))
        PropagateLoadedMultiParameters();
}

void YAudioPlugin::ListOwnMacroValues(YArray<const YParameter*>& values) const
{
    // Adds to whatever the caller's array already holds. The entries point into the
    // multi-parameters, so they are valid only as long as those live.
    values.SetCapacity(values.Count() + multiParameters.Count());
    for (const YMultiParameter* multiParameter : multiParameters)
        values.Add(&multiParameter->value);
}

// Looks for the parameter among the targets of multi-parameters, modulators, both kinds of MIDI
// controller and the parameter list lock, and stops at the first match. Controllers keep only a
// table position, so theirs is turned back into a parameter for the comparison.
bool YAudioPlugin::IsParameterControlled(const YParameter* parameter) const
{
    for (const YMultiParameter* multiParameter : multiParameters)
    {
        if (multiParameter->IsLinkTarget(parameter))
            return true;
    }
    for (const YLFOInterface* modulator : modulators)
    {
        if (modulator->IsLinkTarget(parameter))
            return true;
    }
    for (const YMIDIController* controller : midiControllers)
    {
        // A controller without a target may give a null parameter for its position. The null test
        // keeps that from matching a null argument.
        if (parameter != nullptr && GetParameter(controller->parameterIndex.load(std::memory_order_relaxed)) == parameter)
            return true;
    }
    for (const YMIDINoteController* controller : noteControllers)
    {
        if (parameter != nullptr && GetParameter(controller->parameterIndex.load(std::memory_order_relaxed)) == parameter)
            return true;
    }
    return parameterListLock != nullptr && parameterListLock->IsLinkTarget(parameter);
}

// The base handles the change first, so listeners of ParameterChanged are called after it has done
// its part.
void YAudioPlugin::NotifyParameterChanged(int32_t index, double value)
{
    YAudioPluginBase::NotifyParameterChanged(index, value);
    FireParameterChanged(index, value);
}

void YAudioPlugin::FireParameterChanged(int32_t index, double value)
{
    ParameterChanged.ExecuteImmediately({nullptr, index, value});
}

void YAudioPlugin::ResetArpeggiator()
{
    if (arpeggiator != nullptr)
        arpeggiator->Reset();
}

void YAudioPlugin::Shutdown()
{
    // The host side is going away: the arpeggiator's last note-offs have no one to reach.
    if (arpeggiator != nullptr)
        arpeggiator->Reset(false);
    FreeParameterList();
    ClearParameters();
    DestroyPluginWindow();
    LeaveParent();
}

// Runs from Shutdown and again from the destructor. The second time the plug-in is no longer in
// the parent's list, and the position test skips the removal.
void YAudioPlugin::LeaveParent() noexcept
{
    YAudioPlugin* parent = GetParent();
    if (parent == nullptr)
        return;
    parent->midiProcessor.RemoveChild(&midiProcessor);
    const int32_t position = parent->children.IndexOf(this);
    if (position >= 0)
        parent->children.RemoveAt(position);
}

// Empties the table under the locks of the top plug-in and announces the change before and after.
// Nothing here fills the table again: listeners learn from ParameterSetChanged that the set has
// changed. With showLog the replacement log is cleared at the start and reported at the end, so it
// covers this change alone.
void YAudioPlugin::RebuildParameters(bool showLog)
{
    YAudioPlugin& top = GetTopPlugin();
    if (showLog)
        top.GetSharedRecord().replacementLog.Clear();
    top.sendingCounter.fetch_add(1, std::memory_order_acq_rel);
    // Lowers the counter when the function is left, also by an exception. The object is declared
    // outside the locked block, so the counter stays raised until the locks are free and the log
    // is done.
    struct LowerSending
    {
        std::atomic<int32_t>& counter;
        ~LowerSending()
        {
            if (counter.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            {
                // Brings a count that fell below zero back to 0: lowered from 0 it stands at -1,
                // and the exchange writes 0. When another thread changes it meanwhile, the
                // exchange fails and reloads the value, and the loop ends once it is no longer
                // negative, so a raise made by that thread is not overwritten.
                int32_t now = counter.load(std::memory_order_acquire);
                while (now < 0 && !counter.compare_exchange_weak(now, 0))
                {
                }
            }
        }
    } lower{top.sendingCounter};
    {
        // The locks are taken in the order table, processing, parameters, and freed in reverse.
        // Code that needs more than one of them has to keep this order, or two threads could wait
        // for each other.
        YScopedLock tableHold(top.tableLock);
        YScopedLock processingHold(top.GetProcessingLock());
        YScopedLock parameterHold(top.GetParameterLock());
        // While the table still names them: which optional blocks of the modulators are linked.
        for (YLFOInterface* modulator : modulators)
            modulator->RegisterRangeParameters();
        // Listeners of the first event still find the old table whole; those of the second find it
        // emptied. Both run with the three locks held, so a handler must not wait for a thread
        // that needs one of them.
        ParametersAboutToChange.ExecuteImmediately({nullptr, this, 0});
        ReleaseParameters();
        ParameterSetChanged.ExecuteImmediately({nullptr, this, 0});
    }
    // Runs after the locked block, so that logging does not hold the locks.
    if (showLog)
        top.LogParameterReplacement(true);
}

// Joins a child to this plug-in. The parent, locks, shared records and inherited options have to
// be in place before the child's Initialize, which reads them. The event subscriptions come after
// it, so what the child raises while it initializes is not relayed here. The child is kept by
// plain pointer and has to leave the list before it goes, which its destructor sees to.
void YAudioPlugin::AttachChildPlugin(YAudioPlugin& child, bool relaySetupChanges)
{
    if ((stateBitsB & kUsesSharedExclusiveLocks) != 0)
        child.stateBitsB |= kUsesSharedExclusiveLocks;
    child.parentPlugin = this;
    child.UseLocksOf(*this);
    // The child may already have children of its own; they have to move to the new locks with it,
    // or one tree would work under different locks.
    child.ShareLocksWithChildren();
    if ((child.stateBitsB & kAdoptsParentRecords) != 0 && child.modulationContext->markerWord == 0)
    {
        child.UseSharedRecord(&GetSharedRecord());
        child.modulationContext = modulationContext;
    }
    child.UseEditorSharedRecord(&GetEditorSharedRecord());
    child.stateBitsA |= kAttachedChild;
    child.undoSuppression.store(1, std::memory_order_release);
    uint8_t& childFeatures = child.options.featureFlags[0];
    const uint8_t ownFeatures = options.featureFlags[0];
    // The three inherited bits (mask 0xA8) are replaced by the parent's, whether set or clear, and
    // the rest stays the child's. With 0x2C in the child and 0x88 in the parent, 0x04 is kept and
    // 0x88 taken over, which gives 0x8C.
    childFeatures = uint8_t((childFeatures & ~kInheritedFeatureBits) | (ownFeatures & kInheritedFeatureBits));
    // This bit can only be lost: it stays set when both the child and the parent have it, and a
    // child without it does not gain it from the parent.
    if ((childFeatures & kInheritedIfSetFeatureBit) != 0)
        childFeatures = uint8_t((childFeatures & ~kInheritedIfSetFeatureBit) | (ownFeatures & kInheritedIfSetFeatureBit));
    if ((options.pluginFlags & YPluginOptions::kInheritedPluginFlag) != 0)
        child.options.pluginFlags |= YPluginOptions::kInheritedPluginFlag;
    if ((options.featureFlags[1] & kChildrenKeepSidechain) == 0 && child.inputBusCount >= 2)
        child.inputBusCount = 1;
    child.channelMode = kChildChannelMode;
    // The descriptor's switches reach the child before it defines its parameters.
    child.options.featureSwitches = options.featureSwitches;
    children.Add(&child);
    {
        // A child that its host loads right after this builds its table in that load (which
        // releases and builds the table anyway); until then it has none. When the load does not
        // reach its build, the end of the load builds it (StoreLock).
        const bool tableWaits = (stateBitsC & kChildTablesWaitForLoad) != 0 &&
                                (child.stateBitsC & kBuildsTable) != 0 &&
                                (child.options.pluginFlags & YPluginOptions::kProcessorModule) == 0;
        if (tableWaits)
            child.stateBitsC &= uint8_t(~kBuildsTable);
        // Gives the bit back when the block is left, also when Initialize throws. Processor
        // modules are not among the waiting children, so a bit that CreateFeatures clears for one
        // of them is not set again here.
        const YScopeExit restore([&child, tableWaits]() noexcept {
            if (tableWaits)
                child.stateBitsC |= kBuildsTable;
        });
        child.Initialize();
        child.AfterInitialize();
    }
    if ((stateBitsA & kModularHostFamily) != 0)
        child.stateBitsA |= kModularHostFamily;

    // The child's parameter and block-size notices become this plug-in's.
    YAudioPlugin* self = this;
    // The payload is passed on unchanged, so a listener further up still sees the plug-in that
    // raised the event, not the one that relayed it.
    child.ParametersAboutToChange.Subscribe(this, [self](const YPluginEventPayload& payload) {
        self->ParametersAboutToChange.ExecuteImmediately(payload);
    });
    child.MaxBlockSizeChanged.Subscribe(this, [self](const YPluginEventPayload& payload) {
        self->MaxBlockSizeChanged.ExecuteImmediately(payload);
    });
    if (relaySetupChanges)
    {
        child.SetupChangeRequested.Subscribe(this, [self](const YPluginEventPayload& payload) {
            self->SetupChangeRequested.ExecuteImmediately(payload);
        });
    }
    child.ParameterSetChanged.Subscribe(this, &YAudioPlugin::RelayChildEvent);
    if ((options.featureFlags[1] & kChildMIDIJoinsParent) != 0)
        midiProcessor.AddChild(&child.midiProcessor);
}

void YAudioPlugin::AddParametersOf(YAudioPlugin& child, const YString& prefix, bool hide)
{
    if ((options.featureFlags[1] & kTakesChildParameters) == 0)
        return;
    // The child's list is brought up to date first, because the records below are read from it.
    child.UpdateParameterList(true);
    const auto add = [&](YParameter* parameter, const YString& fullName) {
        YParameterRecord& record = AppendRecord(parameter, fullName, true);
        if (hide)
            record.parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    };
    // Such a child shows only its multi-parameter values and its bypass to the parent; the other
    // parameters in its table are left out.
    if ((child.options.featureFlags[3] & kOffersOnlyMultiParameters) != 0)
    {
        for (YMultiParameter* multiParameter : child.multiParameters)
        {
            YParameter* parameter = &multiParameter->GetValueParameter();
            add(parameter, JoinNameParts(prefix, parameter->GetName(true)));
        }
        add(&child.bypass, JoinNameParts(prefix, child.bypass.GetName(true)));
        return;
    }
    for (int32_t i = 0; i < child.GetParameterCount(); ++i)
    {
        YParameterRecord& record = AddParameterRecord(child.GetRecord(i), prefix);
        if (hide)
            record.parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    }
}

// The call climbs to the top plug-in, because the whole tree works under the locks held there. The
// top replaces its own and hands them down; replacing them lower in the tree would split it
// between two sets.
void YAudioPlugin::UseSharedExclusiveLocks()
{
    if (GetParent() != nullptr)
    {
        GetTopPlugin().UseSharedExclusiveLocks();
        return;
    }
    ReplaceOwnLocks(true);
    ShareLocksWithChildren();
}

// Each child takes the locks of its direct parent before it passes them on, so after the recursion
// the whole subtree uses the same ones.
void YAudioPlugin::ShareLocksWithChildren() noexcept
{
    for (YAudioPlugin* child : children)
    {
        child->UseLocksOf(*this);
        child->ShareLocksWithChildren();
    }
}

// --- Processing limits ---------------------------------------------------------------------------

void YAudioPlugin::UpdateMaxBlockSize()
{
    // The host's size is at least 1 and is capped by channel count: a host block of 1024 stays
    // 1024 with 2 channels and becomes 512 with 8, 256 with 16 and 128 with 32. The widest case
    // has to be tested first, since 32 channels also meet the lower limits.
    int32_t size = hostMaxBlockSize < 1 ? 1 : hostMaxBlockSize;
    if (channelCount >= 32)
        size = size < 128 ? size : 128;
    else if (channelCount >= 16)
        size = size < 256 ? size : 256;
    else if (channelCount >= 8)
        size = size < 512 ? size : 512;
    maxBlockSize = size;
}

void YAudioPlugin::RunDeferredSetup()
{
    // Runs a pending set-up at most once per block. The block's number is the sum of the top
    // plug-in's count and this one's, so it moves on when either does. A request that comes while
    // the number still equals that of the last run waits for a later block.
    if ((stateBitsB.load(std::memory_order_relaxed) & kDeferredSetupPending) == 0)
        return;
    // A plug-in whose set-up waits for its switch runs it whole, the deferred step with it.
    if (HasMissedSetup())
        return;
    // One set aside (its holder's worker sets it up) counts its own set-up's blocks only: the
    // holder's blocks run meanwhile and are not its own.
    const uint64_t block = (IsSetAside() ? 0 : GetTopPlugin().blockCount) + blockCount;
    if (block == deferredSetupBlock)
        return;
    deferredSetupBlock = block;
    // The request is cleared before the set-up runs, so one raised during it stays pending.
    // Cleared afterwards, that new request would be lost.
    stateBitsB.fetch_and(uint8_t(~kDeferredSetupPending), std::memory_order_relaxed);
    DeferredSetup();
}

void YAudioPlugin::SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4])
{
    // Offsets come relative to the sub-block being processed, and the interface gets them relative
    // to the whole block: offset 10 in a sub-block that starts at 64 is sent as 74. Without an
    // interface the message is dropped.
    if (pluginInterface != nullptr)
        pluginInterface->GenerateMIDIEvent(sampleOffset + subBlockStart, message, 0);
}

bool YAudioPlugin::SetBypass(bool on) { return bypass.SetNormalizedValue(on ? 1.0 : 0.0); }

// --- Editor ------------------------------------------------------------------------------------------

void YAudioPlugin::SetupGUI()
{
    // Redrawing is held off while the base sets up the editor. The window is tested again
    // afterwards, since the base call may have changed whether there is one, and the new layout is
    // made only when it is shown.
    if (editorWindow != nullptr)
        editorWindow->SetRedraw(false);
    YAudioPluginBase::SetupGUI();
    if (editorWindow != nullptr)
    {
        editorWindow->SetRedraw(true);
        if (editorWindow->IsShown())
            editorWindow->Relayout();
    }
}

void YAudioPlugin::RepaintEditor()
{
    if (editorWindow != nullptr && editorWindow->IsShown())
        editorWindow->Repaint();
}

void YAudioPlugin::RelayoutEditor()
{
    if (editorWindow != nullptr && editorWindow->IsShown())
        editorWindow->Relayout();
}

void YAudioPlugin::RecomputeEditorLayout()
{
    if (editorWindow != nullptr && editorWindow->IsShown())
    {
        // The sizes are computed first, so that the layout works with the new ones.
        editorWindow->RecomputeSizes();
        editorWindow->Relayout();
    }
}

void YAudioPlugin::ProcessUpdateIfShown()
{
    if (editorWindow != nullptr && editorWindow->IsShown())
        ProcessUpdate();
}

// --- Handlers ------------------------------------------------------------------------------------------

void YAudioPlugin::OnBuiltInChanged(const YParameterEventPayload& payload)
{
    if (payload.parameter == &oversamplingOffline)
        OnOversamplingChanged(true);
    else
        OnOversamplingChanged(false);
}

void YAudioPlugin::OnOversamplingChanged(bool offlineSetting)
{
    // Only a change to the setting for the current mode is applied at once. Editing the offline
    // list while the plug-in runs in normal mode causes no set-up change.
    if (offlineSetting == offline)
        ApplySetupChange();
}

void YAudioPlugin::OnMaxBlockSizeChanged(const YPluginEventPayload&) { UpdateMaxBlockSize(); }

void YAudioPlugin::OnSetupChangeRequested(const YPluginEventPayload& payload)
{
    // Starts the countdown at a quarter of a second in samples, rounded: 12000 at 48000 Hz. A
    // payload value of 0 sets it to 0 instead.
    latencyRecheckCountdown.store(payload.value != 0 ? int32_t(hostSampleRate * 0.25 + 0.5) : 0, std::memory_order_relaxed);
}

// --- Modulated gain, level, width, panorama and mix --------------------------------------------

namespace
{

constexpr double kNeutral = 1e-10;
// ln(10) / 20: decibels to the exponent of e; the per-sample path uses it in single precision.
constexpr double kDecibelExponent = 0.11512925464970228;
constexpr float kDecibelExponentFloat = float(0.115129254758358);
constexpr float kHalfPiFloat = 1.5707964f;
constexpr double kMixComplete = 0.9999999999;

int32_t SampleCount(uint32_t n) noexcept
{
    // The kernels count in int32_t. A larger count is limited to the maximum, as a plain
    // conversion could turn it negative.
    return int32_t(std::min<uint32_t>(n, uint32_t(std::numeric_limits<int32_t>::max())));
}

// Written as a negated comparison so that NaN counts as neutral: comparisons with NaN are false,
// and the stages then treat such a block value as no change instead of spreading it through the
// signal.
bool IsNeutral(double value, double neutral) noexcept { return !(std::fabs(value - neutral) >= kNeutral); }

// A parameter with a modulator of its own follows it sample by sample.
bool PerSample(const YPropertyParameter& parameter) noexcept
{
    // A nonzero perBlockFlag keeps even a modulated parameter on the path with one value per
    // block.
    return parameter.GetModulator() != nullptr && parameter.perBlockFlag == 0;
}

// K scratch blocks of n floats: on the stack up to the fixed size, from the scratch pool above.
template <int32_t K>
class YModulationScratch
{
public:
    explicit YModulationScratch(int32_t n)
    {
        if (n <= YAudioPlugin::kModulationStackSamples)
        {
            for (int32_t k = 0; k < K; ++k)
                blocks[k] = stack[k];
            return;
        }
        // Computed in 64 bits, because the product can pass the int32_t range that the pool takes:
        // three blocks of 200,000,000 floats need 2,400,000,000 bytes and end in bad_alloc instead
        // of a wrapped size.
        const int64_t bytes = int64_t(K) * n * int64_t(sizeof(float));
        if (bytes > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        pooled = AcquireScratchBuffer(int32_t(bytes));
        for (int32_t k = 0; k < K; ++k)
            blocks[k] = pooled->data + int64_t(k) * n;
    }
    ~YModulationScratch() { ReleaseScratchBuffer(pooled); }
    // A copy would be wrong in both cases: its block pointers would lead into the other object's
    // stack array, or the same pooled buffer would be released twice.
    YModulationScratch(const YModulationScratch&) = delete;
    YModulationScratch& operator=(const YModulationScratch&) = delete;

    float* operator[](int32_t k) const noexcept { return blocks[k]; }

private:
    // Left uninitialised, so a block has to be written before it is read. The array is there even
    // when the pool is used.
    float stack[K][YAudioPlugin::kModulationStackSamples];
    float* blocks[K] = {};
    YScratchBuffer* pooled = nullptr;
};

// The parameter's values for the block: rendered per sample, or its block value repeated.
void RenderOrFill(YPropertyParameter& parameter, YModulationContext& context, int32_t n, float* values)
{
    // Lets a loop that reads two curves run when only one of the parameters changes per sample:
    // the other gets a constant curve.
    if (PerSample(parameter))
        parameter.RenderModulatedBlock(context, n, values);
    else
        platform::FillFloats(float(parameter.GetModulatedValue(context, n)), values, n);
}

void CopyOrAdd(const float* in, float* out, int32_t n, bool add) noexcept
{
    // Without add, equal buffers already hold the result, and nothing is done.
    if (add)
        platform::AddInPlace(in, out, n);
    else if (in != out)
        platform::CopyFloats(in, out, n);
}

// out = in x g, or out += in x g.
void ScaleOrAdd(const float* in, float* out, int32_t n, float g, bool add) noexcept
{
    if (add)
        YVectorKernels::AddScaled(out, in, n, g);
    else if (in == out)
        platform::MultiplyByConstantInPlace(g, out, n);
    else
        platform::MultiplyByConstant(in, g, out, n);
}

// The width w of a stretch of both channels, with the level compensation of 0.55 w^2 - 4.85 w dB
// (w >= 0) or -2.3 w dB (w < 0).
void WidenStretch(float* left, float* right, int32_t n, double w) noexcept
{
    const double d = 1.0 + w;
    if (!IsNeutral(d, 1.0))
        YVectorKernels::StereoWidth(left, right, left, right, n, float(d), false);
    // The two formulas meet at 0 dB for w = 0. A width of 1 gives 0.55 - 4.85 = -4.3 dB, a factor
    // of about 0.61; a width of -1 gives +2.3 dB, about 1.30.
    const double decibels = w >= 0.0 ? 0.55 * w * w - 4.85 * w : -2.3 * w;
    const float compensation = float(std::exp(decibels * kDecibelExponent));
    if (!IsNeutral(compensation, 1.0))
    {
        platform::MultiplyByConstantInPlace(compensation, left, n);
        platform::MultiplyByConstantInPlace(compensation, right, n);
    }
}

} // namespace

// Applies a gain in decibels, together with extraGain as a plain factor, to the first channels up
// to the smaller of channelLimit and the channel count. Further channels of out are not touched.
void YAudioPlugin::ApplyModulatedGain(YModulationContext& context, YPropertyParameter& gain, const float* const* in,
                                      float* const* out, uint32_t n, float extraGain, int32_t channelLimit)
{
    const int32_t count = SampleCount(n);
    const int32_t channels = std::min(channelLimit, channelCount);
    if (count <= 0 || channels <= 0)
        return;
    const bool extra = !IsNeutral(extraGain, 1.0);
    if (!PerSample(gain))
    {
        const double decibels = gain.GetModulatedValue(context, count);
        if (extra || !IsNeutral(decibels, 0.0))
        {
            // The exponent turns decibels into a factor: 6 dB is about 1.995, and with an
            // extraGain of 0.5 the samples are scaled by about 0.998.
            const float g = float(std::exp(decibels * kDecibelExponent)) * extraGain;
            for (int32_t c = 0; c < channels; ++c)
                ScaleOrAdd(in[c], out[c], count, g, false);
        }
        else if (in != out)
        {
            // The test above compares the two channel lists, not the buffers. Different lists may
            // name the same buffer for a channel, and CopyOrAdd then skips it.
            for (int32_t c = 0; c < channels; ++c)
                CopyOrAdd(in[c], out[c], count, false);
        }
        return;
    }
    // The curve is rendered once and used for all channels, so that they move together. It is
    // turned from decibels into factors within the same scratch block.
    YModulationScratch<1> scratch(count);
    float* gains = scratch[0];
    gain.RenderModulatedBlock(context, count, gains);
    platform::MultiplyByConstantInPlace(kDecibelExponentFloat, gains, count);
    platform::Exponential(gains, gains, count);
    for (int32_t c = 0; c < channels; ++c)
    {
        platform::Multiply(in[c], gains, out[c], count);
        if (extra)
            platform::MultiplyByConstantInPlace(extraGain, out[c], count);
    }
}

// The level works by its square: 0.5 scales the samples by 0.25, and 1 leaves them as they are.
// With add the result is mixed onto what out holds; otherwise it replaces it.
void YAudioPlugin::ApplyModulatedLevel(YModulationContext& context, YPropertyParameter& level, const float* const* in,
                                       float* const* out, uint32_t n, bool add)
{
    const int32_t count = SampleCount(n);
    if (count <= 0 || channelCount <= 0)
        return;
    if (!PerSample(level))
    {
        const double value = level.GetModulatedValue(context, count);
        if (!IsNeutral(value, 1.0))
        {
            for (int32_t c = 0; c < channelCount; ++c)
                ScaleOrAdd(in[c], out[c], count, float(value * value), add);
        }
        else if (add || in != out)
        {
            for (int32_t c = 0; c < channelCount; ++c)
                CopyOrAdd(in[c], out[c], count, add);
        }
        return;
    }
    YModulationScratch<1> scratch(count);
    float* levels = scratch[0];
    level.RenderModulatedBlock(context, count, levels);
    platform::SquareInPlace(levels, count);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        if (add)
            platform::AddProduct(in[c], levels, out[c], count);
        else
            platform::Multiply(in[c], levels, out[c], count);
    }
}

// Works in place on the first two channels; a plug-in with fewer does nothing here. A width of 0
// is neutral, and its block value then leaves the samples alone.
void YAudioPlugin::ApplyModulatedWidth(YModulationContext& context, YPropertyParameter& width, float* const* channels,
                                       uint32_t n)
{
    const int32_t count = SampleCount(n);
    if (count <= 0 || channelCount < 2)
        return;
    if (!PerSample(width))
    {
        const double w = width.GetModulatedValue(context, count);
        if (!IsNeutral(w, 0.0))
            WidenStretch(channels[0], channels[1], count, w);
        return;
    }
    YModulationScratch<1> scratch(count);
    float* widths = scratch[0];
    width.RenderModulatedBlock(context, count, widths);
    // Each stretch of the modulation step takes the width of its first sample.
    const int32_t step = std::max(modulationContext != nullptr ? modulationContext->stepSamples : 1, 1);
    // With a step of 32 and 100 samples the stretches begin at 0, 32, 64 and 96, and the last has
    // 4 samples. The lower limit of 1 on the step keeps the loop advancing.
    for (int32_t begin = 0; begin < count; begin += step)
        WidenStretch(channels[0] + begin, channels[1] + begin, std::min(step, count - begin), widths[begin]);
}

void YAudioPlugin::ApplyModulatedPanorama(YModulationContext& context, YPropertyParameter& pan,
                                          YPropertyParameter& law, const float* const* in, float* const* out,
                                          uint32_t n, bool add)
{
    const int32_t count = SampleCount(n);
    if (count <= 0 || channelCount != 2)
        return;
    // One parameter that changes per sample is enough for the slower path; RenderOrFill then
    // repeats the other one's block value.
    if (!PerSample(pan) && !PerSample(law))
    {
        const double position = pan.GetModulatedValue(context, count);
        if (IsNeutral(position, 0.0))
        {
            // The law does not apply at the centre.
            if (add || in != out)
                for (int32_t c = 0; c < 2; ++c)
                    CopyOrAdd(in[c], out[c], count, add);
            return;
        }
        // The law counts from 6: a value of 6 gives a factor of 1, and 3 gives -3 dB, about 0.708.
        const double lawGain = std::exp((law.GetModulatedValue(context, count) - 6.0) * kDecibelExponent);
        YVectorKernels::PanStereoLaw(out[0], out[1], in[0], in[1], count, 1.0f, float(position), float(lawGain), add,
                                     nullptr);
        return;
    }
    YModulationScratch<2> scratch(count);
    float* positions = scratch[0];
    float* lawGains = scratch[1];
    RenderOrFill(pan, context, count, positions);
    RenderOrFill(law, context, count, lawGains);
    YVectorKernels::OffsetThenScale(lawGains, lawGains, count, -6.0f, kDecibelExponentFloat);
    platform::Exponential(lawGains, lawGains, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A negative position moves part of the right channel into the left: at -0.25 the left
        // becomes left + 0.25 right and the right keeps 0.75. The law grows with the distance from
        // the centre: with a law factor of 0.708, position 0.5 scales by 0.854 and position 0 by
        // 1, as on the block path.
        const float q = positions[i];
        const float u = (lawGains[i] - 1.0f) * std::fabs(q) + 1.0f;
        // Both input samples are read before either output is written, since out may name the same
        // buffers as in.
        const float left = in[0][i];
        const float right = in[1][i];
        const float newLeft = q < 0.0f ? (left + -q * right) * u : ((1.0f - q) * left) * u;
        const float newRight = q < 0.0f ? ((q + 1.0f) * right) * u : (right + q * left) * u;
        out[0][i] = add ? out[0][i] + newLeft : newLeft;
        out[1][i] = add ? out[1][i] + newRight : newRight;
    }
}

void YAudioPlugin::ApplyModulatedLevelAndPan(YModulationContext& context, YPropertyParameter& level,
                                             YPropertyParameter& pan, const float* const* in, float* const* out,
                                             uint32_t n, bool add)
{
    // With any other channel count the position has no meaning here, and only the level is
    // applied.
    if (channelCount != 2)
    {
        ApplyModulatedLevel(context, level, in, out, n, add);
        return;
    }
    const int32_t count = SampleCount(n);
    if (count <= 0)
        return;
    if (!PerSample(level) && !PerSample(pan))
    {
        const double value = level.GetModulatedValue(context, count);
        const double position = pan.GetModulatedValue(context, count);
        const float c = float(value * value);
        // The panning kernel takes the squared level along, so one call does both. At the centre
        // only the level remains, and when that is neutral too, the samples are copied or added
        // unchanged.
        if (!IsNeutral(position, 0.0))
            YVectorKernels::PanStereo(out[0], out[1], in[0], in[1], count, c, float(position), add, nullptr);
        else if (!IsNeutral(value, 1.0))
            for (int32_t channel = 0; channel < 2; ++channel)
                ScaleOrAdd(in[channel], out[channel], count, c, add);
        else if (add || in != out)
            for (int32_t channel = 0; channel < 2; ++channel)
                CopyOrAdd(in[channel], out[channel], count, add);
        return;
    }
    YModulationScratch<2> scratch(count);
    float* levels = scratch[0];
    float* positions = scratch[1];
    RenderOrFill(level, context, count, levels);
    platform::SquareInPlace(levels, count);
    RenderOrFill(pan, context, count, positions);
    for (int32_t i = 0; i < count; ++i)
    {
        // The squared level multiplies both results, and no law applies here. With c = 0.25 and q
        // = 0.5 the left becomes 0.125 left, and the right becomes 0.25 right + 0.125 left. The
        // inputs are read first, as out may be the same buffers.
        const float c = levels[i];
        const float q = positions[i];
        const float left = in[0][i];
        const float right = in[1][i];
        const float newLeft = q < 0.0f ? c * left + (-q * c) * right : (1.0f - q) * c * left;
        const float newRight = q < 0.0f ? (q + 1.0f) * c * right : c * right + q * c * left;
        out[0][i] = add ? out[0][i] + newLeft : newLeft;
        out[1][i] = add ? out[1][i] + newRight : newRight;
    }
}

// Blends the dry signal into the wet buffers, which hold the result afterwards; the dry buffers
// are only read. A mix of 0 leaves only the dry signal, 1 only the wet.
void YAudioPlugin::ApplyModulatedMix(YModulationContext& context, YPropertyParameter& mix, const float* const* dry,
                                     float* const* wet, uint32_t n, bool equalPower)
{
    const int32_t count = SampleCount(n);
    if (count <= 0 || channelCount <= 0)
        return;
    if (!PerSample(mix))
    {
        const double m = mix.GetModulatedValue(context, count);
        // At full wet the wet buffers already hold the result.
        if (!(m < kMixComplete))
            return;
        // A mix of 0.25 gives wet 0.25 and dry 0.75. With equal power it gives about 0.383 and
        // 0.924, whose squares add up to 1.
        const double wetGain = equalPower ? std::sin(m * 1.5707963267948966) : m;
        const double dryGain = equalPower ? std::cos(m * 1.5707963267948966) : 1.0 - m;
        for (int32_t c = 0; c < channelCount; ++c)
            YVectorKernels::WeightedSumInPlace(wet[c], dry[c], count, float(wetGain), float(dryGain));
        return;
    }
    YModulationScratch<3> scratch(count);
    float* mixes = scratch[0];
    mix.RenderModulatedBlock(context, count, mixes);
    if (!equalPower)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            YVectorKernels::InterpolatePerSample(wet[c], dry[c], wet[c], count, mixes);
        return;
    }
    float* wetGains = scratch[1];
    float* dryGains = scratch[2];
    // The mix curve becomes an angle from 0 to a quarter turn, and one call yields both gain
    // curves from it. This overwrites the mix values, so they cannot be used as a mix afterwards.
    platform::MultiplyByConstantInPlace(kHalfPiFloat, mixes, count);
    platform::SineCosine(mixes, wetGains, dryGains, count);
    for (int32_t c = 0; c < channelCount; ++c)
        YVectorKernels::WeightedSumPerSampleInPlace(wet[c], dry[c], count, wetGains, dryGains);
}

} // namespace corvale
