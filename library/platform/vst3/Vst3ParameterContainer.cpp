#include "platform/vst3/Vst3ParameterContainer.h"

#include <cmath>

namespace corvale::platform::vst3
{

bool Parameter::SetNormalized(ParamValue normalized)
{
    if (!(normalized > 0.0))
        normalized = 0.0;
    else if (normalized > 1.0)
        normalized = 1.0;
    if (normalized == value)
        return false;
    value = normalized;
    return true;
}

ParamValue Parameter::ToPlain(ParamValue normalized) const
{
    if (info.stepCount <= 0)
        return normalized;
    const double steps = info.stepCount;
    return std::fmin(steps, std::floor(normalized * (steps + 1.0)));
}

ParamValue Parameter::ToNormalized(ParamValue plain) const
{
    if (info.stepCount <= 0)
        return plain;
    return plain / info.stepCount;
}

Parameter* ParameterContainer::Add(const ParameterInfo& info)
{
    if (indexById.count(info.id) != 0)
        return nullptr;
    indexById.emplace(info.id, parameters.size());
    parameters.push_back(std::make_unique<Parameter>(info));
    return parameters.back().get();
}

Parameter* ParameterContainer::GetById(ParamID id) const
{
    const auto found = indexById.find(id);
    return found == indexById.end() ? nullptr : parameters[found->second].get();
}

Parameter* ParameterContainer::GetByIndex(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return parameters[static_cast<size_t>(index)].get();
}

void ParameterContainer::RemoveAll()
{
    parameters.clear();
    indexById.clear();
}

} // namespace corvale::platform::vst3
