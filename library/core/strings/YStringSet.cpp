#include "core/strings/YStringSet.h"

#include "core/YException.h"

#include <cstring>
#include <memory>

namespace corvale
{

YStringSet::~YStringSet() { Clear(); }

void YStringSet::Clear() noexcept
{
    for (char* block : blocks)
        delete[] block;
    blocks.Clear(false, true);
    used = kBlockBytes;
}

const char* YStringSet::Add(const YString& text)
{
    if (const char* literal = text.GetLiteral())
        return literal;
    const int32_t length = text.GetLength();
    if (length >= kBlockBytes)
        throw YException(YString::Literal("YStringSet failure"), kErrorGeneral);

    // Not a view here, so the text has units of its own: read them in one pass (a table of
    // thousands of parameters adds every full name). Units below 256 are their own byte; a text
    // with any other unit is narrowed again through the accent folding.
    char* out = Place(length);
    const char16_t* units = text.GetUnits();
    char16_t wide = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        wide |= char16_t(units[i] & 0xFF00u);
        out[i] = static_cast<char>(units[i]);
    }
    if (wide != 0)
    {
        for (int32_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(ToAnsiByte(units[i]));
    }
    out[length] = 0;
    used += length + 1;
    return out;
}

const char* YStringSet::AddParts(const YString& first, const char* separator, const char* second)
{
    const size_t separatorLength = std::strlen(separator);
    const size_t secondLength = std::strlen(second);
    unsigned char highBits = 0;
    for (size_t i = 0; i < separatorLength; ++i)
        highBits |= static_cast<unsigned char>(separator[i]);
    for (size_t i = 0; i < secondLength; ++i)
        highBits |= static_cast<unsigned char>(second[i]);
    if ((highBits & 0x80u) != 0)
        return nullptr;
    const YTextRef prefix = first.GetRef();
    const int32_t firstLength = prefix.length;
    if (prefix.wide)
    {
        char16_t wideBits = 0;
        for (int32_t i = 0; i < firstLength; ++i)
            wideBits |= char16_t(prefix.GetUnits()[i] & 0xFF00u);
        if (wideBits != 0)
            return nullptr;
    }
    const size_t length = size_t(firstLength) + separatorLength + secondLength;
    if (length >= size_t(kBlockBytes))
        return nullptr;
    // The bytes Add would narrow the joined text to: every unit is below 256, so each is its own
    // byte.
    char* out = Place(int32_t(length));
    if (prefix.wide)
    {
        for (int32_t i = 0; i < firstLength; ++i)
            out[i] = static_cast<char>(prefix.GetUnits()[i]);
    }
    else
    {
        std::memcpy(out, prefix.GetBytes(), size_t(firstLength));
    }
    std::memcpy(out + firstLength, separator, separatorLength);
    std::memcpy(out + firstLength + separatorLength, second, secondLength);
    out[length] = 0;
    used += int32_t(length) + 1;
    return out;
}

char* YStringSet::Place(int32_t length)
{
    if (length + used + 1 > kBlockBytes)
    {
        // Only the bytes of the texts added are ever read: the block needs no zeroing.
        auto block = std::make_unique_for_overwrite<char[]>(size_t(kBlockBytes));
        blocks.Add(block.get());
        block.release();
        used = 0;
    }
    return blocks[blocks.Count() - 1] + used;
}

} // namespace corvale
