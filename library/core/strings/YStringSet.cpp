#include "core/strings/YStringSet.h"

#include "core/YException.h"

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

    if (length + used + 1 > kBlockBytes)
    {
        // Only the bytes of the texts added are ever read: the block needs no zeroing.
        auto block = std::make_unique_for_overwrite<char[]>(size_t(kBlockBytes));
        blocks.Add(block.get());
        block.release();
        used = 0;
    }
    // Not a view here, so the text has units of its own: read them in one pass (a table of
    // thousands of parameters adds every full name). Units below 256 are their own byte; a text
    // with any other unit is narrowed again through the accent folding.
    char* out = blocks[blocks.Count() - 1] + used;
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

} // namespace corvale
