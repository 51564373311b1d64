#include "reverb/feedback/YSplitDelayLine.h"

#include "dsp/delay/YDelayLine.h"
#include "dsp/delay/YLineStretchBudget.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>

namespace corvale
{

bool YSplitDelayLine::SetLength(int32_t newLength)
{
    const int32_t wanted = newLength > 1 ? newLength : 1;
    if (wanted == length)
        return false;
    // A stretch over the thread's budget waits for a later pass, the line left as it is.
    if (!silent && length > 0 && !TakeLineStretchBudget(std::max(wanted, length)))
        return false;
    // Room first, so that a failed allocation leaves the line as it was. The ring is turned in
    // place, so a line needs no more room than its longest length (a reserve holds).
    const int32_t oldLength = length;
    // Charged for the storage a line holding only the storage charged since its last clear would
    // add (kept storage is charged again as a fresh line's would be).
    if (chargedCount < wanted)
        ChargeAlgorithmStorage(StorageBytesFor(wanted) - StorageBytesFor(chargedCount));
    // Storage a clear kept (zeros) serves a line sized the same again; a line sized otherwise
    // starts from fresh storage, as a new line does.
    if (chargedCount == 0 && storage.Count() != wanted)
        storage.Clear();
    if (storage.Count() < wanted)
        storage.SetCount(wanted);
    chargedCount = std::max(chargedCount, wanted);
    float* data = storage.Data();
    if (silent)
    {
        // Nothing written since the line was cleared: the storage holds zeros (it comes zeroed,
        // or the clear zeroed what was written,
        // and nothing wrote it), so it stays silent at any length without a pass over it (a
        // build sizes many fresh lines twice).
        (void)data;
        length = wanted;
        writePosition = 0;
        readPosition = 0;
        return true;
    }
    if (writePosition > 0)
    {
        // Oldest sample first: the samples from the write position on come to the front.
        std::rotate(data, data + writePosition, data + oldLength);
        writePosition = 0;
    }
    if (oldLength == 0)
        platform::ZeroFloats(data, wanted);
    else
        StretchBufferLinear(data, oldLength, wanted);
    if (wanted < oldLength && wanted >= kShrinkStorageLength)
    {
        storage.SetCount(wanted);
        chargedCount = wanted;
    }
    writtenCount = std::max({writtenCount, oldLength, wanted});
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
    silent = false;
}

void YSplitDelayLine::Touch(int32_t count) const noexcept
{
    if (length > storage.Count())
        return;
    TouchRing(storage.Data(), length, readPosition, count);
    TouchRing(storage.Data(), length, writePosition, count);
}

void YSplitDelayLine::Clear() noexcept
{
    // Only what was written since the last clear is zeroed: writes stay within the lengths the
    // line had meanwhile, stretches within the longer of their two lengths.
    if (!silent)
        platform::ZeroFloats(storage.Data(), std::min(std::max(writtenCount, length), storage.Count()));
    writtenCount = 0;
    chargedCount = 0;
    silent = true;
    length = 0;
    writePosition = 0;
    readPosition = 0;
}

} // namespace corvale
