#include "plugin/YParameterNameHash.h"

namespace corvale
{

uint32_t YParameterNameTraits::Hash(const char* name) noexcept
{
    uint32_t h = 0;
    const char* cursor = name;
    for (; *cursor != 0; ++cursor)
    {
        int32_t c = int32_t(static_cast<signed char>(*cursor));
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h += uint32_t(c) & 0xFFFFu;
        h *= 1025u;
        h ^= h >> 6;
    }
    if (cursor != name)
        h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

} // namespace corvale
