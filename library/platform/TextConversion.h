#pragma once

#include <string>
#include <string_view>

namespace corvale::platform
{

// Conversions between the framework's UTF-16 texts and the UTF-8 texts that the system takes and
// gives. Pure functions, callable from any thread; they never throw except for memory exhaustion.

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Each maximal invalid sequence (stray continuation bytes, overlong forms, encoded surrogates,
// values above U+10FFFF, a truncated sequence) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace corvale::platform
