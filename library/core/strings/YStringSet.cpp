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
        auto block = std::make_unique<char[]>(kBlockBytes);
        blocks.Add(block.get());
        block.release();
        used = 0;
    }
    // Not a view here, so the text has units of its own: read them in one pass (a table of
    // thousands of parameters adds every full name).
    char* out = blocks[blocks.Count() - 1] + used;
    const char16_t* units = text.GetUnits();
    for (int32_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(ToAnsiByte(units[i]));
    out[length] = 0;
    used += length + 1;
    return out;
}

} // namespace corvale
