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
