// Storing and loading the plug-in's whole state: the guarded entry StoreLock, the element of one
// plug-in with its sections in a fixed order, the compact form, sub-plug-ins, and what follows a
// load (set-up, the host told, the editor size, the missing-resource report).

#include "plugin/YAudioPlugin.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/editor/YPluginDialogs.h"
#include "plugin/midi/YArp.h"
#include "plugin/multiparameters/YParameterLink.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace corvale
{
namespace
{

constexpr YHashedName kVersionKey = YHashedName::Constant("Version");

// Runs one section of a plug-in's store: a YException is swallowed, any other exception is logged
// with the section's name; either way the store goes on with the next section. Answers whether
// the section completed.
template <typename Body>
bool RunSection(const char* logName, Body&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        detail::LogUnexpectedException(logName);
    }
    return false;
}

// Runs an end step of StoreLock, which must run whatever an earlier step did.
template <typename Body>
void RunEndStep(const char* logName, Body&& body) noexcept
{
    GuardedCall(logName, std::forward<Body>(body));
}

YString NumberedName(const char* base, int32_t index)
{
    YString name(base);
    name.Append(YString::FromInteger(index));
    return name;
}

// For each index below count, the first child of the section (in document order) named base
// followed by the index in decimal digits, the base compared as FindSubItem compares names
// (CompareNoCase): what FindSubItem(NumberedName(base, index)) finds for every index, in one pass
// over the children instead of one pass per index. A load reads sections of some two hundred
// multiparameters this way.
std::vector<YXMLNode*> FindNumberedChildren(const YXMLNode& section, const char* base, int32_t count)
{
    std::vector<YXMLNode*> found(size_t(std::max(count, 0)), nullptr);
    const int32_t baseLength = int32_t(std::strlen(base));
    for (YXMLNode* child = section.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        const YString& name = child->GetName();
        const int32_t length = name.GetLength();
        if (name.CompareNoCase(0, YTextRef(base), 0, baseLength) != 0)
            continue;
        const auto unitAt = [&](int32_t i) -> uint32_t { return i < length ? uint32_t(name.GetAt(i)) : 0u; };
        bool matches = true;
        // The digits as FromInteger writes them: no sign, no leading 0 before another digit.
        int32_t index = 0;
        int32_t digits = 0;
        for (int32_t i = baseLength; unitAt(i) != 0 && matches; ++i, ++digits)
        {
            const uint32_t unit = unitAt(i);
            matches = unit >= '0' && unit <= '9' && !(digits == 1 && index == 0);
            if (matches)
            {
                index = index * 10 + int32_t(unit - '0');
                matches = index < count;
            }
        }
        if (matches && digits > 0 && found[size_t(index)] == nullptr)
            found[size_t(index)] = child;
    }
    return found;
}

bool IsInitialized(const YAudioPlugin& plugin) noexcept
{
    return (plugin.options.initializationFlags & YPluginOptions::kInitialized) != 0;
}

// Whether a load of the plug-in announces its new state: a top plug-in when it is initialised; a
// sub-plug-in only when the top is initialised and no plug-in above it is storing or loading
// (then the outer load announces once for the whole tree).
bool MayAnnounce(YAudioPlugin& plugin) noexcept
{
    if (plugin.GetParent() == nullptr)
        return IsInitialized(plugin);
    if (!IsInitialized(plugin.GetTopPlugin()))
        return false;
    for (const YAudioPlugin* above = plugin.GetParent(); above != nullptr; above = above->GetParent())
    {
        if ((above->options.initializationFlags & YPluginOptions::kStoreInProgress) != 0)
            return false;
    }
    return true;
}

} // namespace

// --- StoreLock --------------------------------------------------------------------------------------

// The sending hold below is engaged only once the locks are taken and is reset before its scope
// ends; at -O1 (the ThreadSanitizer build) GCC 12 loses the optional's engaged flag and reports
// the hold's destructor as reading an uninitialised reference. The pragma has to enclose the
// function, where the destructor is inlined.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool StoreLock(YAudioPlugin& plugin, YStoreContext& context, bool resetUndo, bool announce, YString* failure) noexcept
{
    const bool loading = context.IsLoading();
    YAudioPlugin& top = plugin.GetTopPlugin();
    // Storing and loading read the table (and build it between the passes, which a child relays
    // to its parent): the top plug-in's table lock, first in the lock order, is held throughout,
    // also by a store, so that a rebuild on another thread waits. The audio thread only tries it.
    const bool modularFamily = (plugin.stateBitsA & YParameterOwner::kModularHostFamily) != 0;
    YScopedLock tableHold(top.GetTableLock());
    bool completed = true;
    YString message;
    const auto fail = [&](const YString& text) noexcept {
        completed = false;
        try
        {
            message = text;
        }
        catch (...)
        {
        }
    };

    bool wasStoring = false;
    bool counted = false;
    RunEndStep("StoreLock", [&] {
        YPluginSharedRecord& shared = plugin.GetSharedRecord();
        shared.replacementLog.Clear();
        plugin.options.editorFlags[4] |= YAudioPlugin::kRateOversamplingDefaultDone;
        if (loading)
        {
            if ((plugin.options.featureFlags[0] & YAudioPlugin::kKeepsEditorOnLoad) == 0)
                plugin.OnEditorHidden();
            if (plugin.GetParent() == nullptr)
                shared.loadMessage.Clear();
        }
    });
    wasStoring = (plugin.options.initializationFlags & YPluginOptions::kStoreInProgress) != 0;
    plugin.options.initializationFlags |= YPluginOptions::kStoreInProgress;
    // What the loaders of this load find missing goes into the top plug-in's list.
    std::optional<YMissingResourceScope> missingScope;
    if (loading)
    {
        if (top.loadNestingDepth == 0)
            top.missingResources.Clear(false, true);
        ++top.loadNestingDepth;
        counted = true;
        missingScope.emplace(top.missingResources);
    }

    {
        // A load holds the locks the audio thread tries; a modular host's whole tree is loaded
        // under its top plug-in's locks (the table lock is held from the start).
        YAudioPlugin& lockOwner = modularFamily ? top : plugin;
        std::optional<YScopedLock> processingHold;
        std::optional<YScopedLock> parameterHold;
        std::optional<YScopedLock> childWorkHold;
        std::optional<YAudioPluginBase::YSendingHold> sending;
        bool wasSuspended = false;
        YParamLock* ownLock = plugin.GetParamLock();
        YParamLock* topLock = &top != &plugin ? top.GetParamLock() : nullptr;
        bool locked = false;
        try
        {
            if (loading)
            {
                processingHold.emplace(lockOwner.GetProcessingLock());
                parameterHold.emplace(lockOwner.GetParameterLock());
                if (YLockable* childWork = lockOwner.GetChildWorkLock())
                    childWorkHold.emplace(*childWork);
                wasSuspended = (plugin.stateBitsC & YAudioPluginBase::kRelaySuspended) != 0;
                plugin.stateBitsC |= YAudioPluginBase::kRelaySuspended;
            }
            locked = true;

            sending.emplace(plugin);
            if (ownLock != nullptr)
                ownLock->BeginLoad();
            if (topLock != nullptr)
                topLock->BeginLoad();
            plugin.stateBitsB |= YParameterOwner::kDeferredSetupPending;
            plugin.ClearStoreFailure();
            if (loading)
                plugin.loadSetupState = YAudioPlugin::kLoadStoring;
            plugin.StoreAll(context);
            if (plugin.HasStoreFailure())
                fail(plugin.GetStoreFailure());
            if (loading)
            {
                plugin.GetMIDIProcessor().Reset();
                // A load that did not complete keeps the history (its caller may take it back).
                if (resetUndo && completed)
                    plugin.ClearUndoHistory();
                if (announce && MayAnnounce(plugin))
                {
                    plugin.OnSettingsLoaded();
                    plugin.RefreshEditor();
                }
            }
        }
        catch (const YException& exception)
        {
            fail(exception.GetMessage());
        }
        catch (...)
        {
            detail::LogUnexpectedException("StoreLock");
            fail(YString::Literal("SYSTEM EXCEPTION! StoreLock"));
        }

        if (locked)
        {
            RunEndStep("StoreLock", [&] {
                if (ownLock != nullptr)
                    ownLock->EndLoad();
            });
            RunEndStep("StoreLock", [&] {
                if (topLock != nullptr)
                    topLock->EndLoad();
            });
            sending.reset();
            if (loading)
            {
                plugin.loadSetupState = YAudioPlugin::kNoLoad;
                if (!wasSuspended)
                {
                    plugin.stateBitsC &= uint8_t(~YAudioPluginBase::kRelaySuspended);
                    RunEndStep("StoreLock", [&] { plugin.UpdateParameterList(true); });
                }
            }
        }
        // The locks are released here, in the reverse order of taking them.
    }

    if (counted)
        --top.loadNestingDepth;
    missingScope.reset();
    RunEndStep("StoreLock", [&] { plugin.ReportMissingResources(); });
    if (!wasStoring)
        plugin.options.initializationFlags &= uint8_t(~YPluginOptions::kStoreInProgress);
    // What resolving names of stored state logged is forgotten without being shown.
    RunEndStep("StoreLock", [&] { plugin.LogParameterReplacement(false); });

    if (!completed && failure != nullptr)
    {
        try
        {
            *failure = message;
        }
        catch (...)
        {
        }
    }
    return completed;
}
#pragma GCC diagnostic pop

// --- The plug-in's element ----------------------------------------------------------------------------

void YAudioPlugin::StoreAll(YStoreContext& context)
{
    if ((options.featureFlags[3] & kCompactStoreForm) != 0)
        StoreCompact(context);
    else
        Store(context);
}

void YAudioPlugin::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    try
    {
        // 1, 2. Parameters, then the assignments that the sections below load again.
        StoreParameters(context);
        ResetAssignments(context);

        const bool processorModule = (options.pluginFlags & YPluginOptions::kProcessorModule) != 0;
        // 3. "Version": nothing depends on it, so any value or none loads the same way.
        if (!processorModule)
        {
            if (context.IsStoring())
            {
                context.node->SetAttribute(kVersionKey, YVariant(kSettingsVersion));
            }
            else
            {
                const YXMLAttribute* version = context.node->FindAttribute(kVersionKey);
                GetSharedRecord().settingsVersion = version != nullptr ? version->GetValue().GetInt() : 0;
            }
        }
        // 4. Presets and undo snapshots never change the global settings.
        if (!context.IsPresetDocument())
            StoreGlobal(context);

        // 5. The sections, each under its own handler (but the controllers, which guard
        // themselves).
        if (!processorModule)
        {
            if (!multiParameters.IsEmpty())
            {
                RunSection("YAudioPlugin::StoreMultiParameters settings",
                           [&] { StoreMultiParameterSection(context, false); });
            }
            if (!modulators.IsEmpty())
                RunSection("YAudioPlugin::StoreLFO settings", [&] { StoreModulatorSection(context, false); });
            StoreBetweenPasses(context);
            if (!multiParameters.IsEmpty())
            {
                RunSection("YAudioPlugin::StoreMultiParameters parameters",
                           [&] { StoreMultiParameterSection(context, true); });
            }
            if (!modulators.IsEmpty())
                RunSection("YAudioPlugin::StoreLFO parameters", [&] { StoreModulatorSection(context, true); });
            if (context.IsLoading() && !multiParameters.IsEmpty())
            {
                RunSection("YAudioPlugin::PropagateLoadedMultiParameters",
                           [&] { loadedValuesAwaitTargets = !PropagateLoadedMultiParameters(); });
            }

            // The controllers guard themselves.
            StoreControllers(context);
            if (arpeggiator != nullptr)
            {
                RunSection("YAudioPlugin::StoreArp", [&] {
                    YXMLNode* element = context.node->GetOrAddSubItem(YString::Literal("Arp"));
                    YStoreContext child = context.ChildContext(element);
                    arpeggiator->Store(child, true);
                    DeleteIfEmpty(element);
                });
            }

            if (YParamLock* lock = GetParamLock())
            {
                RunSection("YAudioPlugin::StoreParamLock", [&] {
                    if (context.IsLoading() && context.IsPresetDocument())
                    {
                        // A preset keeps the lock's own links; only their parameters are
                        // looked up again.
                        lock->ResolveEntries();
                        return;
                    }
                    YXMLNode* element = context.node->GetOrAddSubItem(YString::Literal("ParamLock"));
                    YStoreContext child = context.ChildContext(element);
                    lock->Store(child);
                    DeleteIfEmpty(element);
                });
            }
        }

        // 6, 7.
        StoreOptions(context);
        if (context.IsLoading())
        {
            stateBitsC |= kJumpOnNextBlock;
            Setup();
            if (loadSetupState == kLoadStoring)
                loadSetupState = kLoadSetUp;
        }
    }
    catch (const YException& exception)
    {
        // The remaining steps are skipped; StoreLock learns that the load did not complete.
        storeFailed = true;
        storeFailure = exception.GetMessage();
    }
}

void YAudioPlugin::StoreMultiParameterSection(YStoreContext& context, bool links)
{
    YXMLNode* section = context.node->GetOrAddSubItem(YString::Literal("MultiParameters"));
    const int32_t count = multiParameters.Count();
    const std::vector<YXMLNode*> loaded = context.IsLoading()
                                              ? FindNumberedChildren(*section, "MultiParameter", count)
                                              : std::vector<YXMLNode*>();
    for (int32_t index = 0; index < multiParameters.Count(); ++index)
    {
        YMultiParameter& multiParameter = *multiParameters[index];
        YXMLNode* child = nullptr;
        if (context.IsStoring())
        {
            if (!multiParameter.IsInUse())
                continue;
            child = section->GetOrAddSubItem(NumberedName("MultiParameter", index));
        }
        else
        {
            // A multiparameter added while the section loads is looked up on its own.
            child = index < int32_t(loaded.size())
                        ? loaded[size_t(index)]
                        : section->FindSubItem(NumberedName("MultiParameter", index));
            if (child == nullptr)
            {
                multiParameter.ResetSettings();
                continue;
            }
        }
        YStoreContext childContext = context.ModulatorChildContext(child);
        if (links)
            multiParameter.StoreParameters(childContext);
        else
            multiParameter.Store(childContext);
    }
    if (!links)
        return;
    DeleteIfEmpty(section);
    if (context.IsLoading())
    {
        // The dependents are registered again from the loaded links.
        for (YMultiParameter* multiParameter : multiParameters)
            multiParameter->ClearDependents();
        for (int32_t index = 0; index < multiParameters.Count(); ++index)
        {
            YMultiParameter& multiParameter = *multiParameters[index];
            YScopedLock linkHold(multiParameter.GetLinkLock());
            for (YParameterLink* link : multiParameter.GetLinks())
            {
                if (link->expressionEnabled)
                    link->UpdateDependencies(index);
            }
        }
    }
}

bool YAudioPlugin::PropagateLoadedMultiParameters()
{
    bool reached = true;
    for (int32_t round = 0; round < 2; ++round)
    {
        for (YMultiParameter* multiParameter : multiParameters)
        {
            if (multiParameter->mode == YMultiParameter::kTrigger || !multiParameter->IsInUse())
                continue;
            if (round == 0)
            {
                multiParameter->ResetTransition();
                YScopedLock linkHold(multiParameter->GetLinkLock());
                for (const YParameterLink* link : multiParameter->GetLinks())
                    reached = reached && (!link->assigned || link->GetTarget() != nullptr);
            }
            multiParameter->PropagateValue(false, true);
        }
    }
    return reached;
}

void YAudioPlugin::StoreModulatorSection(YStoreContext& context, bool parameterLists)
{
    YXMLNode* section = context.node->GetOrAddSubItem(YString::Literal("LFOs"));
    for (int32_t index = 0; index < modulators.Count(); ++index)
    {
        YLFOInterface& modulator = *modulators[index];
        const YString name = NumberedName("LFO", index);
        YXMLNode* child = nullptr;
        if (context.IsStoring())
        {
            if (!modulator.IsInUse())
                continue;
            child = section->GetOrAddSubItem(name);
        }
        else if (section->HasSubItem(name))
        {
            child = section->GetFoundSubItem();
        }
        else
        {
            modulator.DefineParameters();
            continue;
        }
        YStoreContext childContext = context.ModulatorChildContext(child);
        if (parameterLists)
            modulator.StoreParameterList(childContext);
        else
            modulator.Store(childContext);
    }
    YStoreContext sectionContext = context.ChildContext(section);
    StoreSparseFlag(sectionContext, "Enabled", modulatorsEnabled, true);
    DeleteIfEmpty(section);
}

void YAudioPlugin::StoreBetweenPasses(YStoreContext& context)
{
    if (context.IsLoading())
    {
        if (ReleaseParameters())
            ParametersAboutToChange.ExecuteImmediately({nullptr, this, 0});
        UpdateParameterList(false);
        ParameterSetChanged.ExecuteImmediately({nullptr, this, 0});
    }
    else
    {
        UpdateParameterList(false);
    }
}

void YAudioPlugin::StoreCompact(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    const YString blockName = YString::Literal("MP");
    if (context.IsLoading() && !context.node->HasSubItem(blockName))
    {
        Store(context);
        return;
    }
    try
    {
        MarkStoreForm(context);
        if (!context.IsPresetDocument())
            StoreGlobal(context);
        StoreOptions(context);

        YXMLNode* block = context.node->GetOrAddSubItem(blockName);
        const int32_t count = multiParameters.Count();
        std::vector<double> values(size_t(count), 0.0);
        const int64_t bytes = int64_t(count) * int64_t(sizeof(double));
        if (context.IsStoring())
        {
            for (int32_t index = 0; index < count; ++index)
                values[size_t(index)] = multiParameters[index]->GetCurrentValue();
            block->SetValueData(values.data(), bytes, false);
            return;
        }

        // A block shorter than one double per multiparameter leaves the remaining ones as they
        // are; a value that is no finite number leaves its multiparameter as it is too.
        const int64_t read = block->GetValueData(values.data(), bytes, false, 1);
        const int32_t loadedCount = int32_t(read / int64_t(sizeof(double)));
        const bool preset = context.IsPresetDocument();
        std::vector<YMultiParameter*> loaded;
        for (int32_t index = 0; index < loadedCount; ++index)
        {
            YMultiParameter& multiParameter = *multiParameters[index];
            const double value = values[size_t(index)];
            if (!std::isfinite(value) || !multiParameter.AcceptsLoadedValue(preset))
                continue;
            multiParameter.SetLoadedValue(value);
            multiParameter.ResetTransition();
            loaded.push_back(&multiParameter);
        }
        for (YMultiParameter* multiParameter : loaded)
        {
            multiParameter->GetValueParameter().NotifyValueChanged(true, true, true);
            multiParameter->PropagateValue(false, true);
        }
        // Links between multiparameters settle in a second round.
        for (YMultiParameter* multiParameter : loaded)
            multiParameter->PropagateValue(false, true);

        stateBitsC |= kJumpOnNextBlock;
        Setup();
    }
    catch (const YException& exception)
    {
        storeFailed = true;
        storeFailure = exception.GetMessage();
    }
}

bool YAudioPlugin::StoreInto(YStoreContext& context, YString* failure)
{
    YXMLNode* root = context.GetRoot();
    if (root == nullptr || context.IsNestedPresetDocument())
        return StoreLock(*this, context, true, true, failure);
    // Without the nested-preset mark a sub-plug-in is stored and loaded whole.
    const uint8_t presetMark = root->DocumentFlags & YStoreContext::kPresetMark;
    root->DocumentFlags &= uint8_t(~YStoreContext::kPresetMark);
    const bool completed = StoreLock(*this, context, true, true, failure);
    root->DocumentFlags |= presetMark;
    return completed;
}

void YAudioPlugin::ResetAssignments(YStoreContext& context)
{
    if (context.IsStoring())
        return;
    for (YMultiParameter* multiParameter : multiParameters)
        multiParameter->ClearLinks();
    for (YLFOInterface* modulator : modulators)
    {
        if (YParameterLinkOwner* links = modulator->GetLinkList())
            links->ClearLinks();
    }
    // A preset with "DoNotLoadFromPresets" on keeps the MIDI controllers.
    ResetControllers(context.IsPresetDocument() && doNotLoadControllersFromPresets);
}

// --- After a load --------------------------------------------------------------------------------------

void YAudioPlugin::OnSettingsLoaded()
{
    if (!IsInitialized(*this))
        return;
    // Right after a load that set the plug-in up, a second set-up would make the same again.
    if (loadSetupState == kLoadSetUp)
        loadSetupState = kLoadStoring;
    else
        Setup();
    SetupDone.ExecutePendingEvent();
    if (pluginInterface != nullptr)
    {
        pluginInterface->MarkLatencyChanged(2);
        pluginInterface->SendAllAutomation();
    }
    RecordValuesAsHeld();
}

void YAudioPlugin::RefreshEditor()
{
    if (editorWindow == nullptr && secondEditor == nullptr)
        return;
    if (!GetEditorSharedRecord().editorVisible.load(std::memory_order_acquire) || !editorResizePending)
        return;
    ApplyEditorSize(false);
    editorResizePending = false;
}

void YAudioPlugin::ApplyEditorSize(bool notSmaller)
{
    YPluginEditorWindow* window = editorWindow.get();
    if (window == nullptr || storedEditorWidth < 1 || storedEditorHeight < 1)
        return;
    double scale = window->GetScale();
    if (!std::isfinite(scale) || scale <= 0.0)
        scale = 1.0;
    const auto scaled = [scale](int32_t size) {
        // Ties go to the even neighbour; the result stays within the int32 range.
        const double rounded = std::nearbyint(double(size) * scale);
        return int32_t(std::clamp(rounded, 1.0, 2147483647.0));
    };
    int32_t width = scaled(storedEditorWidth);
    int32_t height = scaled(storedEditorHeight);
    if (notSmaller)
    {
        width = std::max(width, window->GetWidth());
        height = std::max(height, window->GetHeight());
    }
    const YScreenArea area = window->GetPrimaryWorkArea();
    const int64_t areaWidth = int64_t(area.right) - int64_t(area.left) + 1;
    const int64_t areaHeight = int64_t(area.bottom) - int64_t(area.top) + 1;
    if (areaWidth >= 1)
        width = int32_t(std::min<int64_t>(width, areaWidth));
    if (areaHeight >= 1)
        height = int32_t(std::min<int64_t>(height, areaHeight));
    window->RequestSize(width, height);
    editorResizePending = false;
}

void YAudioPlugin::ReportMissingResources()
{
    YAudioPlugin& top = GetTopPlugin();
    if (top.loadNestingDepth > 0 || top.missingResources.IsEmpty())
        return;
    YString text(YString::Literal(
        "Could not find following resources. Please make sure the plugin and resources are properly installed "
        "and paths to samples and other resources are set correctly. The engine will now search for the "
        "missing files, just in case you moved them manually.\n\n"));
    for (int32_t index = 0; index < top.missingResources.Count(); ++index)
    {
        if (index > 0)
            text.Append(YString::Literal("\n"));
        text.Append(top.missingResources[index]);
    }
    top.missingResources.Clear(false, true);
    (void)MayOpenEditor();
    // Which button closed the report does not matter.
    (void)GetPluginDialogs().ShowInformationViewer(GetDialogOwner(), YString::Literal("Errors"), text, true,
                                                   YString::Literal("Find"), YString::Literal("Cancel"));
}

} // namespace corvale
