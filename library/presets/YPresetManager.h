#pragma once

#include "core/YString.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YPresetTarget;
class YStoreContext;
class YXMLNode;

// The name and path of the preset a target was last set from ("CurrentPresetName" and
// "CurrentPresetID" in stored settings); the path joins folder names and the preset name by "~".
struct YCurrentPresetRecord
{
    YString name;
    YString path;
};

// What the manager's PresetLoaded event carries: the manager that applied a preset.
struct YPresetManagerEventPayload
{
    YEventQueue* queue = nullptr;
    class YPresetManager* manager = nullptr;
};
using YPresetManagerEvent = YEvent<YPresetManagerEventPayload>;

// Keeps the presets of one kind of object (a signal generator, an ADSR envelope, ...): each
// preset-carrying object embeds one, names itself as the target with its preset type name, and
// stores the current preset's identity with its settings. A manager without a type name is
// inactive. GUI thread.
class YPresetManager : public YEventSubscriber
{
public:
    YPresetManager() = default;
    ~YPresetManager() override = default;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // Records the target, its preset type name ("YSignalGenerator", "YADSR", ...), the control
    // that shows it (may be null) and an index file path replacing the one built from the type
    // name (may be empty).
    void SetTarget(YPresetTarget* target, const YString& typeName, void* dataControl, const YString& overridePath);

    const YString& GetTypeName() const noexcept { return typeName; }
    YPresetTarget* GetTarget() const noexcept { return target; }
    void* GetDataControl() const noexcept { return dataControl; }
    const YString& GetOverridePath() const noexcept { return overridePath; }
    bool IsActive() const noexcept { return !typeName.IsEmpty() || !overridePath.IsEmpty(); }

    // The current preset record: the manager's own unless an owner points it at one of its own.
    YCurrentPresetRecord& GetCurrentPreset() noexcept { return *currentPreset; }
    void SetCurrentPresetRecord(YCurrentPresetRecord* record) noexcept
    {
        currentPreset = record != nullptr ? record : &ownCurrentPreset;
    }

    // Stores "CurrentPresetID" (only when the path is not empty), or loads it with
    // "CurrentPresetName"; without a stored name the name is the path's part after its last "~".
    // Answers true.
    bool StoreCurrentPreset(YStoreContext& context);

    // Applies a preset element to the target through its LoadPreset (a YException counts as
    // false) and, when it applied something, fires PresetLoaded. Inactive managers answer false.
    bool LoadPresetNode(YXMLNode& preset);

    // Fired at once after a preset was applied to the target.
    YPresetManagerEvent PresetLoaded;

private:
    YString typeName;
    YString overridePath;
    YPresetTarget* target = nullptr;
    void* dataControl = nullptr;
    YCurrentPresetRecord ownCurrentPreset;
    YCurrentPresetRecord* currentPreset = &ownCurrentPreset;
};

} // namespace corvale
