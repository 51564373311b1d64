#pragma once

// Shared set-up of the fuzz targets over documents.
#include "io/YXMLNode.h"

#include <cstdint>

namespace corvale::fuzz
{

// The block pools hand their chunks back to the heap when their last block returns; one element
// with an attribute and a buffer value kept for the whole run spares every input that cost.
inline const YXMLNode& PoolKeeper()
{
    static YXMLNode* keeper = [] {
        YXMLNode* element = YXMLNode::Create("keeper");
        element->SetAttribute("kept", YVariant(int32_t(1)));
        const uint8_t byte = 0;
        element->SetValueData(&byte, 1, false);
        return element;
    }();
    return *keeper;
}

} // namespace corvale::fuzz
