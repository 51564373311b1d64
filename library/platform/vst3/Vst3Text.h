#pragma once

#include "platform/vst3/Vst3Interfaces.h"

#include <cstddef>
#include <string_view>

namespace corvale::platform::vst3
{

// The text fields of the VST3 records: fixed-width byte fields filled with zeros after the text,
// and UTF-16 buffers of a known number of characters ended by a zero. Any thread.

// Copies text into a byte field of width bytes: at most width - 1 bytes of it, zero-padded.
inline void CopyToField(std::string_view text, char* field, size_t width) noexcept
{
    if (field == nullptr || width == 0)
        return;
    const size_t length = text.size() < width - 1 ? text.size() : width - 1;
    for (size_t i = 0; i < width; ++i)
        field[i] = i < length ? text[i] : '\0';
}

// Copies text into a UTF-16 buffer of capacity characters: at most capacity - 1 characters and the
// terminating zero. The default capacity is a String128's.
inline void CopyToString(std::u16string_view text, TChar* buffer, size_t capacity = 128) noexcept
{
    if (buffer == nullptr || capacity == 0)
        return;
    const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    for (size_t i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = 0;
}

// The text of a zero-ended UTF-16 buffer, reading at most capacity characters (empty for null).
inline std::u16string_view ReadString(const TChar* buffer, size_t capacity = 128) noexcept
{
    if (buffer == nullptr)
        return {};
    size_t length = 0;
    while (length < capacity && buffer[length] != 0)
        ++length;
    return {buffer, length};
}

} // namespace corvale::platform::vst3
