#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

namespace detail
{
// One unit of a name hash (A to Z counted as lower case) and the closing mix, shared by every
// form of the name hash so that they cannot drift apart.
constexpr uint32_t AddNameHashUnit(uint32_t hash, uint32_t unit) noexcept
{
    if (unit - 'A' < 26u)
        unit += 32;
    hash += unit;
    hash += hash << 10;
    hash ^= hash >> 6;
    return hash;
}
constexpr uint32_t FinishNameHash(uint32_t hash) noexcept
{
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}
} // namespace detail

// Jenkins' one-at-a-time hash over a name's units with A to Z folded to lower case (accents
// are not folded). The 8-bit form runs at compile time, so lookups by constant names pass
// their hashes precomputed.
constexpr uint32_t NameHash(const char* text) noexcept
{
    uint32_t hash = 0;
    if (text == nullptr)
        return 0;
    for (; *text != 0; ++text)
        hash = detail::AddNameHashUnit(hash, static_cast<unsigned char>(*text));
    return detail::FinishNameHash(hash);
}

// The same hash over any framework text (a view's bytes read as the characters 0 to 255).
uint32_t NameHash(const YTextRef& text) noexcept;

// A name with its hash, the key of element-tree attributes and name-keyed maps: most
// mismatches are rejected by comparing the hashes. A constant name is a literal view whose
// hash the compiler computes, so lookups by it neither hash nor copy. Not thread-safe to
// modify; constant keys may be read from any thread.
class YHashedName
{
public:
    constexpr YHashedName() noexcept = default;
    // A view of a constant name; the hash is computed at compile time for a literal.
    constexpr YHashedName(const char* literal) noexcept : hash(NameHash(literal)), name(kLiteral, literal) {}
    // A view of a constant name with its hash given in advance.
    constexpr YHashedName(uint32_t precomputedHash, const char* literal) noexcept
        : hash(precomputedHash), name(kLiteral, literal)
    {
    }
    explicit YHashedName(const YShortString& text) { Assign(text); }
    explicit YHashedName(const YString& text) { Assign(text); }

    // A key whose hash is guaranteed to be computed during compilation.
    static consteval YHashedName Constant(const char* literal) { return YHashedName(literal); }

    // Copies the text by the copy rules (views stay views, long blocks are shared) and hashes it.
    void Assign(const YShortString& text);
    void Assign(const YString& text);

    // 0 when both keys name the same thing (equal hashes and equal texts ignoring case and
    // accents); otherwise non-zero. No ordering.
    int32_t Compare(const YHashedName& other) const noexcept
    {
        if (hash != other.hash)
            return static_cast<int32_t>(hash - other.hash);
        return CompareNoCase(name.GetRef(), other.name.GetRef());
    }
    bool operator==(const YHashedName& other) const noexcept { return Compare(other) == 0; }

    constexpr uint32_t GetHash() const noexcept { return hash; }
    const YShortString& GetName() const noexcept { return name; }

private:
    uint32_t hash = 0;
    YShortString name;
};

} // namespace corvale
