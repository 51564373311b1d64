#pragma once

#include "core/strings/YBuffer.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStream;
class YStreamWriteBuffer;

// The type codes of a variant, as stored.
enum class YVariantType : int32_t
{
    Int64 = 0,
    Int32 = 1,
    Int16 = 2,
    Int8 = 3, // booleans are stored with this type
    Float = 4,
    Double = 5,
    String = 6,
    Buffer = 7, // bytes, plain or as a zlib stream (stored compressed)
};

// The typed value of every element-tree attribute and element value, and so of every stored
// setting: an integer of 64, 32, 16 or 8 bits, a float, a double, a text or binary bytes that may
// be kept zlib-compressed. Converts on request to any other type and compares across types; the
// conversion rules decide how stored settings read back, so they are part of the stored formats.
// A variant belongs to one thread at a time; its buffer records come from the shared pool.
class YVariant
{
public:
    // An empty String.
    YVariant() noexcept = default;
    YVariant(int64_t value) noexcept : type(YVariantType::Int64) { number.int64Value = value; }
    YVariant(int32_t value) noexcept : type(YVariantType::Int32) { number.int32Value = value; }
    YVariant(int16_t value) noexcept : type(YVariantType::Int16) { number.int16Value = value; }
    YVariant(int8_t value) noexcept : type(YVariantType::Int8) { number.int8Value = value; }
    // A boolean is the Int8 1 or 0.
    YVariant(bool value) noexcept : type(YVariantType::Int8) { number.int8Value = value ? 1 : 0; }
    YVariant(float value) noexcept : type(YVariantType::Float) { number.floatValue = value; }
    YVariant(double value) noexcept : type(YVariantType::Double) { number.doubleValue = value; }
    // Texts follow the string copy rule (views stay views, up to 23 units inline, blocks shared).
    YVariant(const YString& value) : text(value) {}
    YVariant(const YShortString& value) : text(value) {}
    YVariant(const char* value) : text(value) {}
    YVariant(const char16_t* value) : text(value) {}
    // A copy owns a copy of the other's bytes, in a record of its own.
    YVariant(const YVariant& other);
    YVariant(YVariant&& other) noexcept;
    YVariant& operator=(const YVariant& other);
    YVariant& operator=(YVariant&& other) noexcept;
    ~YVariant();

    // Becomes a copy of the other (its type, number, and a copy of its text or bytes).
    void Assign(const YVariant& other);
    // Becomes an empty String; the bytes and their record are released.
    void Clear() noexcept;

    YVariantType GetType() const noexcept { return type; }
    // True for a Buffer of size 0 and a String of length 0; never for a number.
    bool IsEmpty() const noexcept;
    bool IsNumber() const noexcept { return type < YVariantType::String; }
    // For a Buffer: whether the stored bytes are a zlib stream.
    bool IsStoredCompressed() const noexcept { return type == YVariantType::Buffer && number.storedCompressed; }
    // The stored bytes of a Buffer (compressed ones as they are), else nullptr.
    const YBuffer* GetBuffer() const noexcept { return type == YVariantType::Buffer ? buffer : nullptr; }
    // The text of a String (empty for the other types).
    const YShortString& GetText() const noexcept { return text; }

    // --- Conversions (they never fail: unparsable text reads 0, a Buffer 0 or false) ----------
    // Integers: not 0. Floats: magnitude of at least 1e-10. Texts: the integer text is not 0.
    bool GetBool() const noexcept;
    // The low 16 bits of the 64-bit integer value (floats rounded first, as GetInt64 does).
    uint16_t GetUInt16() const noexcept;
    // Floats are rounded to the nearest integer, ties to even; values beyond the 32-bit range
    // give the nearest end of the range and NaN gives 0.
    int32_t GetInt() const noexcept;
    // Floats are rounded to the nearest integer, ties to even, in 64 bits; values beyond the
    // 64-bit range give the nearest end of the range and NaN gives 0.
    int64_t GetInt64() const noexcept;
    float GetFloat() const noexcept;
    double GetDouble() const noexcept;
    // Integers in decimal; a Float in fixed notation with six decimals (magnitudes below 1e-6 as
    // 0.000000); a Double with up to 12 significant digits; a Buffer as "$" and Base64 of its
    // stored bytes.
    YString GetString() const;
    void CopyStringTo(YString& target) const { target = GetString(); }

    // A String gets the text appended; any other type becomes the text.
    void AppendString(const YTextRef& value);

    // Becomes a Buffer holding a copy of the bytes, zlib-compressed at level 9 when compress is
    // set; a length below 1 leaves an empty String. On failure the variant is an empty String.
    void SetData(const void* bytes, int64_t length, bool compress);

    // Writes the value's bytes to the stream, at most maxBytes of them, and returns the count.
    // A Buffer writes its bytes (inflated when stored compressed); a String is decoded as binary
    // text ("$" and Base64, or with prefixCheck hexadecimal pairs without the "$") and, with
    // inflate, inflated when it holds a zlib stream. A number raises "Not a buffer variant.".
    int64_t WriteToStream(YStream& stream, bool inflate, bool prefixCheck, int64_t maxBytes) const;

    // Three-way comparison across types: numbers by value with a tolerance of 1e-10, texts with
    // accents folded and letter case kept, buffers by size and then bytes; a text or buffer
    // against another type compares the two texts of GetString.
    int32_t Compare(const YVariant& other) const;

    // The binary document form: a type letter and the data, integers in their smallest width.
    void WriteYBX(YStreamWriteBuffer& writer) const;
    // Reads one typed value at offset of data into this variant and returns the offset after it.
    // Raises "Unknown variant type." for an unknown letter and "Data range not available." (or
    // the string-length messages of YBuffer) when the value runs past the end of the data; the
    // variant is then an empty String.
    int64_t ReadYBX(const YBuffer& data, int64_t offset);

private:
    // Takes a new record from the pool for the given bytes (adopted) and makes this a Buffer.
    void AdoptBytes(YBuffer&& bytes, bool compressed);
    void ReleaseBuffer() noexcept;

    YVariantType type = YVariantType::String;
    union Number
    {
        int64_t int64Value;
        int32_t int32Value;
        int16_t int16Value;
        int8_t int8Value;
        float floatValue;
        double doubleValue;
        bool storedCompressed;
    } number{0};
    YShortString text;
    YBuffer* buffer = nullptr;
};

} // namespace corvale
