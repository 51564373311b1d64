/*
 * Builds a modular plug-in from two embedded documents and saves and loads its state. The
 * constructor reads the descriptor, which DefineParameters and CreateFeatures turn into counts,
 * buses and storage flags. Initialize then loads the processor configuration, pruned of processors
 * that cannot be created, and resolves the descriptor's names against the loaded chain, so these
 * look-ups must follow the load. Store runs one routine, StoreKeys, in both directions, with the
 * context deciding whether a key is written or read. The definition object is the state shared by
 * nearly all of this: descriptor tree, A/B slots, preset names and oversampling choice.
 */
#include "product/YProductPlugin.h"

#include "product/YProductDocuments.h"
#include "product/YProductEditorWindow.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "module/YModule.h"
#include "plugin/modular/YModuleType.h"
#include "plugin/configuration/YFeatureSwitches.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace corvale
{

namespace
{

// Option bits of the plug-in's option record that the product switches.
constexpr uint8_t kSincKey = 0x80;                 // editor flags 3: "Sinc" among the stored options
constexpr uint8_t kSynchronizePhaseKey = 0x40;     // editor flags 3: "SynchronizePhase" stored
constexpr uint8_t kHostSeesMultiParameters = 0x08; // editor flags 4: hosts see the multiparameters

constexpr int32_t kTemplateMultiParameters = 100;
constexpr int32_t kTemplateDefaultMultiParameters = 128;
constexpr int32_t kTemplateModulators = 16;
constexpr int32_t kTemplateMIDIControllers = 128;
constexpr int32_t kBaseMultiParameters = 32;
constexpr int32_t kBaseModulators = 4;
constexpr int32_t kDefaultModulatorBlock = 32;

// A text under the key and suffix: written when not empty, empty when absent on load.
void StoreSuffixedText(YStoreContext& context, const char* key, const YString& suffix, YString& field)
{
    // The suffix is appended directly: "PresetNameA" with the suffix "Bass" becomes the attribute
    // "PresetNameABass".
    YString text(key);
    text.Append(suffix.GetRef());
    const YHashedName name(text);
    if (context.IsStoring())
    {
        if (!field.IsEmpty())
            context.node->SetAttribute(name, YVariant(field));
        return;
    }
    const YXMLAttribute* stored = context.node->FindAttribute(name);
    field = stored != nullptr ? stored->GetValue().GetString() : YString();
}

} // namespace

// --- Template ------------------------------------------------------------------------------------

YProductTemplatePlugin::YProductTemplatePlugin(const YPluginCreateInfo& record, int32_t routingLines)
    : YAudioPluginModular(record, YRegisterModuleTypes{})
{
    SetPluginType(YString::Literal("YXXX"), YString());
    laneCount = routingLines;
    options.multiParameterCount = kBaseMultiParameters;
    options.modulatorCount = kBaseModulators;
    fxOptions |= kMetersEnabled;
    SetInputBusCount(2);
}

// The delegated constructor runs first with the base counts, which the body then replaces: 32
// multiparameters become 100 and 4 modulators become 16. For the product, DefineParameters
// replaces them once more from the descriptor.
YProductTemplatePlugin::YProductTemplatePlugin(const YPluginCreateInfo& record)
    : YProductTemplatePlugin(record, kRoutingLines)
{
    options.multiParameterCount = kTemplateMultiParameters;
    options.topLevelMultiParameterCount = kTemplateDefaultMultiParameters;
    options.modulatorCount = kTemplateModulators;
    options.midiControllerCount = kTemplateMIDIControllers;
    multiParameterIndexLimit = INT32_MAX;
    options.editorFlags[3] |= kHostSeesMultiParameters;
    // The constants' comments count the flag bytes from 1 and the array from 0, so "editor flags
    // 3" is editorFlags[2].
    options.editorFlags[2] |= kSincKey;
    options.editorFlags[2] &= uint8_t(~kSynchronizePhaseKey);
    SetPluginType(YString::Literal("YXXX"), YString());
    identifierTexts[4] = YString::Literal("YXXX1");
}

void YProductTemplatePlugin::CreateFeatures()
{
    // Cleared first, so that a repeated call does not append to the old names. The second name is
    // added only with a second input bus, which the product's DefineParameters decides from the
    // descriptor's "sidechain".
    inputNames.Clear();
    inputNames.Add(YString::Literal("Input"));
    if (GetInputBusCount() > 1)
        inputNames.Add(sidechainInputName);
    YAudioPluginModular::CreateFeatures();
}

// --- Product ----------------------------------------------------------------------------------

YProductPlugin::YProductPlugin(const YPluginCreateInfo& record) : YProductTemplatePlugin(record)
{
    SetPluginType(YString::Literal("Corvale"), YString());
    definition = std::make_unique<YPluginDefinition>();
    definition->UpdateABButtons();
    // The tree must be filled before the feature switches are read from it; DefineParameters later
    // takes an attached child's counts from those switches. A YException from the reader leaves
    // the constructor, so no plug-in is created.
    LoadEmbeddedDocument(GetProductDescriptor(), definition->root);
    ReadFeatureSwitches(options.featureSwitches, definition->root);
}

YProductPlugin::~YProductPlugin()
{
    // The editor lives under the GUI module's root: it goes first. The processors and their preset
    // groups go with the bases, and this instance's hold on the module last (the last instance's
    // takes the GUI down).
    DestroyPluginWindow();
}

// Fills the document with the built-in configuration, then removes each processor whose type is
// unknown or has no factory, together with the multiparameter links to it. Returns how many
// processors were removed, 0 also when there is no "Plugins" element.
int32_t YProductPlugin::ReadProcessorConfiguration(YXMLNode& document) const
{
    LoadEmbeddedDocument(GetProcessorConfiguration(), document);
    YXMLNode* plugins = document.FindSubItem(YTextRef("Plugins"));
    if (plugins == nullptr)
        return 0;
    static const YHashedName kName("Name");
    static const YHashedName kFullName("FullName");
    static const YHashedName kParameterName("ParameterName");
    std::vector<YXMLNode*> absent;
    // The names the left-out processors' parameters begin with ("Saturator 1 - ").
    std::vector<YString> prefixes;
    YXMLSubItemIterator items(*plugins, YString::Literal("Plugin"));
    while (items.Next())
    {
        YXMLNode* stored = items.GetCurrent();
        const YXMLAttribute* name = stored->FindAttribute(kName);
        const YModuleType* type = name != nullptr ? FindModuleTypeWithAliases(name->GetValue().GetString()) : nullptr;
        if (type != nullptr && type->HasFactory())
            continue;
        // Only collected here and deleted after the loop, so that the iterator does not stand on a
        // deleted node.
        absent.push_back(stored);
        YString prefix = stored->GetAttributeString(kFullName, YString());
        prefix.Append(" - ");
        prefixes.push_back(prefix);
    }
    for (YXMLNode* stored : absent)
        stored->Delete();

    // Their links target nothing: without the processor a name would be matched to whatever
    // parameter looks most like it.
    YXMLNode* multiParameters = document.FindSubItem(YTextRef("MultiParameters"));
    // Without removed processors there are no prefixes to match, and the links stay as they are.
    if (multiParameters == nullptr || prefixes.empty())
        return int32_t(absent.size());
    YXMLSubItemIterator owners(*multiParameters, YString::Literal("MultiParameter"));
    while (owners.NextWithPrefix())
    {
        std::vector<YXMLNode*> orphans;
        YXMLSubItemIterator links(*owners.GetCurrent(), YString::Literal("Parameter"));
        while (links.Next())
        {
            const YString target = links.GetCurrent()->GetAttributeString(kParameterName, YString());
            for (const YString& prefix : prefixes)
            {
                // The length test keeps a target shorter than the prefix from matching, and case
                // is ignored. The closing " - " separates similar names: "Saturator 1 - " matches
                // "saturator 1 - Drive" but not "Saturator 10 - Drive".
                if (target.GetLength() >= prefix.GetLength() &&
                    target.CompareNoCase(0, prefix.GetRef(), 0, prefix.GetLength()) == 0)
                {
                    orphans.push_back(links.GetCurrent());
                    // One match is enough. Two removed processors with the same full name would
                    // otherwise queue the link twice, and the second Delete would reach a node
                    // already gone.
                    break;
                }
            }
        }
        for (YXMLNode* orphan : orphans)
            orphan->Delete();
    }
    return int32_t(absent.size());
}

void YProductPlugin::Initialize()
{
    YAudioPluginModular::Initialize();

    // The table-building bit is off while the configuration loads and the modules are looked up.
    // Should anything in between throw, the guard's destructor sets the bit again if it was set on
    // entry.
    const bool wasBuilding = (stateBitsC & kBuildsTable) != 0;
    stateBitsC &= uint8_t(~kBuildsTable);
    struct RestoreBuilding
    {
        YProductPlugin& plugin;
        bool wasBuilding;
        ~RestoreBuilding()
        {
            if (wasBuilding)
                plugin.stateBitsC |= kBuildsTable;
        }
    } restore{*this, wasBuilding};

    {
        YXMLNode configuration;
        ReadProcessorConfiguration(configuration);
        YStoreContext context(0, &configuration);
        // The base's Store is named explicitly: the override would look for the product's own
        // keys, such as the A/B slots, and would record a YException in storeFailed, whereas here
        // it leaves Initialize.
        YAudioPluginModular::Store(context);
    }
    // The configuration's multiparameters load every setting; the descriptor's word on which of
    // them stay out of stored documents holds over it.
    MarkIgnoredMultiParameters();
    // Comes after the load, so that a bypass state taken from the configuration does not last.
    SetBypass(false);

    if (const YVariant* reporting = definition->FindAttribute("latencyreporting"))
        enableLatencyReporting = reporting->GetInt() != 0;

    // Cleared so that a second Initialize does not list the objects twice. The processors are
    // looked up by name, which is why the chain has to be loaded by now.
    definition->presetObjects.clear();
    YXMLSubItemIterator modules(definition->root, YString::Literal("storemodule"));
    while (modules.Next())
    {
        YXMLNode* element = modules.GetCurrent();
        YPluginDefinition::YPresetObject object;
        const YXMLAttribute* id = element->FindAttribute(YHashedName("id"));
        object.name = id != nullptr ? id->GetValue().GetString() : element->GetValue().GetString();
        object.processor = FindModule(object.name).GetPlugin();
        const YXMLAttribute* presets = element->FindAttribute(YHashedName("presets"));
        // An object takes part in presets unless its "presets" attribute is present and 0.
        object.storedInPresets = presets == nullptr || presets->GetValue().GetInt() != 0;
        definition->presetObjects.push_back(object);
    }

    definition->ReadPresetIDs([this](const YString& id) { return FindModule(id).GetPlugin(); });

    // Disarms the guard: from here the bit is set by hand, because the parameter list has to be
    // updated right after it, and the guard must not touch it afterwards.
    restore.wasBuilding = false;
    if (wasBuilding)
    {
        stateBitsC |= kBuildsTable;
        UpdateParameterList(true);
    }

    // Looked up in the table as the loaded chain left it, which the update above completes.
    if (const YVariant* ceiling = definition->FindAttribute("CeilingParam"))
    {
        const int32_t index = FindParameter(ceiling->GetString());
        // A descriptor that names a ceiling must name an existing parameter; without the attribute
        // ceilingParameter is left alone and GetOutputClipLevel falls back to the base.
        if (index < 0)
            throw YException(YString::Literal("Ceiling parameter has not been found."));
        ceilingParameter = GetParameter(index);
    }
}

void YProductPlugin::DefineParameters()
{
    // For an attached child these counts hold only during the base's DefineParameters; the
    // descriptor's "multi" and "mod" replace them further down.
    if ((stateBitsA & kAttachedChild) != 0)
    {
        options.modulatorCount = options.featureSwitches.modularExMods;
        options.multiParameterCount = options.featureSwitches.modularExMPs;
    }
    YAudioPluginModular::DefineParameters();
    // Set after the base call, so that these values hold over whatever the base put there: one or
    // two channels, and no practical limit on multiparameter indexes.
    options.minChannelCount = 1;
    options.maxChannelCount = 2;
    multiParameterIndexLimit = INT32_MAX;
    options.editorFlags[3] |= kHostSeesMultiParameters;
    if (YModule* module = GetModule())
        module->SetPluginTypeName(GetTypeName());

    // A count missing from the descriptor becomes 0; the template's 100 multiparameters and 16
    // modulators do not survive as defaults.
    options.multiParameterCount = definition->GetIntAttribute("multi", 0);
    options.modulatorCount = definition->GetIntAttribute("mod", 0);
    options.midiControllerCount = definition->GetIntAttribute("midi", 0);
    resetOnPresetLoad = definition->GetIntAttribute("resetonpreset", 0) != 0;
    SetInputBusCount(definition->GetIntAttribute("sidechain", 0) != 0 ? 2 : 1);

    definition->ApplyDescriptorOptions();
    GetSharedRecord().maxLFOBlockSize = definition->GetIntAttribute("smartinterpolation", kDefaultModulatorBlock);
}

// Reads the descriptor's comma-separated list of multiparameters to keep out of stored documents.
// The numbers count from 1 and are filed from 0: "3,7" files the indexes 2 and 6. Without the
// element the list stays empty and no flag is changed.
void YProductPlugin::CreateFeatures()
{
    YProductTemplatePlugin::CreateFeatures();
    ignoredMultiParameters.clear();
    YXMLNode* ignored = definition->root.FindSubItem(YTextRef("ignoremultiparameters"));
    if (ignored == nullptr)
        return;
    for (YMultiParameter* multiParameter : multiParameters)
        multiParameter->storable = true;
    YStringArray pieces;
    ignored->GetValue().GetString().Split(u',', pieces);
    for (const YString& piece : pieces)
    {
        // A decimal integer with an optional leading "-", read up to the first other character.
        int64_t number = 0;
        int32_t at = 0;
        const bool negative = piece.GetLength() > 0 && piece.GetAt(0) == u'-';
        if (negative)
            at = 1;
        for (; at < piece.GetLength() && piece.GetAt(at) >= u'0' && piece.GetAt(at) <= u'9'; ++at)
        {
            number = number * 10 + (piece.GetAt(at) - u'0');
            // Stopping just above INT32_MAX keeps the 64-bit value from overflowing however many
            // digits follow; the range test below then rejects it.
            if (number > INT32_MAX)
                break;
        }
        if (negative)
            number = -number;
        // A piece that is empty or starts with a blank or letter reads as 0 and is refused here,
        // as are negative numbers and those above the multiparameter count.
        if (number < 1 || number > multiParameters.Count())
            throw YException(YString::Literal("Incorrect ignore multiparameters settings."));
        ignoredMultiParameters.push_back(int32_t(number) - 1);
        // Marked after every piece, so the numbers accepted before a bad one already have their
        // flags when the exception is raised. Marking again changes nothing.
        MarkIgnoredMultiParameters();
    }
}

void YProductPlugin::MarkIgnoredMultiParameters()
{
    for (const int32_t index : ignoredMultiParameters)
    {
        // CreateFeatures files only indexes that are in range; this test covers a multiparameter
        // list that has become shorter since.
        if (index < 0 || index >= multiParameters.Count())
            continue;
        multiParameters[index]->storable = false;
        multiParameters[index]->storableInPresets = false;
    }
}

void YProductPlugin::SelectHostParameters() { MarkPublicMultiParameters(); }

void YProductPlugin::MarkPublicMultiParameters()
{
    // The qualified call matters: an unqualified one would reach the override above, which calls
    // this method again without end.
    YAudioPluginModular::SelectHostParameters();
    const int32_t publicCount = GetPublicMultiCount(*definition);
    // The first publicCount multiparameters are shown and the others hidden: with 8, the indexes 0
    // to 7 are visible. A count above the list's length shows them all.
    for (int32_t i = 0; i < multiParameters.Count(); ++i)
        multiParameters[i]->SetHostVisible(i < publicCount);
}

// The level follows the ceiling parameter's current property value. Until Initialize has found
// that parameter, or when it is not a property parameter, the base's level applies.
double YProductPlugin::GetOutputClipLevel() const
{
    if (ceilingParameter == nullptr)
        return YAudioPluginModular::GetOutputClipLevel();
    if (const auto* parameter = dynamic_cast<const YPropertyParameter*>(ceilingParameter))
        return parameter->GetPropertyValue();
    return YAudioPluginModular::GetOutputClipLevel();
}

void YProductPlugin::StoreSettings(YStoreContext& context) { YAudioPluginModular::Store(context); }

void YProductPlugin::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    // Any other exception goes to the guard's log under the name hosts know this routine by.
    GuardedCall("CustomPlugin::Store", [&] {
        // A YException is caught here before the guard can see it. Neither the flag nor the
        // message is cleared by this method, so an earlier failure is still visible after a later
        // call that succeeds.
        try
        {
            StoreKeys(context);
        }
        catch (const YException& exception)
        {
            // The chunk save or load that asked reports it; the keys handled so far stay.
            storeFailed = true;
            storeFailure = exception.GetMessage();
        }
    });
}

// Gives 0 for slot "a", 1 for slot "b" and -1 without a definition.
int32_t YProductPlugin::GetUndoSelection() const
{
    return definition == nullptr ? -1 : (definition->activeSlot != 0 ? 1 : 0);
}

void YProductPlugin::ApplyUndoSelection(int32_t selection)
{
    if (definition == nullptr)
        return;
    // Switches the slot and its buttons only; unlike a load in StoreKeys, it does not call
    // ApplyABState.
    definition->activeSlot = selection != 0 ? 1 : 0;
    definition->UpdateABButtons();
}

// Each value passes through a local: a save writes the current state from it, a load overwrites it
// and then hands it to its owner. The order matters at the end, where the A/B slots depend on the
// active slot and the preset objects handled before them.
void YProductPlugin::StoreKeys(YStoreContext& context)
{
    {
        bool bypassOn = IsBypassed();
        StoreSparseFlag(context, "Bypass", bypassOn, false);
        if (context.IsLoading())
            SetBypass(bypassOn);

        int32_t choice = definition->oversamplingChoice.Get();
        StoreSparseInt(context, "Oversampling", choice, 0);
        if (context.IsLoading())
        {
            definition->oversamplingChoice.Write(choice);
            // The stored number is validated before the factor is derived from it, since a
            // document can hold any integer.
            definition->oversamplingChoice.Validate();
            // The choice n selects the factor 2 to the n; the set-up runs later. A load holds the
            // processing lock; a save holds none while blocks read the factor, and changes
            // nothing.
            definition->ApplyOversamplingChoice(*this, false);
        }

        int32_t active = definition->activeSlot;
        StoreSparseInt(context, "AB", active, 0);
        // There are two slots, so any number other than 0 selects the second.
        if (context.IsLoading())
            definition->activeSlot = active != 0 ? 1 : 0;
        definition->UpdateABButtons();

        if (definition->resizableEditor)
            StoreEditorSize(context);
        StorePresetFoldersAndNames(context);
        definition->StorePresetObjects(context);

        // A save first lets the definition capture its A/B state, so that the slots written next
        // are up to date. A load goes the other way: both slots are read before the state is
        // applied.
        if (context.IsStoring())
            definition->StoreABState(*this);
        StoreABSlot(context, 0);
        StoreABSlot(context, 1);
        if (context.IsLoading())
            definition->ApplyABState(*this);
        definition->abInitialized = true;
    }
}

void YProductPlugin::StoreEditorSize(YStoreContext& context)
{
    static const YHashedName kKey("EditorSize2");
    if (context.IsStoring())
    {
        context.node->SetAttribute(kKey, YVariant(YFormatter("{0.6},{1.6}")
                                                      .AddDouble(double(storedEditorWidth))
                                                      .AddDouble(double(storedEditorHeight))
                                                      .GetResult()));
        return;
    }
    const YXMLAttribute* stored = context.node->FindAttribute(kKey);
    // A document without the key leaves the present editor size unchanged.
    if (stored == nullptr)
        return;
    const YString text = stored->GetValue().GetString();
    double width = 0.0;
    double height = 0.0;
    ScanNumberPair(text, width, height);
    // Converting NaN or an out-of-range double to int32_t is undefined, so the value is tested and
    // clamped first: 812.6 gives 813, -5 gives 0, 1e12 gives 2147483647 and infinity gives 0.
    const auto toPixels = [](double value) {
        return std::isfinite(value) ? int32_t(std::clamp(std::nearbyint(value), 0.0, double(INT32_MAX))) : 0;
    };
    storedEditorWidth = toPixels(width);
    storedEditorHeight = toPixels(height);
}

// Handles two slots for every preset ID. ID 0 uses the bare keys, the others append their name
// without blanks: "Drum Kit" gives "PresetNameADrumKit". Names are always handled, folders only
// when the descriptor's option is on. The ID list comes from ReadPresetIDs in Initialize.
void YProductPlugin::StorePresetFoldersAndNames(YStoreContext& context)
{
    const bool folders = GetPresetFoldersOption(*definition) != 0;
    static const char* const kFolderKeys[2] = {"PresetFolderA", "PresetFolderB"};
    static const char* const kNameKeys[2] = {"PresetNameA", "PresetNameB"};
    for (int32_t id = 0; id < definition->GetPresetIDCount(); ++id)
    {
        // The binary chunk's reader drops blanks from attribute names, so the keys hold none.
        YString suffix = id == 0 ? YString() : definition->presetIDs[size_t(id)];
        suffix.RemoveWhitespace();
        if (folders)
        {
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                StoreSuffixedText(context, kFolderKeys[slot], suffix, definition->presetFolders[slot][size_t(id)]);
            }
        }
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            StoreSuffixedText(context, kNameKeys[slot], suffix, definition->presetNames[slot][size_t(id)]);
        }
        // A record from a host state that could lead outside the ID's folder is refused.
        if (context.IsLoading())
        {
            for (int32_t slot = 0; slot < 2; ++slot)
                SanitizePresetRecord(definition->presetFolders[slot][size_t(id)], definition->presetNames[slot][size_t(id)]);
        }
    }
}

// A slot is stored as the raw bytes of its doubles, so 8 values take 64 bytes. A load fills
// whatever the document does not supply from the multiparameters' current values.
void YProductPlugin::StoreABSlot(YStoreContext& context, int32_t slot)
{
    YXMLNode* element = context.node->GetOrAddSubItem(YTextRef(slot == 0 ? "a" : "b"));
    std::vector<double>& values = definition->abSlots[slot];
    if (context.IsStoring())
    {
        element->SetValueData(values.data(), int64_t(values.size() * sizeof(double)), false);
        return;
    }
    // Limited to the existing multiparameters, because the loop below indexes them; the max with 0
    // keeps a negative count from turning into a huge size.
    const int32_t publicCount = std::min(GetPublicMultiCount(*definition), multiParameters.Count());
    std::vector<double> current(size_t(std::max(publicCount, 0)));
    for (int32_t i = 0; i < publicCount; ++i)
        current[size_t(i)] = multiParameters[i]->GetCurrentValue();
    if (values.size() < current.size())
        values.resize(current.size(), 0.0);

    // The buffer is as large as the slot, which is first grown to the public count if needed. An
    // empty slot skips the read, since an empty vector may have no data pointer.
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    const int64_t held = bytes.empty() ? 0 : element->GetValueData(bytes.data(), int64_t(bytes.size()), false, 1);
    int32_t loaded = definition->ReadSlotValues(slot, bytes.data(), held, current);
    if (loaded < 0)
        loaded = 0;
    // With 8 public values and 5 loaded, the entries 5 to 7 take the current values, so applying
    // the slot later does not change those multiparameters.
    for (size_t i = size_t(loaded); i < current.size(); ++i)
        values[i] = current[i];
}

// Takes this instance's hold on the GUI module and returns 1, or notes the cause, shows the
// message and returns 0. Since TakeGUI counts an instance once, reopening the editor adds no
// further holder.
int32_t YProductPlugin::PrepareEditor()
{
    try
    {
        TakeGUI(*definition);
        return 1;
    }
    catch (const YException& error)
    {
        // The box says what to do; the error itself goes with it to whoever asks why.
        NoteFailureCause(error.GetMessage());
        ShowWarningMessageBox(YString::Literal(
            "Could not load the required resources. The software hasn't been installed correctly. Please reinstall "
            "the software and contact our support if that doesn't help."));
        return 0;
    }
}

YPluginEditorWindow* YProductPlugin::CreateEditorWindow(const YString& name)
{
    // The GUI has to be started first, as CreateProductEditorWindow returns null without a module.
    // A YException from building the editor itself is not caught here and reaches the caller.
    if (PrepareEditor() == 0)
        return nullptr;
    return CreateProductEditorWindow(*this, name);
}

// The caller owns the returned plug-in; an exception from the constructor passes through.
YAudioPlugin* CreateCorvalePlugin(const YPluginCreateInfo& record) { return new YProductPlugin(record); }

} // namespace corvale
