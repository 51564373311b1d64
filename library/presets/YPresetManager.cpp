#include "presets/YPresetManager.h"

#include "core/YException.h"
#include "core/YHashedName.h"
#include "io/YStoreContext.h"
#include "io/YVariant.h"
#include "io/YXMLNode.h"
#include "presets/YPresetTarget.h"

namespace corvale
{

namespace
{

constexpr YHashedName kCurrentPresetID = YHashedName::Constant("CurrentPresetID");
constexpr YHashedName kCurrentPresetName = YHashedName::Constant("CurrentPresetName");

} // namespace

void YPresetManager::SetTarget(YPresetTarget* newTarget, const YString& newTypeName, void* newDataControl,
                               const YString& newOverridePath)
{
    target = newTarget;
    dataControl = newDataControl;
    typeName = newTypeName;
    overridePath = newOverridePath;
}

bool YPresetManager::StoreCurrentPreset(YStoreContext& context)
{
    YCurrentPresetRecord& record = *currentPreset;
    if (context.IsStoring())
    {
        if (!record.path.IsEmpty())
            context.node->SetAttribute(kCurrentPresetID, YVariant(record.path));
        return true;
    }
    YXMLNode* node = context.node;
    record.path = node->HasAttribute(kCurrentPresetID) ? node->GetFoundAttribute().GetString() : YString();
    if (node->HasAttribute(kCurrentPresetName))
    {
        record.name = node->GetFoundAttribute().GetString();
    }
    else
    {
        const int32_t separator = record.path.ReverseFindNoCase(YString("~"));
        record.name = separator >= 0 ? record.path.Mid(separator + 1, record.path.GetLength() - separator - 1)
                                     : record.path;
    }
    return true;
}

bool YPresetManager::LoadPresetNode(YXMLNode& preset)
{
    if (!IsActive() || target == nullptr)
        return false;
    bool loaded = false;
    try
    {
        loaded = target->LoadPreset(preset);
    }
    catch (const YException&)
    {
        loaded = false;
    }
    if (loaded)
        PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    return loaded;
}

} // namespace corvale
