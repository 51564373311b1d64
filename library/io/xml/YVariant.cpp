/*
 * Implements a value that is a number, a text or a block of bytes, with type deciding which of
 * number, text and buffer counts. The getters convert from whatever is stored, while Compare works
 * on the stored form when both types match. A block lives in a separately allocated record owned
 * by one variant; AdoptBytes installs it and ReleaseBuffer gives it back. For a block, number
 * carries the flag that says whether the bytes are compressed, which WriteToStream and WriteYBX
 * rely on. WriteYBX and ReadYBX are a pair: letters, field widths and terminators must change in
 * both together.
 */
#include "io/xml/YVariant.h"

#include "core/memory/YBlockPool.h"
#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "core/numbers/YRounding.h"
#include "io/streams/YBase64.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/streams/YZlibStream.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace corvale
{

namespace
{

// Numbers closer than this are equal to Compare.
constexpr double kEqualTolerance = 1e-10;
// Floats of at least this magnitude read as true.
constexpr double kTrueThreshold = 1e-10;
// Stored texts convert with these precisions.
constexpr int32_t kFloatTextDecimals = 6;
constexpr int32_t kDoubleTextDigits = 12;

// An integer text: an optional "-" as the very first unit, then decimal digits up to the first
// other unit, accumulated in the width of Unsigned with silent wrapping.
template <typename Unsigned>
Unsigned ParseIntegerText(const YTextRef& text) noexcept
{
    // Text that does not start with a digit or "-" gives 0, and so does an empty one: "-12ab"
    // reads as -12, but " 5" reads as 0.
    int32_t index = 0;
    bool negative = false;
    if (text.length > 0 && text[0] == u'-')
    {
        negative = true;
        index = 1;
    }
    Unsigned value = 0;
    for (; index < text.length; ++index)
    {
        const char16_t unit = text[index];
        if (unit < u'0' || unit > u'9')
            break;
        // Unsigned arithmetic makes an overflow wrap instead of being undefined: in 32 bits
        // "4294967297" becomes 1.
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(unit - u'0'));
    }
    return negative ? static_cast<Unsigned>(0u - value) : value;
}

int32_t ClampToInt32(int64_t value) noexcept
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A NaN difference fails both tests and so counts as equal, for instance when two infinities of
// the same sign are subtracted.
int32_t CompareWithTolerance(double difference) noexcept
{
    if (difference < -kEqualTolerance)
        return -1;
    if (difference > kEqualTolerance)
        return 1;
    return 0;
}

template <typename T>
int32_t CompareOrder(T left, T right) noexcept
{
    // Comparing instead of subtracting keeps far-apart integers from overflowing; the result is
    // -1, 0 or 1.
    return (left > right) - (left < right);
}

// A text kept in 16-bit units that holds a character of 256 or above needs UTF-8 in the binary
// form; everything else goes one byte per character.
bool NeedsWideStorage(const YShortString& text) noexcept
{
    const char16_t* units = text.GetUnits();
    if (units == nullptr)
        return false;
    // A zero unit cannot stand inside the zero-terminated 8-bit form: the reader would stop there
    // and take the rest of the text for the next record. The length-prefixed form keeps it whole.
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        if (units[i] >= 256 || units[i] == 0)
            return true;
    }
    return false;
}

} // namespace

YVariant::YVariant(const YVariant& other) : type(other.type), number(other.number), text(other.text)
{
    if (other.buffer != nullptr)
    {
        // The record is raw memory until the block is built in it. If that copy raises, the
        // destructor of this half-built variant does not run, so the record is returned by hand.
        void* record = AllocateBufferRecord();
        try
        {
            buffer = ::new (record) YBuffer(*other.buffer);
        }
        catch (...)
        {
            FreeBufferRecord(record);
            throw;
        }
    }
}

YVariant::YVariant(YVariant&& other) noexcept
    : type(other.type), number(other.number), text(std::move(other.text)), buffer(other.buffer)
{
    // The record now has one owner, this value. The source becomes an empty String and can be used
    // again or destroyed without freeing the record a second time.
    other.buffer = nullptr;
    other.type = YVariantType::String;
    other.number.int64Value = 0;
    other.text.Clear();
}

YVariant& YVariant::operator=(const YVariant& other)
{
    Assign(other);
    return *this;
}

YVariant& YVariant::operator=(YVariant&& other) noexcept
{
    // Without this test a self-move would release its own block and then clear the value.
    if (this != &other)
    {
        // Must precede the new pointer, which would otherwise overwrite the only reference to the
        // old record.
        ReleaseBuffer();
        type = other.type;
        number = other.number;
        text = std::move(other.text);
        buffer = other.buffer;
        other.buffer = nullptr;
        other.type = YVariantType::String;
        other.number.int64Value = 0;
        other.text.Clear();
    }
    return *this;
}

YVariant::~YVariant()
{
    ReleaseBuffer();
}

void YVariant::Assign(const YVariant& other)
{
    if (this == &other)
        return;
    // The copy is made first, so a failure leaves this value as it was.
    YVariant copy(other);
    *this = std::move(copy);
}

void YVariant::Clear() noexcept
{
    ReleaseBuffer();
    text.Clear();
    type = YVariantType::String;
    number.int64Value = 0;
}

bool YVariant::IsEmpty() const noexcept
{
    switch (type)
    {
    case YVariantType::String:
        return text.IsEmpty();
    case YVariantType::Buffer:
        return buffer == nullptr || buffer->size <= 0;
    // A number is not empty even when it is 0.
    default:
        return false;
    }
}

bool YVariant::GetBool() const noexcept
{
    switch (type)
    {
    case YVariantType::Int64:
        return number.int64Value != 0;
    case YVariantType::Int32:
        return number.int32Value != 0;
    case YVariantType::Int16:
        return number.int16Value != 0;
    case YVariantType::Int8:
        return number.int8Value != 0;
    case YVariantType::Float:
        return std::fabs(static_cast<double>(number.floatValue)) >= kTrueThreshold;
    case YVariantType::Double:
        return std::fabs(number.doubleValue) >= kTrueThreshold;
    case YVariantType::String:
        // Only the leading integer counts: "-1" is true, while "0.5" and "true" both parse to 0
        // and are false.
        return ParseIntegerText<uint64_t>(text.GetRef()) != 0;
    case YVariantType::Buffer:
        break;
    }
    return false;
}

uint16_t YVariant::GetUInt16() const noexcept
{
    // Keeps the low 16 bits without clamping: 70000 becomes 4464 and -1 becomes 65535.
    return static_cast<uint16_t>(static_cast<uint64_t>(GetInt64()));
}

int32_t YVariant::GetInt() const noexcept
{
    switch (type)
    {
    case YVariantType::Int64:
        // A wide integer keeps its low 32 bits, while floating values are rounded and clamped
        // below: 4294967301 gives 5 as an Int64 but 2147483647 as a Double.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number.int64Value)));
    case YVariantType::Int32:
        return number.int32Value;
    case YVariantType::Int16:
        return number.int16Value;
    case YVariantType::Int8:
        return number.int8Value;
    case YVariantType::Float:
        return ClampToInt32(RoundToInt64(static_cast<double>(number.floatValue)));
    case YVariantType::Double:
        return ClampToInt32(RoundToInt64(number.doubleValue));
    case YVariantType::String:
        // Accumulated in 32 bits, so a long digit text wraps like the Int64 case and is not
        // clamped.
        return static_cast<int32_t>(ParseIntegerText<uint32_t>(text.GetRef()));
    case YVariantType::Buffer:
        break;
    }
    return 0;
}

int64_t YVariant::GetInt64() const noexcept
{
    switch (type)
    {
    case YVariantType::Int64:
        return number.int64Value;
    case YVariantType::Int32:
        return number.int32Value;
    case YVariantType::Int16:
        return number.int16Value;
    case YVariantType::Int8:
        return number.int8Value;
    case YVariantType::Float:
        return RoundToInt64(static_cast<double>(number.floatValue));
    case YVariantType::Double:
        return RoundToInt64(number.doubleValue);
    case YVariantType::String:
        return static_cast<int64_t>(ParseIntegerText<uint64_t>(text.GetRef()));
    case YVariantType::Buffer:
        break;
    }
    return 0;
}

float YVariant::GetFloat() const noexcept
{
    if (type == YVariantType::Float)
        return number.floatValue;
    return static_cast<float>(GetDouble());
}

double YVariant::GetDouble() const noexcept
{
    switch (type)
    {
    case YVariantType::Int64:
        return static_cast<double>(number.int64Value);
    case YVariantType::Int32:
        return number.int32Value;
    case YVariantType::Int16:
        return number.int16Value;
    case YVariantType::Int8:
        return number.int8Value;
    case YVariantType::Float:
        return number.floatValue;
    case YVariantType::Double:
        return number.doubleValue;
    case YVariantType::String:
        return text.ToDouble();
    case YVariantType::Buffer:
        break;
    }
    return 0.0;
}

YString YVariant::GetString() const
{
    switch (type)
    {
    case YVariantType::Int64:
    case YVariantType::Int32:
    case YVariantType::Int16:
    case YVariantType::Int8:
        return YString::FromInteger(GetInt64());
    case YVariantType::Float:
        return YString::FromDouble(static_cast<double>(number.floatValue), kFloatTextDecimals);
    case YVariantType::Double:
        return YString::FromDouble(number.doubleValue, kDoubleTextDigits);
    case YVariantType::String:
        return YString(text);
    case YVariantType::Buffer:
        break;
    }
    const int64_t size = buffer != nullptr ? buffer->size : 0;
    // One unit for the leading "$" that marks the text as encoded bytes, then the Base64 units. An
    // empty block gives "$" alone.
    const int64_t characters = 1 + GetBase64Length(size);
    // A framework string holds at most 2^30 units.
    if (characters > (int64_t{1} << 30))
        throw std::bad_alloc();
    YString result;
    result.Reserve(static_cast<int32_t>(characters));
    char16_t* units = result.GetWritableUnits();
    units[0] = u'$';
    const int64_t written = size > 0 ? EncodeBase64(buffer->data, size, units + 1) : 0;
    // The final length follows what the encoder wrote, not the reserved estimate.
    result.SetLength(static_cast<int32_t>(1 + written));
    return result;
}

void YVariant::AppendString(const YTextRef& value)
{
    if (type == YVariantType::String)
    {
        text.Append(value);
        return;
    }
    // Another type is dropped, not converted: appending "a" to the number 5 gives "a", not "5a".
    Clear();
    text.Assign(value);
}

void YVariant::SetData(const void* bytes, int64_t length, bool compress)
{
    // The old value goes first, so bytes must not point into this variant's own block. A length
    // below 1 leaves an empty String, not an empty Buffer, and a failure further down leaves the
    // same.
    Clear();
    if (length < 1)
        return;
    YBuffer block;
    if (compress)
    {
        YMemoryStream memory;
        YZlibStream deflater;
        deflater.Init(&memory, true, YZlibStream::kBestQuality);
        deflater.Write(bytes, length);
        // Finish writes the last compressed bytes into memory, so it has to run before the block
        // is detached; Terminate would raise without it.
        deflater.Finish();
        deflater.Terminate();
        block = memory.DetachBuffer();
    }
    else
    {
        block = YBuffer(length);
        std::memcpy(block.data, bytes, static_cast<size_t>(length));
    }
    AdoptBytes(std::move(block), compress);
}

int64_t YVariant::WriteToStream(YStream& stream, bool inflate, bool prefixCheck, int64_t maxBytes) const
{
    // Tested ahead of maxBytes, so a number raises even when nothing would be written.
    if (IsNumber())
        throw YException(YString::Literal("Not a buffer variant."));
    if (maxBytes <= 0)
        return 0;

    if (type == YVariantType::Buffer)
    {
        if (buffer == nullptr || buffer->size <= 0)
            return 0;
        if (!number.storedCompressed)
        {
            // Clipped to the limit: a block of 10 bytes with maxBytes 4 writes and returns 4.
            const int64_t count = buffer->size < maxBytes ? buffer->size : maxBytes;
            stream.Write(buffer->data, count);
            return count;
        }
        YMemoryStream compressed;
        compressed.AttachBuffer(static_cast<const void*>(buffer->data), buffer->size);
        YZlibStream inflater;
        // A block flagged as compressed is inflated whatever the inflate argument says; that
        // argument matters only for texts. The quality has no effect in this direction.
        inflater.Init(&compressed, false, YZlibStream::kBestQuality);
        return CopyStream(inflater, stream, maxBytes);
    }

    YMemoryStream decoded;
    DecodeBinaryText(decoded, YString(text), prefixCheck);
    // Decoding left the position behind the bytes it wrote; reading has to start at the first one.
    decoded.Seek(0, YStream::kSeekFromStart);
    if (inflate)
    {
        // Inflated into memory first: when the bytes turn out not to be a zlib stream, the
        // caller's stream has received nothing and gets the decoded bytes instead.
        YMemoryStream inflated;
        bool inflatedWell = true;
        try
        {
            YZlibStream inflater;
            inflater.Init(&decoded, false, YZlibStream::kBestQuality);
            CopyStream(inflater, inflated, maxBytes);
        }
        catch (const YException&)
        {
            inflatedWell = false;
        }
        if (inflatedWell)
        {
            inflated.Seek(0, YStream::kSeekFromStart);
            return CopyStream(inflated, stream, maxBytes);
        }
        // The failed attempt has already consumed part of the decoded bytes, so the plain copy
        // must begin again from the start.
        decoded.Seek(0, YStream::kSeekFromStart);
    }
    return CopyStream(decoded, stream, maxBytes);
}

int32_t YVariant::Compare(const YVariant& other) const
{
    if (type == other.type)
    {
        switch (type)
        {
        case YVariantType::Int64:
            return CompareOrder(number.int64Value, other.number.int64Value);
        case YVariantType::Int32:
            return CompareOrder(number.int32Value, other.number.int32Value);
        case YVariantType::Int16:
            return CompareOrder(number.int16Value, other.number.int16Value);
        case YVariantType::Int8:
            return CompareOrder(number.int8Value, other.number.int8Value);
        case YVariantType::Float:
        {
            const float difference = number.floatValue - other.number.floatValue;
            return CompareWithTolerance(static_cast<double>(difference));
        }
        case YVariantType::Double:
            return CompareWithTolerance(number.doubleValue - other.number.doubleValue);
        case YVariantType::String:
            return CompareNoAccent(text.GetRef(), other.text.GetRef());
        case YVariantType::Buffer:
        {
            const int64_t size = buffer != nullptr ? buffer->size : 0;
            const int64_t otherSize = other.buffer != nullptr ? other.buffer->size : 0;
            // The shorter block sorts first whatever its content. With equal sizes the stored
            // bytes decide, compressed or not; the flag is not looked at and nothing is inflated.
            if (size != otherSize)
                return size < otherSize ? -1 : 1;
            if (size <= 0)
                return 0;
            const int result = std::memcmp(buffer->data, other.buffer->data, static_cast<size_t>(size));
            // memcmp promises only a sign, which is reduced to -1, 0 or 1 like the other cases.
            return (result > 0) - (result < 0);
        }
        }
    }
    // With different types, one text or block is enough to compare both as texts, so the number 5
    // equals the text "5". A block takes part as its "$" text.
    if (!IsNumber() || !other.IsNumber())
        return CompareNoAccent(GetString().GetRef(), other.GetString().GetRef());
    // Mixed numbers meet as doubles, which are exact for integers only up to 2^53: Int64
    // 9007199254740993 equals Double 9007199254740992.
    return CompareWithTolerance(GetDouble() - other.GetDouble());
}

void YVariant::WriteYBX(YStreamWriteBuffer& writer) const
{
    // Letter and the largest fixed field.
    uint8_t head[1 + 8];
    uint8_t* end = head + 1;
    switch (type)
    {
    case YVariantType::Int64:
    case YVariantType::Int32:
    case YVariantType::Int16:
    case YVariantType::Int8:
    {
        // Integers go in the smallest signed width that holds them, whatever their type.
        const int64_t value = GetInt64();
        // Widths are tried from the widest down. An Int64 of 300 is written as '2', 0x2C, 0x01 and
        // reads back as an Int16, so the value survives but not its integer type; 127 still fits
        // one byte, 128 takes two.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        {
            head[0] = '8';
            end = WriteLittleEndian(head + 1, value);
        }
        else if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        {
            head[0] = '4';
            end = WriteLittleEndian(head + 1, static_cast<int32_t>(value));
        }
        else if (value < std::numeric_limits<int8_t>::min() || value > std::numeric_limits<int8_t>::max())
        {
            head[0] = '2';
            end = WriteLittleEndian(head + 1, static_cast<int16_t>(value));
        }
        else
        {
            head[0] = '1';
            end = WriteLittleEndian(head + 1, static_cast<int8_t>(value));
        }
        // end stands behind the field, so the letter is included: 2, 3, 5 or 9 bytes.
        writer.Append(head, end - head);
        return;
    }
    case YVariantType::Float:
        head[0] = 'f';
        end = WriteLittleEndian(head + 1, number.floatValue);
        writer.Append(head, end - head);
        return;
    case YVariantType::Double:
        head[0] = 'd';
        end = WriteLittleEndian(head + 1, number.doubleValue);
        writer.Append(head, end - head);
        return;
    case YVariantType::String:
    {
        const YString value(text);
        if (NeedsWideStorage(text))
        {
            const YBuffer bytes = EncodeUTF8(value, false);
            // The length field has 32 bits; a larger count would be cut off and the reader would
            // lose its place.
            if (bytes.size > std::numeric_limits<int32_t>::max())
                throw YException(YString::Literal("Data range not available."));
            head[0] = 'u';
            end = WriteLittleEndian(head + 1, static_cast<int32_t>(bytes.size));
            writer.Append(head, end - head);
            writer.Append(bytes.data, bytes.size);
        }
        else
        {
            // This form stores no length, so the closing zero has to go out with the text: "ab"
            // takes four bytes, 's', 'a', 'b' and 0.
            const YBuffer bytes = CopyToAnsi(value, true);
            head[0] = 's';
            writer.Append(head, 1);
            writer.Append(bytes.data, bytes.size);
        }
        return;
    }
    case YVariantType::Buffer:
    {
        const int64_t size = buffer != nullptr ? buffer->size : 0;
        const bool compressed = number.storedCompressed;
        // The letter tells the reader two things: upper case means a 64-bit length instead of a
        // 32-bit one, and z or Z means compressed bytes.
        if (size > std::numeric_limits<int32_t>::max())
        {
            head[0] = compressed ? 'Z' : 'B';
            end = WriteLittleEndian(head + 1, size);
        }
        else
        {
            head[0] = compressed ? 'z' : 'b';
            end = WriteLittleEndian(head + 1, static_cast<int32_t>(size));
        }
        writer.Append(head, end - head);
        if (size > 0)
            writer.Append(buffer->data, size);
        return;
    }
    }
}

int64_t YVariant::ReadYBX(const YBuffer& data, int64_t offset)
{
    // A failure later on leaves an empty String: each number case sets its type only after its
    // field has been read in full.
    Clear();
    data.CheckRange(offset, 1);
    const uint8_t letter = data.data[offset++];
    // The pointer argument only names the type to read and is never followed, so null will do.
    // Each call moves the captured offset past its field.
    const auto readField = [&]<typename T>(T*) {
        data.CheckRange(offset, sizeof(T));
        const T value = ReadLittleEndian<T>(data.data + offset);
        offset += sizeof(T);
        return value;
    };
    switch (letter)
    {
    case '1':
        number.int8Value = readField(static_cast<int8_t*>(nullptr));
        type = YVariantType::Int8;
        return offset;
    case '2':
        number.int16Value = readField(static_cast<int16_t*>(nullptr));
        type = YVariantType::Int16;
        return offset;
    case '4':
        number.int32Value = readField(static_cast<int32_t*>(nullptr));
        type = YVariantType::Int32;
        return offset;
    case '8':
        number.int64Value = readField(static_cast<int64_t*>(nullptr));
        type = YVariantType::Int64;
        return offset;
    case 'f':
        number.floatValue = readField(static_cast<float*>(nullptr));
        type = YVariantType::Float;
        return offset;
    case 'd':
        number.doubleValue = readField(static_cast<double*>(nullptr));
        type = YVariantType::Double;
        return offset;
    case 's':
    {
        const int64_t length = data.GetStringLength(offset);
        if (length > std::numeric_limits<int32_t>::max())
            throw YException(YString::Literal("Data range not available."));
        text.AssignAnsi(reinterpret_cast<const char*>(data.data + offset), static_cast<int32_t>(length));
        // The extra 1 steps over the closing zero, so the returned offset is where the next record
        // starts.
        return offset + length + 1;
    }
    case 'u':
    {
        const int64_t count = readField(static_cast<int32_t*>(nullptr));
        // The count comes from the data itself, so it is checked against the block before any byte
        // is decoded.
        data.CheckRange(offset, count);
        text = YShortString(DecodeUTF8(data.data + offset, count));
        return offset + count;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z':
    {
        const int64_t size = letter == 'b' || letter == 'z' ? readField(static_cast<int32_t*>(nullptr))
                                                           : readField(static_cast<int64_t*>(nullptr));
        // Checked before allocating, so a damaged length is refused without first reserving that
        // much memory.
        data.CheckRange(offset, size);
        YBuffer block(size);
        if (size > 0)
            std::memcpy(block.data, data.data + offset, static_cast<size_t>(size));
        AdoptBytes(std::move(block), letter == 'z' || letter == 'Z');
        return offset + size;
    }
    default:
        throw YException(YString::Literal("Unknown variant type."));
    }
}

void YVariant::AdoptBytes(YBuffer&& bytes, bool compressed)
{
    // Allocated before the old value is touched: if this fails, the variant keeps what it had.
    void* record = AllocateBufferRecord();
    ReleaseBuffer();
    text.Clear();
    buffer = ::new (record) YBuffer(std::move(bytes));
    type = YVariantType::Buffer;
    number.int64Value = 0;
    // Set after number has been zeroed, so nothing of an earlier value remains beside the flag.
    number.storedCompressed = compressed;
}

void YVariant::ReleaseBuffer() noexcept
{
    if (buffer == nullptr)
        return;
    // The block was built by placement new in a pooled record, so its destructor and the return of
    // the record are separate steps, in this order. The null afterwards makes a repeated call
    // harmless.
    buffer->~YBuffer();
    FreeBufferRecord(buffer);
    buffer = nullptr;
}

} // namespace corvale
