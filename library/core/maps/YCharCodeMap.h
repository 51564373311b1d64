#pragma once

#include "core/maps/YHashMap.h"

namespace corvale
{

// The reverse table of an 8-bit character set: 16-bit character code to its byte. Filled once
// by the codec that owns it, then only read; the owner guards the filling.
class YCharCodeMap : public YHashMap<YCharCodeKeys, uint8_t>
{
public:
    // The byte of the character, or -1 when the character set has none for it.
    int32_t Find(char16_t code) const noexcept
    {
        const uint8_t* byte = FindValue(static_cast<uint16_t>(code));
        return byte != nullptr ? *byte : -1;
    }
};

} // namespace corvale
