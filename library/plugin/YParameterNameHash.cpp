#include "plugin/YParameterNameHash.h"

#include <array>

namespace corvale
{
namespace
{

// Each byte's term of the hash: the byte read as a signed byte, 'A' to 'Z' made lower case,
// modulo 65536. One load per byte in place of the sign extension, the fold and the mask.
constexpr std::array<uint32_t, 256> kNameHashTerms = [] {
    std::array<uint32_t, 256> terms{};
    for (int32_t byte = 0; byte < 256; ++byte)
    {
        int32_t c = byte < 128 ? byte : byte - 256;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        terms[size_t(byte)] = uint32_t(c) & 0xFFFFu;
    }
    return terms;
}();

} // namespace

uint32_t YParameterNameTraits::Hash(const char* name) noexcept
{
    uint32_t h = 0;
    const auto* cursor = reinterpret_cast<const unsigned char*>(name);
    for (; *cursor != 0; ++cursor)
    {
        h += kNameHashTerms[*cursor];
        h *= 1025u;
        h ^= h >> 6;
    }
    if (cursor != reinterpret_cast<const unsigned char*>(name))
        h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

} // namespace corvale
