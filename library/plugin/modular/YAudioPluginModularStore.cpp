// The modular host's stored form: the lane output switches, the placed processors with their
// cells, and the conversion of settings that are not a modular host's into one processor.

#include "plugin/modular/YAudioPluginModular.h"

#include "plugin/modular/YAudioPluginModularProcessor.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/YScopeExit.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

// Storing and loading both build the element name here, so lane 0 is "Output0" in either
// direction. A change to the pattern would leave stored switches unfound, and those lanes would
// load as on.
YString LaneOutputName(int32_t lane)
{
    YString name = YString::Literal("Output");
    name.Append(YString::FromInteger(lane).GetRef());
    return name;
}

// Removes every occurrence of the word, ignoring the letter case of A to Z.
void RemoveWordNoCase(YString& text, const char* word)
{
    const YString needle(word);
    // The search resumes at the position just cut, because the text behind the word has moved up
    // to it. In "MultiBandMultiBandX" both hits are therefore found at 0, leaving "X".
    for (int32_t at = text.FindNoCase(needle); at >= 0; at = text.FindNoCase(needle, at))
        text.Replace(at, needle.GetLength(), YString());
}

} // namespace

// Only a lane that is off writes the attribute, so a missing one has to read as on. The loading
// branch relies on that default.
void YAudioPluginModular::StoreLaneOutput(uint8_t& on, YStoreContext& context)
{
    static const YHashedName kEnabled("Enabled");
    if (context.IsStoring())
    {
        if (on == 0)
            context.node->SetAttribute(kEnabled, YVariant(int8_t(0)));
        return;
    }
    // The node is null when LoadGrid finds no element for the lane; that too switches the lane on.
    const YXMLAttribute* attribute = context.node != nullptr ? context.node->FindAttribute(kEnabled) : nullptr;
    on = attribute == nullptr || attribute->GetValue().GetBool() ? 1 : 0;
}

// Without a node neither direction runs, and the base class's Store is skipped as well, since
// StoreGrid and LoadGrid each call it as their last step.
void YAudioPluginModular::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
        StoreGrid(context);
    else
        LoadGrid(context);
}

void YAudioPluginModular::StoreGrid(YStoreContext& context)
{
    static const YHashedName kX("X");
    static const YHashedName kY("Y");
    // Entries that already exist keep their value and added ones start as on, so the loop below
    // can index every lane.
    laneOutputs.resize(size_t(laneCount), 1);
    for (int32_t lane = 0; lane < laneCount; ++lane)
    {
        YXMLNode* output = context.node->GetOrAddSubItem(LaneOutputName(lane));
        YStoreContext child = context.ChildContext(output);
        StoreLaneOutput(laneOutputs[size_t(lane)], child);
    }
    YXMLNode* plugins = context.node->GetOrAddSubItem(YString::Literal("Plugins"));
    // The element may be left from an earlier store into the same node. Emptying it keeps
    // processors that have since gone from being stored again.
    plugins->ClearAttributes();
    plugins->FreeSubItems();
    for (int32_t row = 0; row < rowCount; ++row)
    {
        for (int32_t lane = 0; lane < laneCount; ++lane)
        {
            Processor* processor = GetCell(lane, row);
            if (processor == nullptr)
                continue;
            YXMLNode* element = plugins->AddSubItem(YString::Literal("Plugin"));
            // X is the lane and Y the row: a processor in lane 2, row 3 gets X=2, Y=3. LoadGrid
            // also asks this element for a Name, which has to come from the processor's own Store
            // below.
            element->SetAttribute(kX, YVariant(lane));
            element->SetAttribute(kY, YVariant(row));
            YStoreContext child = context.ChildContext(element);
            processor->Store(child);
        }
    }
    YAudioPlugin::Store(context);
}

// Replaces the whole grid under the locks: the old processors go first, then the new ones come
// from the "Plugins" element or from ConvertForeignSettings. Duplicate ids are settled before the
// routing is rebuilt, and the base class loads last, from the original context node even when the
// grid was read from "band0".
void YAudioPluginModular::LoadGrid(YStoreContext& context)
{
    static const YHashedName kX("X");
    static const YHashedName kY("Y");
    static const YHashedName kName("Name");
    const YString pluginsName = YString::Literal("Plugins");

    // A load replaces every processor: it holds the top plug-in's locks in the order the modular
    // family keeps (table, processing, parameters), as a load through StoreLock already does.
    YAudioPlugin& top = GetTopPlugin();
    YScopedLock tableHold(top.GetTableLock());
    YScopedLock processingHold(top.GetProcessingLock());
    YScopedLock parameterHold(top.GetParameterLock());
    YScopedLock asideHold(asideLock);
    TakeBackAside();

    ResetAssignments(context);
    YXMLNode* element = context.node;
    if (element->FindSubItem(pluginsName) == nullptr)
    {
        // The grid may also sit one level down, in "band0". It is used only if it holds "Plugins";
        // otherwise the outer element stays and is treated as foreign.
        YXMLNode* band = element->FindSubItem(YString::Literal("band0"));
        if (band != nullptr && band->FindSubItem(pluginsName) != nullptr)
            element = band;
    }

    // The error object ends with the catch block, so its texts are copied here and appended as a
    // message only after the routing has been rebuilt.
    bool failed = false;
    YString failureMessage;
    YString failureContext;
    try
    {
        ParametersAboutToChange.ExecuteImmediately({nullptr, this, 0});
        ClearProcessors();
        laneOutputs.resize(size_t(laneCount), 1);

        YXMLNode* plugins = element->FindSubItem(pluginsName);
        // Settings are foreign when they have no "Plugins" element, or when they carry the one
        // root name tested here and this host is of another type. Letter case is ignored in both
        // names.
        const bool foreign = plugins == nullptr ||
                             (element->GetName().CompareNoCase(0, YString::Literal("YSkinrailsettings"), 0, kWholeText) == 0 &&
                              GetTypeName().CompareNoCase(0, YString::Literal("YSkinrail"), 0, kWholeText) != 0);
        if (!foreign)
        {
            for (int32_t lane = 0; lane < laneCount; ++lane)
            {
                YStoreContext child = context.ChildContext(element->FindSubItem(LaneOutputName(lane)));
                StoreLaneOutput(laneOutputs[size_t(lane)], child);
            }
            YXMLSubItemIterator items(*plugins, YString::Literal("Plugin"));
            while (items.Next())
            {
                YXMLNode* stored = items.GetCurrent();
                const int32_t lane = stored->GetRequiredAttribute(kX).GetInt();
                const int32_t row = stored->GetRequiredAttribute(kY).GetInt();
                YString name;
                stored->GetRequiredAttribute(kName).CopyStringTo(name);
                // An unknown module or a cell outside the grid costs only that one processor: a
                // warning is shown and the loop goes on with the next.
                YModuleType* type = FindModuleTypeWithAliases(name);
                if (type == nullptr || !type->HasFactory())
                {
                    ShowWarningMessageBox(YString::Literal("Module not found: ") + name.GetRef());
                    continue;
                }
                // Checked before CreateProcessorAt gets the cell. With a laneCount of 8, lanes 0
                // to 7 pass and 8 is refused.
                if (lane < 0 || lane >= laneCount || row < 0 || row >= rowCount)
                {
                    ShowWarningMessageBox(YString::Literal("Module outside the grid: ") + name.GetRef());
                    continue;
                }
                // The processor is loaded at once: its table is built by that load.
                stateBitsC |= kChildTablesWaitForLoad;
                Processor* processor = nullptr;
                {
                    // The flag covers the creation alone. The guard lowers it at the end of this
                    // block, even if creation throws, so it is down again before the processor
                    // loads its settings.
                    const YScopeExit lower([this]() noexcept { stateBitsC &= uint8_t(~kChildTablesWaitForLoad); });
                    processor = CreateProcessorAt(lane, row, *type, false);
                }
                if (processor != nullptr)
                {
                    YStoreContext child = context.ChildContext(stored);
                    processor->Store(child);
                }
            }
        }
        else
        {
            ConvertForeignSettings(*element, context);
        }
    }
    catch (const YException& error)
    {
        failed = true;
        failureMessage = error.GetMessage();
        failureContext = error.GetContext();
        ShowWarningMessageBox(failureMessage);
        // A failure partway leaves an empty grid instead of a partly loaded one. The steps below
        // still run, so the change announced before the load is also concluded.
        ClearProcessors();
    }

    // Stored processors that share an instance id: the later ones get fresh ids.
    for (int32_t i = 0; i < slots.Count(); ++i)
    {
        // The first holder keeps its id because only later slots are compared with it. If slots 0,
        // 1 and 2 share an id, the pass for slot 0 renames 1 and 2. A slot that is not a Processor
        // keeps its id.
        for (int32_t k = i + 1; k < slots.Count(); ++k)
        {
            if (CompareNoCase(slots[k]->GetInstanceId(), slots[i]->GetInstanceId()) != 0)
                continue;
            if (auto* later = dynamic_cast<Processor*>(slots[k]))
                later->SetInstanceId(MakeUniqueId(later->GetModuleType().caption));
        }
    }
    ParameterSetChanged.ExecuteImmediately({nullptr, this, 0});
    UpdateRouting(true);
    if (failed)
        AppendMessage(failureMessage, failureContext);
    YAudioPlugin::Store(context);
}

// LoadGrid calls this after clearing the grid, so an unrecognised root name leaves the grid empty
// with all lane outputs on.
void YAudioPluginModular::ConvertForeignSettings(YXMLNode& element, YStoreContext& context)
{
    ShowWarningMessageBox(YString::Literal("Modular with incorrect settings."));
    std::fill(laneOutputs.begin(), laneOutputs.end(), uint8_t(1));

    // The type is derived from the name of the outermost element, while the settings themselves
    // are still read from the element passed in.
    const YXMLNode* root = &element;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    YModuleType* type = FindForeignModuleType(root->GetName());
    if (type == nullptr || !type->HasFactory())
        return;
    Processor* processor = CreateProcessorAt(0, 1, *type, false);
    if (processor == nullptr)
        return;
    YStoreContext pluginContext = context.ChildContext(&element);
    // The plug-in is loaded directly, not through Processor::Store, because the element holds one
    // plug-in's own settings and not a grid entry.
    processor->GetPlugin()->Store(pluginContext);
    // A second input is taken from the last lane, so with 8 lanes input 1 reads lane 7.
    if (type->inputCount == 2)
        processor->routing.inputIndexes[1] = laneCount - 1;
}

// Answers in advance whether LoadGrid would find a grid or a convertible type, without changing
// anything. The places searched and the type lookup must stay in step with LoadGrid and
// ConvertForeignSettings.
bool YAudioPluginModular::AcceptsForeignSettings(const YXMLNode& root) const
{
    const YString pluginsName = YString::Literal("Plugins");
    if (root.FindSubItem(pluginsName) != nullptr)
        return true;
    const YXMLNode* band = root.FindSubItem(YString::Literal("band0"));
    if (band != nullptr && band->FindSubItem(pluginsName) != nullptr)
        return true;
    const YModuleType* type = FindForeignModuleType(root.GetName());
    return type != nullptr && type->HasFactory();
}

// Reduces a root name to a module name, working on its own copy. "YFooMultiBandSettings" becomes
// "FooMultiBandSettings", then "FooSettings", then "Foo", which is looked up among the equivalents
// and finally the module types. An empty name goes straight to the last lookup.
YModuleType* YAudioPluginModular::FindForeignModuleType(YString name) const
{
    if (!name.IsEmpty())
    {
        if (name.GetAt(0) == u'Y')
            name.Delete(0, 1);
        const YString ownType = GetTypeName();
        const YString ownWithoutFirst = ownType.IsEmpty() ? YString() : ownType.Mid(1, kWholeText);
        // A name equal to the host's own type without its first character is left untrimmed and
        // skips the equivalents.
        if (CompareNoCase(name, ownWithoutFirst) != 0)
        {
            RemoveWordNoCase(name, "MultiBand");
            RemoveWordNoCase(name, "settings");
            const int32_t length = name.GetLength();
            // This runs after "settings" is removed, since only then is the suffix at the end:
            // "FooMBsettings" gives "FooMB", then "Foo". Capitals are required, and a bare "MB" is
            // kept because the length must be at least 3.
            if (length >= 3 && name.GetAt(length - 2) == u'M' && name.GetAt(length - 1) == u'B')
                name.Delete(length - 2, 2);
            if (const YString* equivalent = GetEquivalenceMap().Find(name))
                name = *equivalent;
        }
    }
    return FindModuleTypeWithAliases(name);
}

} // namespace corvale
