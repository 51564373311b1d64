#pragma once

#include "core/YCriticalSection.h"
#include "core/YString.h"
#include "core/YStringArray.h"
#include "io/YXMLNode.h"
#include "plugin/parameters/YIntegerProperty.h"

#include <array>
#include <cstdint>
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
    // Reads the descriptor's <presetid> elements into preset IDs after the default one: "name",
    // "Modules" (processor names separated by commas) and the value text (1-based multiparameter
    // numbers separated by commas; pieces that are not numbers are skipped).
    void ReadPresetIDs();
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
    // Stores or loads each preset object's processor under a child named after the object.
    void StorePresetObjects(YStoreContext& context);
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
    std::vector<YStringArray> presetProcessors;
    std::vector<YString> presetFolders[2];
    std::vector<YString> presetNames[2];

    YCriticalSection lock;
    YObjectSlots objectSlots[2];
};

// "publicmulti" as an integer, 0 when absent: the multiparameters hosts see and the A/B slots hold.
int32_t GetPublicMultiCount(const YPluginDefinition& definition);
// "presetfolders" as an integer, 1 when absent: presets are kept in folders.
int32_t GetPresetFoldersOption(const YPluginDefinition& definition);

} // namespace corvale
