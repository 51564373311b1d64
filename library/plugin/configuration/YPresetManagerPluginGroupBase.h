#pragma once

#include "core/strings/YString.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <cstdint>

namespace corvale
{

// The preset group of one section of a plug-in's parameters: the section's panel head and the
// parameters that follow it up to the next section. Saving a group preset writes the section
// through the owner's StoreParameter into the preset element; loading reads it back the same way
// and then lets the owner take the new values (OnSettingsLoaded, RefreshEditor). The head owns
// its group. GUI thread.
class YPresetManagerPluginGroupBase : public YParameterPresetGroup, public YPresetTarget
{
public:
    // Makes a group for the head with its preset type name ("YLumbrookEarly", ...) and number and
    // installs it in the head's preset-group place; a group the head held before is deleted.
    static YPresetManagerPluginGroupBase& Attach(YSwitchParameter& head, const YString& typeName, int32_t number);

    YPresetManagerPluginGroupBase(const YPresetManagerPluginGroupBase&) = delete;
    YPresetManagerPluginGroupBase& operator=(const YPresetManagerPluginGroupBase&) = delete;

    YSwitchParameter& GetHead() const noexcept { return head; }
    const YString& GetTypeName() const noexcept { return manager.GetTypeName(); }
    int32_t GetNumber() const noexcept { return number; }
    YPresetManager& GetManager() noexcept { return manager; }

    // The generic save (the preset's name); when it went through, the section is stored into the
    // element. Answers the generic save's result.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    // Loads the section from the element, then the owner's updates. An exception is logged
    // ("SYSTEM EXCEPTION! ...") and answers false; true when the section loaded.
    bool LoadPreset(YXMLNode& preset) override;

    void Refresh() override {}
    // The identity of the section's current preset, stored with the head.
    void StoreCurrentPreset(YStoreContext& context) override { manager.StoreCurrentPreset(context); }
    void UpdateCaption() override {}

private:
    YPresetManagerPluginGroupBase(YSwitchParameter& head, const YString& typeName, int32_t number);

    YSwitchParameter& head;
    int32_t number = 0;
    YPresetManager manager;
};

} // namespace corvale
