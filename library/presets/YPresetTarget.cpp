#include "presets/YPresetTarget.h"

#include "core/YHashedName.h"
#include "io/YXMLNode.h"

#include <atomic>

namespace corvale
{
namespace
{

constexpr YHashedName kNameAttribute = YHashedName::Constant("name");

std::atomic<YPresetNameDialog> installedNameDialog{nullptr};

} // namespace

YString YPresetTarget::GetPresetCaption(const YXMLNode& preset) const
{
    return preset.GetAttributeString(kNameAttribute, YString::Literal("Unnamed preset"));
}

bool YPresetTarget::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, int32_t&)
{
    if (quiet)
        return true;
    YString name = preset.GetAttributeString(kNameAttribute, YString());
    if (name.IsEmpty())
    {
        name = YString::Literal("Preset ");
        name.Append(YString::FromInteger(int64_t(index) + 1).GetRef());
    }
    const YPresetNameDialog dialog = installedNameDialog.load(std::memory_order_acquire);
    const bool confirmed = dialog == nullptr || dialog(name, ownerWindow);
    if (confirmed)
        preset.SetAttribute(kNameAttribute, YVariant(name));
    return confirmed;
}

YPresetNameDialog SetPresetNameDialog(YPresetNameDialog dialog) noexcept
{
    return installedNameDialog.exchange(dialog, std::memory_order_acq_rel);
}

} // namespace corvale
