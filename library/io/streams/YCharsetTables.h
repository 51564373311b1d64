#pragma once

#include <cstdint>

namespace corvale
{

constexpr int32_t kCharsetCount = 28;
// The most alias names one character set has room for; the list ends with a null entry.
constexpr int32_t kMaxCharsetNames = 7;
// Bytes from this value up are looked up in a set's table; bytes below it are ASCII.
constexpr int32_t kCharsetFirstTabledByte = 0x80;
constexpr char16_t kCharsetUndefined = 0xFFFD;

// The constant description of one single-byte character set: its alias names (the first is the
// codec's name) and the character of each byte 0x80 to 0xFF, U+FFFD where the set defines none.
// Generated data, readable from any thread.
struct YCharsetTable
{
    const char* names[kMaxCharsetNames + 1];
    char16_t characters[128];
};

// The 28 sets in registration order (KOI8-R first, roman8 last).
extern const YCharsetTable kCharsetTables[kCharsetCount];

} // namespace corvale
