#pragma once

// The parameters of one AAX instance, owned in the order they were added and found by
// identifier. The set is built once while the instance initialises and stays fixed after;
// lookups then run from any thread. Our own stand-in.

#include "platform/aax/AaxParameter.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace corvale::platform::aax
{

class ParameterManager
{
public:
    // Takes the parameter and connects it to the manager's controller.
    void AddParameter(std::unique_ptr<Parameter> parameter);
    void RemoveAll() noexcept { parameters.clear(); }
    int32_t NumParameters() const noexcept { return static_cast<int32_t>(parameters.size()); }
    Parameter* GetParameter(int32_t index) const noexcept;
    // Null when no parameter has the identifier.
    Parameter* GetParameterById(std::string_view identifier) const noexcept;
    void SetController(Controller* newController) noexcept;

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    Controller* controller = nullptr;
};

} // namespace corvale::platform::aax
