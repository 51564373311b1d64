#include "platform/aax/AaxDescriptionCollection.h"

#include <algorithm>

namespace corvale::platform::aax
{

void PropertyMap::AddProperty(uint32_t id, int64_t value)
{
    for (std::pair<uint32_t, int64_t>& property : properties)
    {
        if (property.first == id)
        {
            property.second = value;
            return;
        }
    }
    properties.emplace_back(id, value);
}

bool PropertyMap::GetProperty(uint32_t id, int64_t* value) const noexcept
{
    for (const std::pair<uint32_t, int64_t>& property : properties)
    {
        if (property.first == id)
        {
            if (value != nullptr)
                *value = property.second;
            return true;
        }
    }
    return false;
}

PropertyMap* ComponentDescriptor::NewPropertyMap()
{
    maps.push_back(std::make_unique<PropertyMap>());
    return maps.back().get();
}

Result ComponentDescriptor::AddProcessProc(NativeProcessProc proc, const PropertyMap* properties, void* initProc,
                                           void* backgroundProc, uint32_t* procId)
{
    (void)initProc;
    (void)backgroundProc;
    if (proc == nullptr)
        return kErrorNullObject;
    processProc = proc;
    processProperties = properties != nullptr ? *properties : PropertyMap();
    if (procId != nullptr)
        *procId = 1;
    return kSuccess;
}

ComponentDescriptor* EffectDescriptor::NewComponentDescriptor()
{
    made.push_back(std::make_unique<ComponentDescriptor>());
    return made.back().get();
}

Result EffectDescriptor::AddComponent(ComponentDescriptor* component)
{
    if (component == nullptr)
        return kErrorNullObject;
    components.push_back(component);
    return kSuccess;
}

CreateProc EffectDescriptor::GetProc(int32_t selector) const noexcept
{
    for (const std::pair<int32_t, CreateProc>& proc : procs)
    {
        if (proc.first == selector)
            return proc.second;
    }
    return nullptr;
}

EffectDescriptor* DescriptionCollection::NewDescriptor()
{
    made.push_back(std::make_unique<EffectDescriptor>());
    return made.back().get();
}

Result DescriptionCollection::AddEffect(std::string effectId, EffectDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return kErrorNullObject;
    effects.emplace_back(std::move(effectId), descriptor);
    return kSuccess;
}

} // namespace corvale::platform::aax
