#include "plugin/YParameterNameHash.h"

#include <array>
#include <cstring>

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

// One byte's step of the hash.
[[gnu::always_inline]] inline void Step(uint32_t& h, unsigned char byte) noexcept
{
    h += kNameHashTerms[byte];
    h += h << 10;
    h ^= h >> 6;
}

} // namespace

uint32_t YParameterNameTraits::Hash(const char* name) noexcept
{
    // The length first (a vector scan), so that the steps run four bytes a round without a test
    // for the terminator between them: about 8 instructions a byte instead of 11. A table builds
    // its lookup over thousands of names of 30 to 60 bytes each.
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const size_t length = std::strlen(name);
    uint32_t h = 0;
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        Step(h, bytes[i]);
        Step(h, bytes[i + 1]);
        Step(h, bytes[i + 2]);
        Step(h, bytes[i + 3]);
    }
    for (; i < length; ++i)
        Step(h, bytes[i]);
    if (length != 0)
        h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

} // namespace corvale
