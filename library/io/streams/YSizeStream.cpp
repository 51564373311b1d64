/*
 * Limits another stream to a fixed number of bytes, keeping its own position that counts from the
 * window's start. Reads and writes go to wherever the wrapped stream currently stands, without
 * seeking first, so moving that stream from outside while the window is in use shifts the data.
 * Attach sets the binding that the other operations test, and while there is none they fall back
 * to the base class.
 */
#include "io/streams/YSizeStream.h"

#include "core/YException.h"

#include <algorithm>

namespace corvale
{

YSizeStream::~YSizeStream()
{
    Release();
}

void YSizeStream::Attach(YStream* stream, int64_t windowSize, bool isSeekable, bool ownsStream)
{
    if (windowSize < 0)
        throw YException(YString::Literal("Invalid size of the stream window."), kErrorInvalidArgument);
    // Binding the same stream again must not release it, since an owned one would be deleted just
    // before its reuse.
    if (stream != wrapped)
        Release();
    // Asked before anything changes, so a failing position query leaves the window as it was.
    const int64_t streamStart = stream != nullptr && isSeekable ? stream->GetPosition() : 0;
    wrapped = stream;
    owns = ownsStream;
    seekable = isSeekable;
    start = streamStart;
    position = 0;
    size = windowSize;
}

void YSizeStream::Release() noexcept
{
    if (owns)
        delete wrapped;
    wrapped = nullptr;
    owns = false;
    seekable = false;
    start = 0;
    position = 0;
    size = 0;
}

YStream* YSizeStream::GetSubStream()
{
    if (wrapped == nullptr)
        return YStream::GetSubStream();
    return wrapped;
}

void YSizeStream::Write(const void* bytes, int64_t count)
{
    if (wrapped == nullptr)
        return YStream::Write(bytes, count);
    if (count < 0)
        throw YException(YString::Literal("Trying to write a block of negative size."));
    const int64_t room = size - position;
    const int64_t fitting = std::min(count, room);
    if (fitting > 0)
    {
        // With size 10 and position 8, a count of 5 writes 2 bytes, moves to 10 and then raises
        // below. If the wrapped write throws, the position stays.
        wrapped->Write(bytes, fitting);
        position += fitting;
    }
    if (count > room)
        throw YException(YString::Literal("The stream cannot be written, because its size is out of range."),
                         kErrorStream);
}

int64_t YSizeStream::Read(void* buffer, int64_t count)
{
    if (wrapped == nullptr)
        return YStream::Read(buffer, count);
    if (count < 0)
        throw YException(YString::Literal("Trying to read a block of negative size."));
    const int64_t wanted = std::min(count, size - position);
    if (wanted <= 0)
        return 0;
    // A wrapped stream never moves the window beyond its end, whatever it answers.
    const int64_t got = std::clamp<int64_t>(wrapped->Read(buffer, wanted), 0, wanted);
    position += got;
    return got;
}

int64_t YSizeStream::Seek(int64_t offset, int32_t origin)
{
    if (wrapped == nullptr)
        return YStream::Seek(offset, origin);
    if (!seekable)
    {
        // The offset is compared as a position from the window's start; the origin is not
        // consulted.
        if (offset == position)
            return position;
        throw YException(YString::Literal("Seeking operation is forbidden for the size-stream."), kErrorStream);
    }
    const int64_t target = ResolveClampedSeek(offset, origin, position, size);
    // A window starting at 40 with size 100, sought to -10 from its end, has target 90 and moves
    // the wrapped stream to 130. The position follows only once that seek has succeeded.
    const int64_t answer = wrapped->Seek(start + target, kSeekFromStart);
    position = target;
    return answer;
}

void YSizeStream::Flush()
{
    if (wrapped == nullptr)
        return YStream::Flush();
    wrapped->Flush();
}

} // namespace corvale
