#include "dsp/delay/YDelayLine.h"

#include "dsp/delay/YDelayLineStretch.h"
#include "dsp/delay/YLineStretchBudget.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvale
{

namespace
{

// Pieces of the in-place path: long delays move 128 samples at a time through a stack buffer,
// medium ones 16; shorter delays or blocks exchange sample by sample.
constexpr int32_t kLongPieceSamples = 128;
constexpr int32_t kShortPieceSamples = 16;
// Rings up to this length run blocks longer than the ring sample by sample.
constexpr int32_t kShortRingSamples = 15;

// Whether every sample holds the bits of +0.0, looked at in pieces so that live audio answers at
// its first piece.
bool HoldsOnlyPositiveZeros(const float* buffer, int32_t count) noexcept
{
    constexpr int32_t kPiece = 64;
    int32_t i = 0;
    for (; i + kPiece <= count; i += kPiece)
    {
        uint32_t bits = 0;
        for (int32_t k = 0; k < kPiece; ++k)
        {
            uint32_t word = 0;
            std::memcpy(&word, buffer + i + k, sizeof(word));
            bits |= word;
        }
        if (bits != 0)
            return false;
    }
    uint32_t bits = 0;
    for (; i < count; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, buffer + i, sizeof(word));
        bits |= word;
    }
    return bits == 0;
}

} // namespace

namespace kernels::sse2
{

// The scalar body of the stretch's inner run (see kernels::avx2::StretchLinearRun).
void StretchLinearRun(float* buffer, int32_t first, int32_t last, double ratio, int32_t) noexcept
{
    if (ratio > 1.0)
    {
        for (int32_t i = first; i <= last; ++i)
            buffer[i] = StretchLinearValue(buffer, i, ratio);
    }
    else
    {
        for (int32_t i = last; i >= first; --i)
            buffer[i] = StretchLinearValue(buffer, i, ratio);
    }
}

} // namespace kernels::sse2

namespace
{

using StretchLinearRunKernel = void(float* buffer, int32_t first, int32_t last, double ratio, int32_t size);

// The AVX-512 level runs the AVX2 body: the run is bound by its loads.
CORVALE_KERNEL_ENTRY YKernelEntry<StretchLinearRunKernel> stretchLinearRunEntry{
    YKernelDispatcher<stretchLinearRunEntry>::Call, kernels::sse2::StretchLinearRun,
    kernels::avx2::StretchLinearRun, kernels::avx2::StretchLinearRun};

} // namespace

void StretchBufferLinear(float* buffer, int32_t n, int32_t m) noexcept
{
    if (m < 2 || n == m || n <= 0)
        return;
    // A silent buffer (a ring cleared by a resume and not yet written, a tail decayed to zero)
    // stretches to zeros: every value the walk below writes is +0.0 then. Only the room it grows
    // into needs them. (A -0.0 takes the walk, which writes +0.0 over it.)
    if (HoldsOnlyPositiveZeros(buffer, n))
    {
        if (m > n)
            platform::ZeroFloats(buffer + n, m - n);
        return;
    }
    if (n == 1)
    {
        std::fill(buffer + 1, buffer + m, buffer[0]);
        return;
    }
    const double ratio = static_cast<double>(n - 1) * (1.0 / static_cast<double>(m - 1));
    if (n > m)
    {
        // Every new value i reads old values at or after i: upwards, the last old value kept
        // aside for the last new one.
        const float last = buffer[n - 1];
        if (m > 2)
            stretchLinearRunEntry(buffer, 1, m - 2, ratio, n);
        buffer[m - 1] = last;
    }
    else
    {
        // Every new value i reads old values at or before i: downwards.
        buffer[m - 1] = buffer[n - 1];
        if (m > 2)
            stretchLinearRunEntry(buffer, 1, m - 2, ratio, m);
    }
}

bool YDelayLine::SetLength(int32_t newLength)
{
    const int32_t ringLength = newLength >= 2 ? newLength : 1;
    if (ringLength == length)
    {
        requestedLength = newLength;
        return false;
    }
    // A stretch over the thread's budget waits for a later pass, the line left as it is.
    if (!silent && !TakeLineStretchBudget(std::max(ringLength, length)))
        return false;
    TakeClearedStorage(ringLength);
    // Storage first, so that a failed allocation leaves the line as it was.
    if (storage.Count() < ringLength)
        storage.SetCount(ringLength);
    requestedLength = newLength;

    const int32_t oldLength = length;
    StretchRing(ringLength);
    if (ringLength < oldLength && ringLength >= kShrinkStorageLength && storage.Count() > reservedLength)
        storage.SetCount(std::max(ringLength, reservedLength));
    return true;
}

bool YDelayLine::SetLengthWithinStorage(int32_t newLength) noexcept
{
    const int32_t ringLength = newLength >= 2 ? newLength : 1;
    if (ringLength != length && storage.Count() < ringLength)
        return false;
    requestedLength = newLength;
    if (ringLength != length)
        StretchRing(ringLength);
    return true;
}

void YDelayLine::StretchRing(int32_t ringLength) noexcept
{
    cleared = false;
    if (silent)
    {
        // Zeros stretch to zeros.
        position = 0;
        length = ringLength;
        return;
    }
    const int32_t oldLength = length;
    writtenCount = std::max({writtenCount, oldLength, ringLength});
    float* data = storage.Data();
    if (position > 0)
    {
        // Oldest sample first.
        std::rotate(data, data + position, data + oldLength);
        position = 0;
    }
    StretchBufferLinear(data, oldLength, ringLength);
    length = ringLength;
}

void YDelayLine::TakeClearedStorage(int32_t ringLength) noexcept
{
    if (!cleared)
        return;
    cleared = false;
    if (storage.Count() != ringLength)
        storage.Clear();
}

void YDelayLine::Reserve(int32_t newLength)
{
    TakeClearedStorage(newLength);
    if (storage.Count() < newLength)
        storage.SetCount(newLength);
    reservedLength = std::max(reservedLength, newLength);
}

bool YDelayLine::MakeRoom(int32_t newLength) noexcept
{
    const int32_t ringLength = newLength >= 2 ? newLength : 1;
    if (ringLength <= storage.Count())
        return true;
    if (growth == YStorageGrowth::Spares)
    {
        // The stored samples move over: the ring in use stays as it is until its length changes.
        if (storage.Capacity() < ringLength &&
            !YSpareArrays<YFloatArray>::Get().GrowInto(storage, ringLength, true))
            return false;
        return storage.SetCountWithinCapacity(ringLength);
    }
    if (growth == YStorageGrowth::InPlace)
    {
        try
        {
            storage.SetCount(ringLength);
        }
        catch (...)
        {
            return false;
        }
        return true;
    }
    return false;
}

bool YDelayLine::MakeRoomWithinCapacity(int32_t newLength) noexcept
{
    const int32_t ringLength = newLength >= 2 ? newLength : 1;
    if (ringLength <= storage.Count())
        return true;
    return storage.SetCountWithinCapacity(ringLength);
}

void YDelayLine::AdoptStorage(YFloatArray& fresh) noexcept
{
    if (fresh.Count() <= storage.Count())
        return;
    // Only what may be non-zero moves: the rest of the fresh storage is zero already.
    if (!silent)
    {
        const int32_t live = std::min(std::max(writtenCount, length), storage.Count());
        if (live > 0)
            platform::CopyFloats(storage.Data(), fresh.Data(), live);
    }
    std::swap(storage, fresh);
    cleared = false;
}

void YDelayLine::KeepSparesFor(int32_t newLength)
{
    if (newLength > 0)
        YSpareArrays<YFloatArray>::Get().KeepFor(newLength);
}

bool YDelayLine::ResetLength(int32_t newLength) noexcept
{
    const int32_t ringLength = newLength >= 2 ? newLength : 1;
    if ((newLength == requestedLength && length > 0) || !MakeRoom(ringLength))
        return false;
    // Samples beyond the new ring stay as they were.
    if (!silent)
        writtenCount = std::max(writtenCount, length);
    cleared = false;
    requestedLength = newLength;
    length = ringLength;
    position = 0;
    platform::ZeroFloats(storage.Data(), ringLength);
    return true;
}

void YDelayLine::Empty() noexcept
{
    // Nothing beyond the lengths the line held while it was not silent was written.
    if (!silent)
        platform::ZeroFloats(storage.Data(), std::min(std::max(writtenCount, length), storage.Count()));
    silent = true;
    writtenCount = 0;
    length = 0;
    requestedLength = 0;
    position = 0;
}

void YDelayLine::Clear() noexcept
{
    Empty();
    reservedLength = 0;
    growth = YStorageGrowth::None;
    cleared = true;
}

void TouchRing(const float* ring, int32_t length, int32_t start, int32_t count) noexcept
{
    if (ring == nullptr || length <= 0 || count <= 0)
        return;
    count = std::min(count, length);
    start %= length;
    if (start < 0)
        start += length;
    ForEachRingStretch(ring, length, start, count, [](const float* stretch, int32_t, int32_t n) {
        platform::TouchBytes(stretch, sizeof(float) * size_t(n));
    });
}

void YDelayLine::Touch(int32_t count, int32_t behind) const noexcept
{
    if (length <= storage.Count())
        TouchRing(storage.Data(), length, position - behind, count);
}

// A chunk mostly lies inside the ring: one copy then, the wrapped part only when there is one.
void ReadRing(const float* ring, int32_t length, int32_t position, float* destination, int32_t count) noexcept
{
    const int32_t first = std::min(count, length - position);
    if (first > 0)
        std::memcpy(destination, ring + position, sizeof(float) * size_t(first));
    if (first < count)
        std::memcpy(destination + first, ring, sizeof(float) * size_t(count - first));
}

int32_t WriteRing(float* ring, int32_t length, int32_t position, const float* source, int32_t count) noexcept
{
    const int32_t first = std::min(count, length - position);
    if (first > 0)
        std::memcpy(ring + position, source, sizeof(float) * size_t(first));
    if (first < count)
        std::memcpy(ring, source + first, sizeof(float) * size_t(count - first));
    position += count;
    return position >= length ? position - length : position;
}

void YDelayLine::ReadBlock(float* destination, int32_t count) const noexcept
{
    ReadRing(storage.Data(), length, position, destination, count);
}

void YDelayLine::WriteBlock(const float* source, int32_t count) noexcept
{
    silent = false;
    if (count == length)
    {
        platform::CopyFloats(source, storage.Data(), count);
        position = 0;
        return;
    }
    position = WriteRing(storage.Data(), length, position, source, count);
}

void YDelayLine::ProcessPiece(const float* input, float* output, int32_t count) noexcept
{
    ReadBlock(output, count);
    WriteBlock(input, count);
}

void YDelayLine::Process(const float* input, float* output, int32_t count) noexcept
{
    if (count <= 0)
        return;
    if (requestedLength <= 0 || length == 0)
    {
        if (input != output)
            platform::CopyFloats(input, output, count);
        return;
    }
    if (input == output)
    {
        ProcessInPlace(output, count);
        return;
    }
    if (count <= length)
    {
        ProcessPiece(input, output, count);
        return;
    }
    if (length > kShortRingSamples)
    {
        for (int32_t done = 0; done < count; done += length)
            ProcessPiece(input + done, output + done, std::min(length, count - done));
        return;
    }
    silent = false;
    float* ring = storage.Data();
    for (int32_t i = 0; i < count; ++i)
    {
        output[i] = ring[position];
        ring[position] = input[i];
        if (++position == length)
            position = 0;
    }
}

void YDelayLine::ProcessInPlaceThrough(float* buffer, int32_t count, int32_t piece) noexcept
{
    alignas(64) float scratch[kLongPieceSamples];
    silent = false;
    float* ring = storage.Data();
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min({piece, count - done, length - position});
        platform::CopyFloats(ring + position, scratch, n);
        platform::CopyFloats(buffer + done, ring + position, n);
        platform::CopyFloats(scratch, buffer + done, n);
        done += n;
        position += n;
        if (position == length)
            position = 0;
    }
}

void YDelayLine::ProcessInPlace(float* buffer, int32_t count) noexcept
{
    if (count <= 0 || requestedLength <= 0 || length == 0)
        return;
    if (count >= kLongPieceSamples && length >= kLongPieceSamples)
    {
        ProcessInPlaceThrough(buffer, count, kLongPieceSamples);
        return;
    }
    if (count >= kShortPieceSamples && length >= kShortPieceSamples)
    {
        ProcessInPlaceThrough(buffer, count, kShortPieceSamples);
        return;
    }
    silent = false;
    float* ring = storage.Data();
    for (int32_t i = 0; i < count; ++i)
    {
        std::swap(buffer[i], ring[position]);
        if (++position == length)
            position = 0;
    }
}

} // namespace corvale
