#include "processors/YChannelDelay.h"

#include "dsp/delay/YDelayLine.h"
#include "dsp/signals/YSpareArrays.h"
#include "platform/BlockCode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace corvale
{

namespace
{

// The smallest power of two greater than n (n >= 1).
int32_t RingSizeFor(int32_t n)
{
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n) + 1u));
}

using YChannelDelaySpares = YSpareArrays<YArray<float, 0, YHeapKind::Aligned32>>;

} // namespace

void YChannelDelay::KeepSparesFor(int32_t samples)
{
    if (samples > 0)
        YChannelDelaySpares::Get().KeepFor(RingSizeFor(samples));
}

int32_t YChannelDelay::GetSpareCount() noexcept
{
    return YChannelDelaySpares::Get().CountSpares();
}

int32_t YChannelDelay::GetSpareRingSize() noexcept
{
    return YChannelDelaySpares::Get().GetSpareSize();
}

void YChannelDelay::WaitForSpares()
{
    YChannelDelaySpares::Get().WaitForTopUp();
}

void YChannelDelay::SetSpareScheduler(YTaskScheduler* scheduler) noexcept
{
    YChannelDelaySpares::Get().SetScheduler(scheduler);
}

bool YChannelDelay::TakeSpare(int32_t ring) noexcept
{
    // Only the live samples move, each once: from the reader (the gliding one while a glide runs)
    // to the writer, with the guard an interpolating read may touch past it. A ring wrapping at its
    // end keeps the piece before the end where it is and takes the piece from index 0 on past the
    // old end, where the writer goes on (the new ring is at least twice the old one), so nothing is
    // rotated. The rest of the spare is zero already (written where it was made): the whole of it
    // counts as cleared room, so the ring grows over it without clearing it in this block.
    const int32_t oldRing = ringSize;
    const bool live = length > 0 && oldRing > 0;
    const int32_t reader = glideRemaining > 0 ? static_cast<int32_t>(glidePosition) : readPosition;
    const bool wraps = live && writePosition < reader;
    if (!live)
        aside.Retire();
    else if (AdoptAside(ring, reader, wraps))
    {
        if (wraps)
            writePosition += oldRing;
        storage.AdoptCountWithinCapacity(storage.Capacity());
        return true;
    }
    const auto place = [&](const YAlignedFloats& old, YAlignedFloats& spare) noexcept {
        if (!live)
            return;
        const float* from = old.Data();
        float* to = spare.Data();
        if (!wraps)
        {
            const int32_t end = std::min(writePosition + kFillGuardSamples, oldRing);
            std::copy(from + reader, from + end, to + reader);
            return;
        }
        std::copy(from + reader, from + oldRing, to + reader);
        std::copy(from, from + std::min(writePosition + kFillGuardSamples, reader), to + oldRing);
    };
    if (!YChannelDelaySpares::Get().GrowPlacing(storage, ring, place))
        return false;
    if (wraps)
        writePosition += oldRing;
    storage.AdoptCountWithinCapacity(storage.Capacity());
    return true;
}

YChannelDelay::YAside& YChannelDelay::YAside::operator=(YAside&& other) noexcept
{
    if (this != &other)
    {
        Retire();
        spare = std::exchange(other.spare, nullptr);
        retiredSlot = std::exchange(other.retiredSlot, -1);
        ring = other.ring;
        unmirrored = other.unmirrored;
        writtenAtStep = other.writtenAtStep;
        idleCalls = other.idleCalls;
    }
    return *this;
}

void YChannelDelay::YAside::Retire() noexcept
{
    if (spare != nullptr)
        YChannelDelaySpares::Get().Retire(spare, retiredSlot);
    spare = nullptr;
    retiredSlot = -1;
    ring = 0;
    unmirrored = 0;
}

void YChannelDelay::MirrorAside(int32_t samples) noexcept
{
    // Only a live ring whose next size is past its storage grows into a spare.
    const bool spareNext = length > 0 && ringSize > 0 && storage.Capacity() < 2 * ringSize;
    if (aside.spare != nullptr)
    {
        aside.idleCalls = samples > length ? 0 : aside.idleCalls + 1;
        if (!spareNext || aside.ring != ringSize || samples < ringSize / 2 + ringSize / 8 ||
            aside.idleCalls > kAsideIdleCalls)
        {
            aside.Retire();
            return;
        }
    }
    else
    {
        // Taken while the length grows through the last quarter of the ring.
        if (!spareNext || samples <= length || samples >= ringSize || samples < ringSize - ringSize / 4)
            return;
        int32_t slot = -1;
        YAlignedFloats* spare = YChannelDelaySpares::Get().TakeAside(2 * ringSize, slot);
        if (spare == nullptr)
            return;
        aside.spare = spare;
        aside.retiredSlot = slot;
        aside.ring = ringSize;
        aside.unmirrored = ringSize;
        aside.writtenAtStep = written;
        aside.idleCalls = 0;
    }
    CopyAside(kAsideStepSamples);
}

void YChannelDelay::CopyAside(int32_t count) noexcept
{
    // What the writer added since the last step joins the samples still to copy, of which only the
    // live ones (from the reader on) matter.
    const int32_t ring = ringSize;
    const uint32_t advanced = written - aside.writtenAtStep;
    aside.writtenAtStep = written;
    const int32_t reader = glideRemaining > 0 ? static_cast<int32_t>(glidePosition) : readPosition;
    const int32_t live = (writePosition - reader + ring) & (ring - 1);
    const int64_t owed = int64_t(aside.unmirrored) + int64_t(std::min<uint32_t>(advanced, uint32_t(ring)));
    int32_t unmirrored = int32_t(std::min<int64_t>(owed, live));
    const int32_t n = std::min(count, unmirrored);
    const float* from = storage.Data();
    float* to = aside.spare->Data();
    int32_t index = (writePosition - unmirrored + ring) & (ring - 1);
    for (int32_t left = n; left > 0;)
    {
        const int32_t piece = std::min(left, ring - index);
        std::copy_n(from + index, piece, to + index);
        std::copy_n(from + index, piece, to + index + ring);
        left -= piece;
        index = (index + piece) & (ring - 1);
    }
    aside.unmirrored = unmirrored - n;
}

bool YChannelDelay::AdoptAside(int32_t ring, int32_t reader, bool wraps) noexcept
{
    if (aside.spare == nullptr)
        return false;
    if (aside.ring != ringSize || aside.spare->Capacity() < ring)
    {
        aside.Retire();
        return false;
    }
    CopyAside(ringSize);
    // The guard past the writer as TakeSpare copies it, and zero where it stops.
    const int32_t oldRing = ringSize;
    const float* from = storage.Data();
    float* to = aside.spare->Data();
    for (int32_t j = writePosition; j < writePosition + kFillGuardSamples; ++j)
    {
        if (!wraps)
            to[j] = j < oldRing ? from[j] : 0.0f;
        else
            to[oldRing + j] = j < reader ? from[j] : 0.0f;
    }
    YChannelDelaySpares::Get().Adopt(storage, aside.spare, aside.retiredSlot);
    aside.spare = nullptr;
    aside.retiredSlot = -1;
    aside.ring = 0;
    aside.unmirrored = 0;
    return true;
}

void YChannelDelay::EnsureSize(int32_t count)
{
    if (storage.Count() >= count)
        return;
    if (storage.Capacity() < count)
        storage.SetCapacity(static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(count))));
    storage.SetCountWithinCapacity(count);
}

void YChannelDelay::PrepareRoom() noexcept
{
    if (!HasRoomToPrepare())
        return;
    const int32_t count = storage.Count();
    storage.SetCountWithinCapacity(count + std::min(storage.Capacity() - count, kPrepareStepSamples));
}

void YChannelDelay::Reserve(int32_t samples)
{
    if (samples <= 0)
        return;
    const int32_t ring = RingSizeFor(samples);
    if (storage.Capacity() < ring)
        storage.SetCapacity(ring);
}

CORVALE_BLOCK_CODE bool YChannelDelay::ChangeLength(int32_t samples)
{
    if (samples <= 0)
    {
        aside.Retire();
        storage.SetCountWithinCapacity(0);
        length = 0;
        ringSize = 0;
        writePosition = 0;
        readPosition = 0;
        glidePosition = 0.0;
        glideStep = 0.0;
        glideRemaining = 0;
        return true;
    }
    if (growFromSpares)
    {
        PrepareRoom();
        MirrorAside(samples);
    }
    if (samples == length)
        return false;
    // Past what the storage counts now every float is zero once the ring needs it: a count that
    // grows value-initialises, and a spare is zero past the samples it keeps.
    int32_t used = storage.Count();
    if (growFromSpares && storage.Capacity() < RingSizeFor(samples))
    {
        if (!TakeSpare(RingSizeFor(samples)))
            return false;
        // A spare taken by a line without samples is silence throughout.
        if (length <= 0)
            used = 0;
    }

    if (length <= 0)
    {
        const int32_t ring = RingSizeFor(samples);
        if (storage.Count() < ring)
        {
            if (storage.Capacity() < ring)
                storage.SetCapacity(ring);
            storage.SetCountWithinCapacity(ring);
        }
        // Silence from the start: only the floats counted before may hold old samples.
        std::fill_n(storage.Data(), std::min(used, ring), 0.0f);
        ringSize = ring;
        writePosition = samples;
        readPosition = 0;
        glidePosition = 0.0;
        glideStep = 0.0;
        glideRemaining = 0;
        length = samples;
        return true;
    }

    const int32_t previous = length;
    if (samples > previous)
    {
        const int32_t ring = RingSizeFor(samples);
        if (ring > ringSize)
        {
            EnsureSize(ring);
            MoveWrappedPiece(glideRemaining > 0 ? static_cast<int32_t>(glidePosition) : readPosition);
            ringSize = ring;
        }
    }

    if (glideRemaining > 0)
    {
        const double distance = std::fmod(ringSize - glidePosition + writePosition, static_cast<double>(ringSize));
        if (distance > 2.0)
        {
            glideStep = distance / samples;
            glideRemaining = samples;
            length = samples;
            return true;
        }
    }
    else if (previous > 2)
    {
        glidePosition = readPosition;
        glideStep = static_cast<double>(previous) / samples;
        glideRemaining = samples;
        length = samples;
        return true;
    }

    // Writer and reader at most 2 samples apart: too close to glide, so the delay is taken at
    // once and what the reader meets before the writer's new samples holds the last sample
    // written. Only the ring's read side needs it: the reader never goes back, and every sample it
    // reaches past these is written after them, so a long ring costs no more than a short delay.
    glideRemaining = 0;
    readPosition = (writePosition - samples + ringSize) & (ringSize - 1);
    // The writer wraps with the ring: at the ring's start the last sample is at its end.
    const float last = storage[(writePosition - 1 + ringSize) & (ringSize - 1)];
    FillBehindWriter(samples + kFillGuardSamples, last);
    // The filled samples are live now: the ring aside takes them again.
    aside.unmirrored = ringSize;
    length = samples;
    return true;
}

void YChannelDelay::FillBehindWriter(int32_t count, float value) noexcept
{
    float* data = storage.Data();
    if (count >= ringSize)
    {
        std::fill_n(data, ringSize, value);
        return;
    }
    // The count samples before the write position, with the guard after it, wrapping at most once.
    const int32_t start = (writePosition - count + kFillGuardSamples + ringSize) & (ringSize - 1);
    const int32_t first = std::min(count, ringSize - start);
    std::fill_n(data + start, first, value);
    std::fill_n(data, count - first, value);
}

void YChannelDelay::MoveWrappedPiece(int32_t readIndex) noexcept
{
    if (length < 2 || writePosition >= readIndex)
        return;
    // The piece from index 0 to the writer, with the guard an interpolating read may touch past
    // it, goes on past the old end; the piece before the end stays where it is.
    const int32_t piece = std::min(writePosition + kFillGuardSamples, readIndex);
    float* data = storage.Data();
    std::memcpy(data + ringSize, data, sizeof(float) * static_cast<size_t>(piece));
    writePosition += ringSize;
}

CORVALE_BLOCK_CODE int32_t YChannelDelay::Glide(const float* source, float* destination,
                                                int32_t count) noexcept
{
    if (glideRemaining <= 0)
        return 0;
    float* ring = storage.Data();
    const int32_t mask = ringSize - 1;
    const int32_t glideCount = std::min(glideRemaining, count);
    const double ringLength = ringSize;
    for (int32_t i = 0; i < glideCount; ++i)
    {
        const double position = glidePosition;
        const int32_t index = static_cast<int32_t>(position);
        const float a = ring[index];
        const float b = ring[(index + 1) & mask];
        // The step is below the ring size, so one wrap at most: the same value fmod gives,
        // without its cost on every sample.
        double next = position + glideStep;
        if (next >= ringLength)
            next -= ringLength;
        glidePosition = next;
        if (glideRemaining - i <= 1)
            readPosition = static_cast<int32_t>(std::lround(glidePosition)) & mask;
        // The source sample is taken before the destination is written: both may be one buffer.
        ring[writePosition] = source[i];
        writePosition = (writePosition + 1) & mask;
        destination[i] = a + static_cast<float>(position - index) * (b - a);
    }
    glideRemaining -= glideCount;
    return glideCount;
}

CORVALE_BLOCK_CODE void YChannelDelay::Process(float* samples, int32_t count) noexcept
{
    if (length <= 0 || count <= 0)
        return;
    NoteWritten(count);
    float* ring = storage.Data();
    const int32_t mask = ringSize - 1;
    // Most blocks run no glide: the call is made only for one under way.
    const int32_t done = glideRemaining > 0 ? Glide(samples, samples, count) : 0;

    const int32_t rest = count - done;
    // Chunks as long as the rest, the line and the scratch allow: a chunk is read out before it is
    // written, so it may be as long as the delay.
    int32_t chunk = 0;
    if (rest >= kSmallChunkSamples && length >= kSmallChunkSamples)
        chunk = std::min({rest, length, kLargeChunkSamples});

    if (chunk == 0)
    {
        for (int32_t i = done; i < count; ++i)
        {
            const float delayed = ring[readPosition];
            ring[writePosition] = samples[i];
            samples[i] = delayed;
            readPosition = (readPosition + 1) & mask;
            writePosition = (writePosition + 1) & mask;
        }
        return;
    }
    for (int32_t i = done; i < count; i += chunk)
        ExchangeChunk(samples + i, std::min(chunk, count - i));
}

namespace
{

// Each sample takes the delayed one's place while it enters the ring: three stretches that do
// not meet.
void SwapThroughRing(const float* __restrict delayed, float* __restrict entry, float* __restrict samples,
                     int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float out = delayed[i];
        entry[i] = samples[i];
        samples[i] = out;
    }
}

} // namespace

CORVALE_BLOCK_CODE void YChannelDelay::ExchangeChunk(float* samples, int32_t count) noexcept
{
    const int32_t mask = ringSize - 1;
    const int32_t distance = (writePosition - readPosition) & mask;
    if (count <= distance && count <= ringSize - distance)
    {
        // The stretch read and the stretch written do not meet: one pass in place of the copies
        // out of the ring, into it and back, with the same samples in the same places.
        float* ring = storage.Data();
        for (int32_t done = 0; done < count;)
        {
            const int32_t run = std::min({count - done, ringSize - readPosition, ringSize - writePosition});
            SwapThroughRing(ring + readPosition, ring + writePosition, samples + done, run);
            readPosition = (readPosition + run) & mask;
            writePosition = (writePosition + run) & mask;
            done += run;
        }
        return;
    }
    alignas(32) float scratch[kLargeChunkSamples];
    TransferRun(samples, scratch, count);
    std::memcpy(samples, scratch, sizeof(float) * static_cast<size_t>(count));
}

void YChannelDelay::ProcessTo(const float* source, float* destination, int32_t count) noexcept
{
    if (count <= 0)
        return;
    if (length <= 0)
    {
        if (source != destination)
            std::memcpy(destination, source, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    if (source == destination)
    {
        Process(destination, count);
        return;
    }
    const int32_t done = glideRemaining > 0 ? Glide(source, destination, count) : 0;
    NoteWritten(done);
    if (done < count)
        ProcessPlainTo(source + done, destination + done, count - done);
}

void YChannelDelay::ProcessPlainTo(const float* source, float* destination, int32_t count) noexcept
{
    if (count <= 0 || length <= 0)
        return;
    NoteWritten(count);
    if (length >= count)
    {
        TransferRun(source, destination, count);
        return;
    }
    if (length <= kSmallChunkSamples)
    {
        float* ring = storage.Data();
        const int32_t mask = ringSize - 1;
        for (int32_t i = 0; i < count; ++i)
        {
            destination[i] = ring[readPosition];
            ring[writePosition] = source[i];
            readPosition = (readPosition + 1) & mask;
            writePosition = (writePosition + 1) & mask;
        }
        return;
    }
    // Every sample of a run of at most the length was written at least the length earlier, so
    // the run is read whole before it is written.
    for (int32_t i = 0; i < count; i += length)
        TransferRun(source + i, destination + i, std::min(length, count - i));
}

void YChannelDelay::TransferRun(const float* source, float* destination, int32_t count) noexcept
{
    float* ring = storage.Data();
    const int32_t mask = ringSize - 1;
    const int32_t readFirst = std::min(count, ringSize - readPosition);
    std::memcpy(destination, ring + readPosition, sizeof(float) * static_cast<size_t>(readFirst));
    std::memcpy(destination + readFirst, ring, sizeof(float) * static_cast<size_t>(count - readFirst));
    readPosition = (readPosition + count) & mask;

    const int32_t writeFirst = std::min(count, ringSize - writePosition);
    std::memcpy(ring + writePosition, source, sizeof(float) * static_cast<size_t>(writeFirst));
    std::memcpy(ring, source + writeFirst, sizeof(float) * static_cast<size_t>(count - writeFirst));
    writePosition = (writePosition + count) & mask;
}

void YChannelDelay::Empty() noexcept
{
    aside.Retire();
    storage.Clear();
    length = 0;
    ringSize = 0;
    writePosition = 0;
    readPosition = 0;
    glidePosition = 0.0;
    glideStep = 0.0;
    glideRemaining = 0;
}

void YChannelDelay::Touch(int32_t samples) const noexcept
{
    if (length <= 0 || ringSize > storage.Count())
        return;
    TouchRing(storage.Data(), ringSize, readPosition, samples);
    TouchRing(storage.Data(), ringSize, writePosition, samples);
}

} // namespace corvale
