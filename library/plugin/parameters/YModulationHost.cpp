/*
 * Finds modulation sources by number or name and hands out their rendered blocks. A block lives in
 * the context's record, not here, so one host can serve several contexts, and parameters asking
 * for the same source and length normally share one rendering until BeginBlock clears the marks.
 * Source numbers are positions in the list, and they hold because AddSource only appends.
 */
#include "plugin/parameters/YModulationHost.h"

#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/parameters/YToggleParameter.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

void YModulationSource::Render(YModulationContext& context, void* state, YParameter* parameter, float* buffer,
                               int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = float(GetValue(context, state, parameter, i, true));
}

bool YModulationSource::IsOn() const noexcept { return onSwitch == nullptr || onSwitch->IsOn(); }

int32_t YModulationHost::AddSource(YModulationSource* source)
{
    sources.push_back(source);
    return int32_t(sources.size()) - 1;
}

int32_t YModulationHost::FindExact(const YString& name) const
{
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const YString& candidate = sources[i]->name;
        // Equal lengths are required, so "Env" does not match "Env 1".
        if (candidate.GetLength() == name.GetLength() &&
            candidate.CompareNoCase(0, name, 0, name.GetLength()) == 0)
            return int32_t(i);
    }
    return -1;
}

int32_t YModulationHost::FindSource(const YString& name) const
{
    const int32_t found = FindExact(name);
    if (found >= 0)
        return found;
    // Needs at least one character after the prefix: "Note env 1" is looked up again as "Env 1".
    if (name.GetLength() < 6 || name.CompareNoCase(0, YString::Literal("Note "), 0, 5) != 0)
        return -1;
    YString rest;
    const char16_t first = name[5];
    rest += char16_t(first >= u'a' && first <= u'z' ? first - u'a' + u'A' : first);
    rest += name.Mid(6, name.GetLength() - 6);
    return FindExact(rest);
}

float* YModulationHost::RenderSourceBlock(YModulationContext& context, YParameter* parameter, int32_t source,
                                          int32_t n)
{
    YModulationSourceRecord* record = context.GetRecord(source);
    YModulationSource* object = GetSource(source);
    if (record == nullptr || object == nullptr || n > record->capacity)
        return nullptr;
    // The mark must be nonzero to mean rendered: a plain cast would turn 65536 into 0. The exact
    // length is compared separately.
    const uint16_t mark = uint16_t(std::clamp(n, 1, 65535));
    if (!context.IsSourceActive(source))
    {
        record->rendered = mark;
        record->length = n;
        platform::ZeroFloats(record->buffer, n);
        return record->buffer;
    }
    // A different length renders again and overwrites the buffer, so a pointer obtained earlier in
    // the block then shows the new values.
    if (record->rendered != 0 && record->length == n && !object->NeedsRender())
        return record->buffer;
    record->rendered = mark;
    record->length = n;
    object->Render(context, record->hasState ? record->state : nullptr, parameter, record->buffer, n);
    return record->buffer;
}

bool YModulationHost::IsDriftAllowed() const noexcept
{
    return settings != nullptr && settings->modulationOn != 0 && !lockFreeProcessing.load(std::memory_order_relaxed);
}

double YModulationHost::GetDriftAmount() const noexcept { return settings != nullptr ? settings->modulationAmount : 0.0; }

double YModulationHost::GetDriftRate() const noexcept { return settings != nullptr ? settings->driftRate : 0.0; }

} // namespace corvale
