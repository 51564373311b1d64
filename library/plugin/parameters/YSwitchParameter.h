#pragma once

#include "plugin/parameters/YToggleParameter.h"

#include <memory>

namespace corvale
{

// The preset group of an editor panel's own section (refreshed with the switch, stored with it,
// captioned with it); supplied by the presets code.
class YParameterPresetGroup
{
public:
    virtual ~YParameterPresetGroup() = default;
    virtual void Refresh() = 0;
    // Stores or loads the group's current preset into the context's element.
    virtual void StoreCurrentPreset(YStoreContext& context) = 0;
    virtual void UpdateCaption() = 0;
};

// The head of an editor panel: an optional on/off value, the panel's collapse state and an
// optional preset group of its own.
class YSwitchParameter : public YOnOffParameter
{
public:
    // Panel flags.
    enum : uint8_t
    {
        kCollapsible = 0x04,
        kCollapsedByDefault = 0x08,
    };
    // Switch flags.
    enum : uint8_t
    {
        kHasValue = 0x10,
        kSetupFlag = 0x20,
    };

    // A head with an on/off value.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, bool flag, bool on);
    // A head without a value ("Globals", "Basic"): not listed.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, bool flag);

    int32_t GetKind() const override { return 7; }
    void Refresh() override;
    void DetachControl() override;
    int32_t UpdateControl() override;
    void UpdateControlAndGroup() override;
    void Store(YStoreContext& context, bool sectionMode) override;

    uint8_t panelFlags = 0;
    uint8_t switchFlags = 0;
    uint8_t collapsed = 0;
    std::unique_ptr<YParameterPresetGroup> presetGroup;
    YParameterControl* SecondControl = nullptr;

private:
    void SetupCommon(YParameterOwner* owner, const YString& name, const YString& shortName,
                     const YTinyString& description, bool flag, bool hasValue, bool on);
};

} // namespace corvale
