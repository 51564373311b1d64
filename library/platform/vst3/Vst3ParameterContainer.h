#pragma once

#include "platform/vst3/Vst3Interfaces.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace corvale::platform::vst3
{

// One parameter of an edit controller's list: the record the host reads and the normalized value
// the controller holds for it. Used on the host's controller (GUI) thread.
class Parameter
{
public:
    explicit Parameter(const ParameterInfo& info) : info(info), value(info.defaultNormalizedValue) {}

    const ParameterInfo& GetInfo() const { return info; }
    ParameterInfo& GetInfo() { return info; }
    ParamValue GetNormalized() const { return value; }
    // Takes the value limited to 0..1 (NaN as 0); answers whether it changed.
    bool SetNormalized(ParamValue normalized);
    // The plain value over the step count: for n steps, the step number min(n, floor(v × (n + 1))),
    // without steps the normalized value itself.
    ParamValue ToPlain(ParamValue normalized) const;
    // The inverse: step number / n, or the value itself without steps.
    ParamValue ToNormalized(ParamValue plain) const;

private:
    ParameterInfo info;
    ParamValue value;
};

// The parameter list of an edit controller in registration order, with a lookup by identifier.
class ParameterContainer
{
public:
    // Appends a parameter; answers null (and adds nothing) when its identifier is taken.
    Parameter* Add(const ParameterInfo& info);
    Parameter* GetById(ParamID id) const;
    Parameter* GetByIndex(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(parameters.size()); }
    void Reserve(size_t count) { parameters.reserve(count); }
    void RemoveAll();

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::unordered_map<ParamID, size_t> indexById;
};

} // namespace corvale::platform::vst3
