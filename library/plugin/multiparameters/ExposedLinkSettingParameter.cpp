/*
 * Builds the block of host-visible link settings and finds, for each forwarded call, the link
 * setting that stands behind it. CreateExposedLinkSettings stores owner, position and setting
 * number in each parameter; GetTarget later turns these three back into a parameter of the link
 * now at that position.
 */
#include "plugin/multiparameters/ExposedLinkSettingParameter.h"

#include "plugin/multiparameters/YParameterLink.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"

namespace corvale
{

namespace
{

constexpr const char* kSettingNames[ExposedLinkSettingParameter::kSettingCount] = {"Value", "MaxValue", "Range"};

} // namespace

YParameter* ExposedLinkSettingParameter::GetTarget() const
{
    // Positions beyond the present links give no target, so a parameter can exist before its link
    // does. The link list is read here, which is why the caller must hold the link lock.
    if (owner == nullptr || linkIndex < 0 || linkIndex >= owner->GetLinkCount())
        return nullptr;
    YParameterLink* link = owner->GetLinks()[linkIndex];
    switch (setting)
    {
    case 0:
        return &link->value;
    case 1:
        return &link->maxValue;
    case 2:
        return &link->range;
    default:
        return nullptr;
    }
}

std::unique_ptr<ExposedLinkSettingBlock> CreateExposedLinkSettings(YParameterLinkOwner& owner)
{
    auto block = std::make_unique<ExposedLinkSettingBlock>();
    for (int32_t link = 0; link < ExposedLinkSettingParameter::kLinkCount; ++link)
    {
        YString prefix = YString::Literal("Parameter ");
        prefix.Append(YString::FromInteger(link + 1).GetRef());
        prefix.Append(u' ');
        for (int32_t setting = 0; setting < ExposedLinkSettingParameter::kSettingCount; ++setting)
        {
            // Three settings follow one another per link: link 4 with setting 1 lands at 4 * 3 + 1
            // = 13, named "Parameter 5 MaxValue".
            ExposedLinkSettingParameter& parameter = (*block)[size_t(link * ExposedLinkSettingParameter::kSettingCount + setting)];
            YString name = prefix;
            name.Append(kSettingNames[setting]);
            parameter.Name = YTinyString(name);
            parameter.owner = &owner;
            parameter.linkIndex = link;
            parameter.setting = setting;
            parameter.SetLock(&owner.GetLinkLock());
            if (link >= 4)
            {
                parameter.Flags &= ~uint32_t(YParameter::kAutomatable);
                parameter.AddNumber = ExposedLinkSettingParameter::kLateAddNumber;
            }
        }
    }
    return block;
}

} // namespace corvale
