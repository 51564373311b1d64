/*
 * Supplies the default behaviour of a byte stream and the helpers that work on any stream. Basic
 * operations raise a "not implemented" error until a derived class overrides them, while line
 * reading, text writing, zero runs and forward seeking are composed from virtual calls such as
 * Read, Write and GetPosition. The free functions build on the same interface and differ in how
 * they take a short read: CopyStream stops at it, whereas ReadExactly and ReadStreamText carry on
 * until a read gives nothing.
 */
#include "io/streams/YStream.h"

#include "core/strings/YBuffer.h"
#include "core/YException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace corvale
{

namespace
{

constexpr int64_t kSkipPieceBytes = 1024;
constexpr int64_t kZeroPieceBytes = 1024;
constexpr int64_t kCopyPieceBytes = 65536;
constexpr int64_t kTextPieceBytes = 256;

// a + b without signed overflow: saturates at the int64 limits.
int64_t SaturatingAdd(int64_t a, int64_t b) noexcept
{
    int64_t sum = 0;
    // Addition overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

[[noreturn]] void RaiseInvalidSeekOrigin()
{
    throw YException(YString::Literal("Invalid seek origin."), kErrorInvalidArgument);
}

} // namespace

YStream::~YStream() = default;

void YStream::RaiseNotImplemented(const char* service)
{
    YString message(YString::Literal("Service \""));
    message.Append(service);
    message.Append("\" is not implemented.");
    throw YException(message, kErrorNotImplemented);
}

YStream* YStream::GetSubStream()
{
    RaiseNotImplemented("return substream");
}

void YStream::Write(const void*, int64_t)
{
    RaiseNotImplemented("write to stream");
}

void YStream::WriteZeros(int64_t count)
{
    static constexpr uint8_t kZeros[kZeroPieceBytes] = {};
    while (count > 0)
    {
        // A count of 2500 goes out as pieces of 1024, 1024 and 452.
        const int64_t piece = std::min(count, kZeroPieceBytes);
        Write(kZeros, piece);
        count -= piece;
    }
}

int64_t YStream::Read(void*, int64_t)
{
    RaiseNotImplemented("read from stream");
}

int32_t YStream::ReadLine(char* buffer, int64_t capacity)
{
    // Without room for the terminator nothing may be written; behave like the memory stream.
    if (capacity < 0)
        throw YException(YString::Literal("Trying to read a string of negative size."));
    if (capacity == 0)
        return kLineEnded;

    // Changes to kLineEnded once a byte is stored, so a last line without a line feed still counts
    // as a line, while a stream that gives nothing, or only carriage returns, reports its end.
    int32_t result = kLineStreamEnded;
    int64_t stored = 0;
    // One place is kept for the terminator. With capacity 1 nothing is read and the buffer is
    // reported full.
    while (capacity - stored > 1)
    {
        uint8_t byte = 0;
        if (Read(&byte, 1) <= 0)
        {
            buffer[stored] = 0;
            return result;
        }
        if (byte == 13)
            continue;
        if (byte == 0 || byte == 10)
        {
            buffer[stored] = 0;
            return kLineEnded;
        }
        buffer[stored++] = static_cast<char>(byte);
        result = kLineEnded;
    }
    buffer[stored] = 0;
    return kLineBufferFull;
}

void YStream::WriteText(const YString& text)
{
    if (const char* literal = text.GetLiteral())
    {
        Write(literal, text.GetLength());
        return;
    }
    const YBuffer bytes = EncodeUTF8(text, false);
    Write(bytes.data, bytes.size);
}

void YStream::WriteLine(const YString& text)
{
    static constexpr uint8_t kLineEnd[2] = {13, 10};
    WriteText(text);
    Write(kLineEnd, 2);
}

// Seeking from the current position needs only Read; the other origins also need GetPosition, and
// the end origin GetSize, and raise where the stream lacks them. From position 100, offset 150
// from the start gives a distance of 50.
int64_t YStream::Seek(int64_t offset, int32_t origin)
{
    int64_t distance = 0;
    switch (origin)
    {
    case kSeekFromStart:
        distance = SaturatingAdd(offset, -GetPosition());
        break;
    case kSeekFromCurrent:
        distance = offset;
        break;
    case kSeekFromEnd:
        distance = SaturatingAdd(SaturatingAdd(offset, GetSize()), -GetPosition());
        break;
    default:
        RaiseInvalidSeekOrigin();
    }
    if (distance < 0)
        RaiseNotImplemented("backward seek in a stream");

    uint8_t scratch[kSkipPieceBytes];
    while (distance > 0)
    {
        const int64_t piece = std::min(distance, kSkipPieceBytes);
        const int64_t got = Read(scratch, piece);
        // A short read is taken as the end of the stream: the skip stops there without an error,
        // so a caller that must know where it landed has to ask for the position.
        if (got < piece)
            break;
        distance -= piece;
    }
    return 0;
}

int64_t YStream::GetPosition()
{
    RaiseNotImplemented("get stream position");
}

void YStream::Flush()
{
    RaiseNotImplemented("flush stream");
}

bool YStream::IsEnd()
{
    RaiseNotImplemented("end of stream test");
}

void YStream::Truncate()
{
    RaiseNotImplemented("truncate stream");
}

int64_t YStream::GetSize()
{
    RaiseNotImplemented("stream size detection");
}

bool YStream::IsOpen()
{
    return true;
}

// The size must not be negative, as clamping needs ordered bounds. With size 100, -30 from the end
// gives 70 and 130 from the start gives 100. The saturating sums keep a huge offset on its own
// side, so it clamps to the right end.
int64_t YStream::ResolveClampedSeek(int64_t offset, int32_t origin, int64_t position, int64_t size)
{
    int64_t target = 0;
    switch (origin)
    {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        target = SaturatingAdd(offset, position);
        break;
    case kSeekFromEnd:
        target = SaturatingAdd(offset, size);
        break;
    default:
        RaiseInvalidSeekOrigin();
    }
    return std::clamp<int64_t>(target, 0, size);
}

// --- Free functions ------------------------------------------------------------------------------

int64_t CopyStream(YStream& source, YStream& target, int64_t maximum)
{
    // Only the bytes a read gave are passed on: the piece needs no zeroing first.
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t(kCopyPieceBytes));
    int64_t total = 0;
    while (maximum > 0)
    {
        const int64_t got = source.Read(buffer.get(), std::min(maximum, kCopyPieceBytes));
        if (got > 0)
        {
            target.Write(buffer.get(), got);
            total += got;
            maximum -= got;
        }
        // A maximum of 100000 is read as 65536 and then 34464, where the copy ends. A source that
        // answers short earlier also ends it, so the returned total tells what was really copied.
        if (got != kCopyPieceBytes)
            break;
    }
    return total;
}

bool ReadTextLine(YStream& stream, YString& line)
{
    line.Clear();
    char piece[kTextPieceBytes];
    int32_t result = YStream::kLineEnded;
    do
    {
        // Each piece holds at most 255 bytes plus the terminator: a line of 300 bytes arrives as
        // 255 with the buffer full, then 45.
        result = stream.ReadLine(piece, kTextPieceBytes);
        // Each byte is widened to the unit of the same value, up to the terminating zero.
        const void* end = std::memchr(piece, 0, kTextPieceBytes);
        const auto length = static_cast<int32_t>(end != nullptr ? static_cast<const char*>(end) - piece : 0);
        line.Append(YTextRef{piece, length, false, false, false});
    } while (result == YStream::kLineBufferFull);
    // When the stream ends right after exactly 255 bytes, the second call reports the end although
    // the line has text; the length test keeps that line. An empty line ended by a line feed also
    // counts.
    return result != YStream::kLineStreamEnded || !line.IsEmpty();
}

YString ReadLineFromStream(YStream& stream)
{
    YString line;
    if (!ReadTextLine(stream, line))
        throw YException(YString::Literal("Could not load a line from stream."), kErrorStream);
    return line;
}

YString ReadStreamText(YStream& stream, bool fromStart)
{
    if (fromStart)
        stream.Seek(0, YStream::kSeekFromStart);
    YString text;
    uint8_t piece[kTextPieceBytes];
    char16_t units[kTextPieceBytes];
    for (;;)
    {
        // The cap keeps the loop below inside both arrays even if a stream answers more than was
        // asked.
        const int64_t got = std::min(stream.Read(piece, kTextPieceBytes), kTextPieceBytes);
        if (got < 1)
            break;
        // Zero bytes must become line feeds before the control characters are removed, or the
        // breaks they stand for would vanish.
        for (int64_t i = 0; i < got; ++i)
            units[i] = piece[i] == 0 ? u'\n' : static_cast<char16_t>(piece[i]);
        text.Append(std::u16string_view(units, static_cast<size_t>(got)));
    }
    text.RemoveControlCharacters();
    return text;
}

void RaiseStreamReadError()
{
    throw YException(YString::Literal("Could not read the required data from stream."), kErrorStream);
}

// Short reads are joined until the count is reached. On failure the buffer may be partly filled
// and the stream has moved on by that much.
void ReadExactly(YStream& stream, void* buffer, int64_t count)
{
    if (count <= 0)
        return;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count)
    {
        const int64_t got = stream.Read(out + done, count - done);
        if (got <= 0)
            RaiseStreamReadError();
        done += std::min(got, count - done);
    }
}

// A position beyond the end gives 0, while -1 is kept for "unknown", so callers must test for it
// before comparing. Only YException is turned into -1; other exceptions pass through.
int64_t GetAvailableBytes(YStream& stream)
{
    try
    {
        const int64_t size = stream.GetSize();
        const int64_t position = stream.GetPosition();
        if (size < 0 || position < 0)
            return -1;
        return std::max<int64_t>(0, size - position);
    }
    catch (const YException&)
    {
        return -1;
    }
}

} // namespace corvale
