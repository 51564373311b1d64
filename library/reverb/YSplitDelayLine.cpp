#include "reverb/YSplitDelayLine.h"

#include "dsp/YDelayLine.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

bool YSplitDelayLine::SetLength(int32_t newLength)
{
    const int32_t wanted = newLength > 1 ? newLength : 1;
    if (wanted == length)
        return false;
    // Room first, so that a failed allocation leaves the line as it was.
    const int32_t oldLength = length;
    const int32_t unwrapRoom = writePosition > 0 ? oldLength + writePosition : 0;
    const int32_t room = std::max(unwrapRoom, wanted);
    if (storage.Count() < room)
        storage.SetCount(room);
    float* data = storage.Data();
    if (writePosition > 0)
    {
        // Oldest sample first: the samples before the write position go behind the ring, then the
        // whole ring moves down to index 0.
        platform::CopyFloats(data, data + oldLength, writePosition);
        platform::MoveFloats(data + writePosition, data, oldLength);
        writePosition = 0;
    }
    if (oldLength == 0)
        platform::ZeroFloats(data, wanted);
    else
        StretchBufferLinear(data, oldLength, wanted);
    if (wanted < oldLength && wanted >= kShrinkStorageLength)
        storage.SetCount(wanted);
    length = wanted;
    readPosition = 0;
    return true;
}

void YSplitDelayLine::Read(float* destination, int32_t count) noexcept
{
    ReadRing(storage.Data(), length, readPosition, destination, count);
    readPosition += count;
    if (readPosition >= length)
        readPosition -= length;
}

void YSplitDelayLine::Write(const float* source, int32_t count) noexcept
{
    writePosition = WriteRing(storage.Data(), length, writePosition, source, count);
}

void YSplitDelayLine::Clear() noexcept
{
    storage.Clear();
    length = 0;
    writePosition = 0;
    readPosition = 0;
}

} // namespace corvale
