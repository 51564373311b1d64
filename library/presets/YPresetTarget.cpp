/*
 * Reads the caption of a stored preset and writes the name and information it is saved under. Both
 * sides use the same "name" attribute, so the name written on saving is the caption shown later.
 * Saving asks the user through one dialog pointer shared by all targets, which must be installed
 * beforehand.
 */
#include "presets/YPresetTarget.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

#include <atomic>

namespace corvale
{
namespace
{

constexpr YHashedName kNameAttribute = YHashedName::Constant("name");
constexpr YHashedName kInfoAttribute = YHashedName::Constant("info");

std::atomic<YPresetNameDialog> installedNameDialog{nullptr};

} // namespace

bool YPresetTarget::GetPresetCaption(const YXMLNode& preset, YString& caption) const
{
    const YXMLAttribute* name = preset.FindAttribute(kNameAttribute);
    if (name == nullptr)
        return false;
    caption = name->GetValue().GetString();
    if (caption.IsEmpty())
        caption = YString::Literal("Unnamed preset");
    return true;
}

bool YPresetTarget::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name)
{
    if (quiet)
        return true;
    YString proposed = name;
    if (proposed.IsEmpty())
    {
        // Index 0 proposes "Preset 1"; widening before the addition keeps the largest index from
        // overflowing.
        proposed = YString::Literal("Preset ");
        proposed.Append(YString::FromInteger(int64_t(index) + 1).GetRef());
    }
    YString information = preset.GetAttributeString(kInfoAttribute, YString());
    // Loaded once, so the null test and each repeat of the loop use the same dialog even if
    // another is installed meanwhile.
    const YPresetNameDialog dialog = installedNameDialog.load(std::memory_order_acquire);
    if (dialog != nullptr)
    {
        // An empty name is no answer: the dialog comes again until a name or a cancel.
        do
        {
            if (!dialog(proposed, information, ownerWindow))
                return false;
        } while (proposed.IsEmpty());
    }
    preset.SetAttribute(kNameAttribute, YVariant(proposed));
    preset.SetAttribute(kInfoAttribute, YVariant(information));
    return true;
}

YPresetNameDialog SetPresetNameDialog(YPresetNameDialog dialog) noexcept
{
    return installedNameDialog.exchange(dialog, std::memory_order_acq_rel);
}

} // namespace corvale
