#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace corvale
{

// Little-endian fields of stored formats (binary documents, resource trailers, image headers),
// read and written byte by byte so the result does not depend on the processor's byte order or
// on the alignment of the bytes. T is any integer or floating-point type of 1, 2, 4 or 8 bytes.
// Pure functions, callable from any thread, including the audio thread.

namespace byteorder_detail
{
template <typename T>
using UnsignedOfSize = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
} // namespace byteorder_detail

// The value stored in the sizeof(T) bytes at bytes, least significant byte first.
template <typename T> T ReadLittleEndian(const uint8_t* bytes) noexcept
{
    static_assert(std::is_arithmetic_v<T> &&
                  (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    using Unsigned = byteorder_detail::UnsignedOfSize<T>;
    Unsigned bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<Unsigned>(bits | (static_cast<Unsigned>(bytes[i]) << (8 * i)));
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// Stores value at out, least significant byte first; returns the byte after the field.
template <typename T> uint8_t* WriteLittleEndian(uint8_t* out, T value) noexcept
{
    static_assert(std::is_arithmetic_v<T> &&
                  (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    using Unsigned = byteorder_detail::UnsignedOfSize<T>;
    Unsigned bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
    return out + sizeof(T);
}

} // namespace corvale
