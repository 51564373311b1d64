#pragma once

#include <array>
#include <cstdint>

namespace corvale
{

// How the XML reader's tokenizer sees each character: white space (codes 0 to 32; a line's end
// reads as 0, so it separates tokens), the delimiters ! " / < = >, and everything else, which
// makes up names and bare values. The writer checks names with the same classes so that every
// name it writes reads back as it stands. Constant data, usable from any thread.

inline constexpr uint8_t kXMLOrdinary = 0;
inline constexpr uint8_t kXMLWhitespace = 1;
inline constexpr uint8_t kXMLDelimiter = 2;

namespace xml_detail
{
constexpr std::array<uint8_t, 256> MakeCharacterClasses()
{
    std::array<uint8_t, 256> table{};
    for (int32_t code = 0; code <= 32; ++code)
        table[code] = kXMLWhitespace;
    for (const char delimiter : {'!', '"', '/', '<', '=', '>'})
        table[static_cast<unsigned char>(delimiter)] = kXMLDelimiter;
    return table;
}
} // namespace xml_detail

// The class of each 8-bit code; every code from 256 up is ordinary.
inline constexpr std::array<uint8_t, 256> kXMLCharacterClasses = xml_detail::MakeCharacterClasses();

inline uint8_t XMLCharacterClass(char16_t unit) noexcept
{
    return unit < 256 ? kXMLCharacterClasses[unit] : kXMLOrdinary;
}

// Whether the tokenizer takes the character into a name.
inline bool IsXMLNameCharacter(char16_t unit) noexcept
{
    return XMLCharacterClass(unit) == kXMLOrdinary;
}

} // namespace corvale
