#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YIntegerProperty.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YStoreContext;

// Sixteen owned polymorphic objects that users of a definition hand to it; emptied from the last
// slot to the first when the block goes.
class YObjectSlots
{
public:
    // What a slot holds: any object with a virtual destructor.
    class YSlotObject
    {
    public:
        virtual ~YSlotObject() = default;
    };

    static constexpr int32_t kSlotCount = 16;

    YObjectSlots() = default;
    YObjectSlots(const YObjectSlots&) = delete;
    YObjectSlots& operator=(const YObjectSlots&) = delete;
    ~YObjectSlots();

    // Takes the object over, deleting the one the slot held; an index outside 0..15 deletes the
    // object given.
    void Set(int32_t index, YSlotObject* object) noexcept;
    YSlotObject* Get(int32_t index) const noexcept;

private:
    std::array<YSlotObject*, kSlotCount> objects{};
};

// The plug-in's definition document: the product descriptor's <plugin> element with its
// attributes and children, and the product's run-time bookkeeping around it (the A/B comparison
// slots, the oversampling choice, the preset objects, the preset IDs with their folders and
// names). Created by a product's constructor, owned by its plug-in; the plug-in's GUI and
// loading threads use it, under its lock where the preset code says so.
class YPluginDefinition
{
public:
    // A processor whose state travels in presets of its own (one per <storemodule>).
    struct YPresetObject
    {
        YString name;
        // The processor's plug-in; not owned.
        YAudioPlugin* processor = nullptr;
        bool storedInPresets = true;
    };

    // An empty document, slot A active, the button states (0..1) and the oversampling choice
    // (0..3) at 0, and one default preset ID with an empty name.
    YPluginDefinition();
    YPluginDefinition(const YPluginDefinition&) = delete;
    YPluginDefinition& operator=(const YPluginDefinition&) = delete;
    ~YPluginDefinition();

    // Adds a preset ID with no multiparameters and no processors; "INIT" becomes the current
    // preset name of both slots and the folders are empty. Answers its index.
    int32_t AddPresetID(const YString& name);
    int32_t GetPresetIDCount() const noexcept { return int32_t(presetIDs.size()); }

    // The descriptor's attribute as text, or null when absent (names compare without regard to
    // case).
    const YVariant* FindAttribute(const char* name) const;
    bool HasAttribute(const char* name) const { return FindAttribute(name) != nullptr; }
    // The attribute converted to an integer, or the default when absent.
    int32_t GetIntAttribute(const char* name, int32_t absent) const;

    // --- What the product's store and the preset code do with it ---------------------------------
    // Reads the descriptor's <presetid> elements into preset IDs after the default one: "name"
    // (required), "Modules" (processor ids separated by commas, each resolved through findModule,
    // which raises for an unknown one) and the value text (1-based multiparameter numbers separated
    // by commas; empty pieces are skipped, others read as an optional "-" and digits).
    void ReadPresetIDs(const std::function<YAudioPlugin*(const YString& id)>& findModule);
    // Sizes both A/B slots to the public multiparameter count and zeroes them; sets the
    // oversampling choice's range to 0..k, k the number of halvings of "maxoversampling" (8 when
    // absent) down to 2 or 3 (0 below 2); sets the resizable-editor option from "resizable" (on
    // when absent).
    void ApplyDescriptorOptions();
    // Lights the A or the B button after the active slot.
    void UpdateABButtons() noexcept;
    // Copies the public multiparameters' values into the active slot; the first time also into the
    // other one, and marks the slots initialised.
    void StoreABState(const YAudioPlugin& plugin);
    // Sets the public multiparameters from the active slot (each held in 0..1; a slot shorter
    // than the count leaves the rest as they are) and propagates them to their targets.
    void ApplyABState(YAudioPlugin& plugin) const;
    // Stores or loads each object of the list under a child named after the object (taken or
    // appended in both directions); an object outside presets is skipped for a preset document.
    static void StorePresetObjects(YStoreContext& context, std::vector<YPresetObject>& objects);
    void StorePresetObjects(YStoreContext& context) { StorePresetObjects(context, presetObjects); }

    // --- Preset IDs and ".preset" files (YPluginDefinitionPresets.cpp) ---------------------------
    // The index of the ID (whole text, ignoring case and accents); raises "Unknown preset ID.".
    int32_t FindPresetID(const YString& id) const;
    // The active slot's current preset name and folder of the ID, to read or assign; raise
    // "Unknown preset ID." and, for records shorter than the table, "Internal preset system
    // failure.".
    YString& GetCurrentPresetName(const YString& id);
    YString& GetCurrentPresetFolder(const YString& id);
    // The ID's preset folder: documents / company / product, "@" + ID for a named ID; created when
    // missing (a first call copies what the shared documents folder holds there; its failures are
    // shown and ignored). Raises when the folder cannot be created.
    YString GetPresetFolder(const YAudioPlugin& plugin, const YString& id, bool shared) const;
    // The preset file of a folder and name below the ID's folder. A folder or name that could
    // leave it (see IsSafePresetFolder) raises what is wrong with it: the folder's fault first
    // ("A preset folder may not hold a ".." part."), then the name's (GetPresetNameRefusal).
    YString GetPresetFilePath(const YAudioPlugin& plugin, const YString& folder, const YString& name,
                              const YString& id) const;
    // Writes the ID's part of the plug-in's settings into the node: its multiparameters, then its
    // modules (the empty ID: every public multiparameter, the definition's objects and a
    // "Presets" child with the named IDs' current folders and names).
    void StorePresetNode(YAudioPlugin& plugin, YXMLNode& node, const YString& id);
    // Applies the ID's part of the settings from the node after an undo snapshot, under the
    // processing lock with "resetonpreset" (set up again afterwards), then sends every value to
    // the host and tells it that the preset changed.
    void LoadPresetNode(YAudioPlugin& plugin, YXMLNode& node, const YString& id);
    // Writes a ".preset" file (XML text, or YBX when a stored object's name is no XML name;
    // replaced through a temporary file) and makes it the ID's current preset. The name is saved
    // trimmed (TrimGivenName); one that GetPresetNameRefusal refuses for the file's folder raises
    // its refusal and writes nothing.
    void SavePresetFile(YAudioPlugin& plugin, const YString& folder, const YString& name, const YString& id);
    // Loads the ID's current preset file; for the empty ID the named IDs' records follow the
    // file's "Presets" child (a missing or refused record gives the empty folder and "INIT").
    void LoadPresetFile(YAudioPlugin& plugin, const YString& id);
    // Makes the previous (-1) or next (+1) ".preset" file below the ID's folder current and loads
    // it (files directly in the folder first, then those of subfolders, in natural order; the
    // empty ID leaves out the named IDs' "@" folders). An unknown current preset gives the first
    // file; a folder without files changes nothing.
    void LoadNeighbourPreset(YAudioPlugin& plugin, int32_t step, const YString& id);
    // The editor's preset arrows: LoadNeighbourPreset for the ID at that index.
    void StepPreset(YAudioPlugin& plugin, int32_t step, int32_t idIndex);
    // New random values (or, with variation, small moves) for the ID's multiparameters (the empty
    // ID: every public one), after an undo snapshot.
    void RandomizeMultiParameters(YAudioPlugin& plugin, const YString& id, bool variation);

    // --- A/B slots ------------------------------------------------------------------------------
    // Stores the active slot, toggles it, lights the buttons and applies the new slot.
    void SwitchAB(YAudioPlugin& plugin);
    // Stores the active slot and copies its values and preset records onto the other one.
    void CopyAB(YAudioPlugin& plugin);
    // Sets the plug-in's oversampling factor to 2 to the power of the oversampling choice; with
    // apply, also runs the set-up again and reports the latency.
    void ApplyOversamplingChoice(YAudioPlugin& plugin, bool apply);
    // Takes a slot's values from stored bytes: only whole doubles count, at most as many as the
    // slot holds; a finite one is held in 0..1, one that is not finite takes its fallback entry.
    // Refuses null bytes and a size below 1 (answers -1, the slot unchanged); else answers how
    // many entries were taken from the front.
    int32_t ReadSlotValues(int32_t slot, const void* bytes, int64_t byteCount, const std::vector<double>& fallback);

    // The editor's size may change and is stored as "EditorSize2".
    bool resizableEditor = true;

    // The descriptor's <plugin> element.
    YXMLNode root;

    // 0 = A, 1 = B.
    uint8_t activeSlot = 0;
    // Set once the inactive slot has been seeded from the active one.
    bool abInitialized = false;
    // One value per public multiparameter, A then B.
    std::vector<double> abSlots[2];
    // Which A/B button is lit.
    YBoolProperty aButton;
    YBoolProperty bButton;
    // n selects the oversampling factor 2 to the n.
    YIntegerProperty oversamplingChoice;

    // Rebuilt on every initialisation from the descriptor's <storemodule> elements.
    std::vector<YPresetObject> presetObjects;

    // The preset scopes; the first is the default one with an empty name. The lists below have
    // one entry per preset ID.
    std::vector<YString> presetIDs;
    std::vector<std::vector<int32_t>> presetMultiParameters;
    std::vector<std::vector<YPresetObject>> presetModules;
    std::vector<YString> presetFolders[2];
    std::vector<YString> presetNames[2];

    YCriticalSection lock;
    // The editor's display feeds: analyzers in objectSlots[0], tuner displays in objectSlots[1],
    // slot k fed from display feed k while feedsOn is set (both under the lock).
    YObjectSlots objectSlots[2];
    std::atomic<bool> feedsOn{false};
    // The skin layout in use (the editor takes it modulo the descriptor's layout count).
    int32_t currentLayoutIndex = 0;
    // Set while an editor builds its skin from this definition: a second build does nothing.
    std::atomic<int32_t> skinBuildInProgress{0};
};

// The product's version text: the VST3 factory reports it and the editor's version check sends it.
inline constexpr const char* kProductVersionText = "3.1";

// "publicmulti" as an integer, 0 when absent: the multiparameters hosts see and the A/B slots hold.
int32_t GetPublicMultiCount(const YPluginDefinition& definition);
// "presetfolders" as an integer, 1 when absent: presets are kept in folders.
int32_t GetPresetFoldersOption(const YPluginDefinition& definition);

// The order of preset files below an ID folder: paths without "/" before those with one, else
// natural order (digit runs as numbers, letters ignoring case and accents).
int32_t ComparePresetPaths(const YString& first, const YString& second);
// Whether a preset folder from outside (host state, a ".preset" file's records, a dialog) stays
// below its ID folder: relative ("/"- or "\"-separated, no leading separator, no drive prefix),
// no ".." part and no control characters. The empty folder is the ID folder itself.
bool IsSafePresetFolder(const YString& folder);
// The same for a preset name, which also holds no separator, is not "." or ".." and is not empty.
bool IsSafePresetName(const YString& name);
// What a name dialog names: a preset (its file's name adds ".preset"), a folder of presets, a
// folder of the file dialogs, or a path of folders the file dialogs make at once ("/" or "\"
// between the levels).
enum class YNamedEntry : uint8_t
{
    kPreset,
    kPresetFolder,
    kFolder,
    kFolderPath,
};
// The name the user gave without what draws nothing at either end (blanks of any kind,
// zero-width characters, control characters): what is checked and what is saved, so that "Pad"
// and " Pad" are one name.
YString TrimGivenName(const YString& name);
// What is wrong with a name that the user gives (trimmed first, TrimGivenName), or the empty text
// when it may be used. The subject is "A preset name", "A preset folder name" or "A folder
// name": "... may not be empty." for a name with no visible character, "... may not hold "/"."
// with the first control character (as "control characters"), drive mark or separator it holds,
// "... may not be ".."." (or "."), and "... may take at most N bytes here (this one takes M)."
// for a name whose file the folder's file system cannot hold (its name limit in bytes of UTF-8,
// YFile::GetNameLimit, ".preset" included). The folder is the one the entry is made in (empty:
// the usual limit, 255 bytes). A folder path is checked level by level and may not start with a
// separator. Every preset name it takes is safe (IsSafePresetName).
YString GetNameRefusal(YNamedEntry entry, const YString& name, const YString& folder);
// GetNameRefusal for a preset and for a folder of presets.
YString GetPresetNameRefusal(const YString& name, const YString& folder = YString());
YString GetPresetFolderNameRefusal(const YString& name, const YString& folder = YString());
// Makes a preset record from outside safe: a refused folder or name gives the empty folder and
// "INIT"; an empty name becomes "INIT" (the folder kept).
void SanitizePresetRecord(YString& folder, YString& name);

} // namespace corvale
