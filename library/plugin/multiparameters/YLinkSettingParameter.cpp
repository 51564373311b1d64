#include "plugin/multiparameters/YLinkSettingParameter.h"

#include "plugin/YAudioPluginBase.h"

namespace corvale
{

YParameter* YLinkSettingProperty::GetLinkedParameter() const
{
    YParameter* source = owner != nullptr ? owner->GetTextSource() : nullptr;
    // A link whose target is its own setting shows its own texts.
    return source != owner ? source : nullptr;
}

YLockable* YLinkSettingProperty::GetLock() const { return owner != nullptr ? owner->GetTextLock() : nullptr; }

YParameter* YLinkSettingParameter::GetTextSource() const noexcept
{
    if (plugin == nullptr || targetIndex == nullptr)
        return nullptr;
    return plugin->GetParameter(targetIndex->load(std::memory_order_relaxed));
}

} // namespace corvale
