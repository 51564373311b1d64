#pragma once

#include "io/xml/YXMLNode.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// One step of a plug-in's undo history: either a snapshot of the whole stored plug-in or a list of
// parameter values (table index and normalised value) in the order they were recorded. Built and
// applied on the thread that records or undoes, never on the audio thread.
class YUndoStep
{
public:
    enum Kind : int32_t
    {
        kSnapshot = 0,
        kParameterValues = 1,
    };

    struct YValue
    {
        int32_t index = 0;
        double value = 0.0;
    };

    explicit YUndoStep(int32_t kind);

    // The entry of a table index, or null.
    const YValue* FindValue(int32_t index) const;
    void AddValue(int32_t index, double value) { values.push_back({index, value}); }

    int32_t kind;
    YXMLNode document; // root "Undo": the stored plug-in of a snapshot, empty otherwise
    std::vector<YValue> values;
    // Of a parameter step: the plug-in's selection in the state the values describe (the active
    // A/B slot, YAudioPluginBase::GetUndoSelection), brought back with them; -1 for none.
    int32_t selection = -1;
};

} // namespace corvale
