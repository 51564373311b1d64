/*
 * Owns the parameters and keeps them on one controller, whether it is set before or after they are
 * added.
 */
#include "platform/aax/AaxParameterManager.h"

namespace corvale::platform::aax
{

void ParameterManager::AddParameter(std::unique_ptr<Parameter> parameter)
{
    if (parameter == nullptr)
        return;
    parameter->SetController(controller);
    parameters.push_back(std::move(parameter));
}

// An index out of range gives null; the manager keeps ownership, so the pointer dies with
// RemoveAll.
Parameter* ParameterManager::GetParameter(int32_t index) const noexcept
{
    return index >= 0 && index < NumParameters() ? parameters[size_t(index)].get() : nullptr;
}

// Searches in order of adding, so of two parameters with the same identifier the first is found.
Parameter* ParameterManager::GetParameterById(std::string_view identifier) const noexcept
{
    for (const std::unique_ptr<Parameter>& parameter : parameters)
    {
        if (parameter->GetIdentifier() == identifier)
            return parameter.get();
    }
    return nullptr;
}

void ParameterManager::SetController(Controller* newController) noexcept
{
    controller = newController;
    for (const std::unique_ptr<Parameter>& parameter : parameters)
        parameter->SetController(newController);
}

} // namespace corvale::platform::aax
