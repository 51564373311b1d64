#pragma once

#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/signals/YSpareArrays.h"

#include <cstdint>

namespace corvale
{

// The count <= length samples of a ring of length samples from position on, where they lie:
// work(stretch, offset, n) for the one or two stretches (offset: where the stretch starts in the
// block). Answers the position after the block.
template <typename Sample, typename Work>
int32_t ForEachRingStretch(Sample* ring, int32_t length, int32_t position, int32_t count, Work&& work) noexcept
{
    const int32_t first = length - position < count ? length - position : count;
    if (first > 0)
        work(ring + position, 0, first);
    if (first < count)
        work(ring, first, count - first);
    position += count;
    return position >= length ? position - length : position;
}

// A ring-buffer delay of a whole number of samples whose length can change while keeping its
// content, stretched to the new length: the reverb's pre-delay and right-channel delay, the band
// dynamics' look-ahead, module delays. SetLength runs on the owner's set-up or parameter path
// (growing allocates); Process and ProcessInPlace run on the audio thread and allocate nothing.
class YDelayLine
{
public:
    // Stores the requested length (0 or less means no delay) and uses max(length, 1) as the ring
    // length. Returns false, leaving the ring as it is, when that length is unchanged; otherwise
    // stretches the stored samples linearly to the new length (oldest first, new storage zeroed)
    // and returns true. A stretch the calling thread's YLineStretchBudgetScope refuses changes
    // nothing either (false): the owner asks again in a later pass.
    bool SetLength(int32_t length);

    // SetLength for the audio thread: changes the length only when the storage already holds the
    // new ring (and never gives storage back), so it never allocates. Answers false, changing
    // nothing, when the storage is too short; true otherwise (changed or already that length).
    bool SetLengthWithinStorage(int32_t length) noexcept;

    // Room for a ring of length samples, so that ResetLength and SetLengthWithinStorage up to it
    // allocate nothing; a shrinking SetLength keeps that room (the largest reserved so far).
    // Set-up path.
    void Reserve(int32_t length);
    // Sets the delay to length samples (a ring of at least 1) with a silent ring, when it differs
    // from the requested length and the storage holds it (after MakeRoom); answers whether it
    // changed anything. Audio thread: allocates only with in-place growth.
    bool ResetLength(int32_t length) noexcept;
    // How ResetLength meets a length beyond the storage: not at all (the default), from the
    // process's spare rings (see KeepSparesFor; the audio thread in real time, never allocating),
    // or by allocating (offline). Owners sized for their current setting choose it on the set-up
    // path; a line assigned anew has none.
    void SetGrowth(YStorageGrowth newGrowth) noexcept { growth = newGrowth; }
    YStorageGrowth GetGrowth() const noexcept { return growth; }
    // Whether the storage holds a ring of length samples, growing it as the growth allows (the
    // stored samples stay, the new room is zero). False, changing nothing, without growth or with
    // no spare left.
    bool MakeRoom(int32_t length) noexcept;
    // Whether the storage holds a ring of length samples, taking room its capacity holds already
    // into it (zeroed) when needed. Never allocates. Audio thread.
    bool MakeRoomWithinCapacity(int32_t length) noexcept;
    // Takes the storage of fresh, longer than this line's and zeroed, in place of its own, the
    // stored samples copied over, so the line sounds as before and may then grow within it; fresh
    // then holds the old storage, for its owner to free off the audio thread. Never allocates or
    // frees. Audio thread.
    void AdoptStorage(YFloatArray& fresh) noexcept;
    // Keeps spare rings of at least length samples in the process for lines growing from spares
    // (shared with the other float windows of that size). Set-up path.
    static void KeepSparesFor(int32_t length);
    // Silence, length 0 and position 0, keeping the storage (zeroed where it was written).
    void Empty() noexcept;
    // Back to a fresh line (length 0, silent, no reserve, no growth), keeping the storage, zeroed
    // where it was written, for a line sized the same again (a resume): the next SetLength or
    // Reserve to the storage's size allocates nothing and makes no pass over it; one to another
    // size gives the storage back first, as a fresh line holds none. Set-up path.
    void Clear() noexcept;

    // output = input delayed by the ring length; with a requested length of 0 or less a copy.
    // input and output may be the same buffer.
    void Process(const float* input, float* output, int32_t count) noexcept;
    // The same in place.
    void ProcessInPlace(float* buffer, int32_t count) noexcept;

    // The two halves of a block through the ring, for owners that process the delayed samples
    // before writing the block that enters (feedback loops). ReadBlock copies count <= length
    // samples from the ring position on, wrapping; WriteBlock stores count <= length samples there
    // and advances the position (a whole ring's worth starts at index 0 and leaves the position
    // at 0). Audio thread; a ring of length 0 must not be used.
    void ReadBlock(float* destination, int32_t count) const noexcept;
    void WriteBlock(const float* source, int32_t count) noexcept;

    // The block through the ring where it lies, for owners that read each delayed sample and
    // store the one entering in its place (ReadBlock, then WriteBlock of the same count, without
    // the copies): work(ring, offset, n) for the one or two stretches of count <= length samples
    // from the position on (offset: where the stretch starts in the block), then the position
    // advances. Audio thread; a ring of length 0 must not be used.
    template <typename Work>
    void ProcessInRing(int32_t count, Work&& work) noexcept
    {
        position = ForEachRingStretch(storage.Data(), length, position, count, work);
        silent = false;
    }

    // ProcessInRing's one stretch when the count <= length samples from the position on do not
    // wrap: where they lie, the position advanced past them; null, changing nothing, when they
    // wrap. Audio thread; a ring of length 0 must not be used.
    float* TakeStraightStretch(int32_t count) noexcept
    {
        if (length - position < count)
            return nullptr;
        float* const stretch = storage.Data() + position;
        position += count;
        if (position >= length)
            position -= length;
        silent = false;
        return stretch;
    }

    // Reads min(count, length) samples of the ring from behind samples before the position on
    // (wrapping) and changes nothing: the end of a set-up brings back into the cache what the
    // first block after it reads there (behind 0: where it enters; a tap's delay: where the tap
    // reads). Set-up path.
    void Touch(int32_t count, int32_t behind = 0) const noexcept;

    // The delay in samples (0 before the first SetLength).
    int32_t GetLength() const noexcept { return length; }
    int32_t GetRequestedLength() const noexcept { return requestedLength; }
    int32_t GetPosition() const noexcept { return position; }
    const float* GetData() const noexcept { return storage.Data(); }
    int32_t GetStorageCount() const noexcept { return storage.Count(); }

    // Ring lengths from this one up give their storage back when they shrink, down to the
    // reserve.
    static constexpr int32_t kShrinkStorageLength = 1250000;

private:
    // Delays by exactly length samples for length > 0; count <= length or any count when the ring
    // is longer than 15 samples.
    void ProcessPiece(const float* input, float* output, int32_t count) noexcept;
    // Moves the stored samples, oldest first, onto a ring of ringLength samples the storage holds.
    void StretchRing(int32_t ringLength) noexcept;
    void ProcessInPlaceThrough(float* buffer, int32_t count, int32_t piece) noexcept;

    YFloatArray storage;
    int32_t length = 0;
    int32_t requestedLength = 0;
    int32_t position = 0;
    int32_t reservedLength = 0;
    YStorageGrowth growth = YStorageGrowth::None;
    // Takes the storage a Clear kept for a ring of ringLength samples, giving it back when it
    // holds another size.
    void TakeClearedStorage(int32_t ringLength) noexcept;

    // True while every stored sample is 0 (nothing written since the line was made or emptied):
    // a length change then needs no pass over the ring.
    bool silent = true;
    // The storage is what a Clear kept, not yet taken by a length or a reserve.
    bool cleared = false;
    // Samples from index 0 up that may be non-zero beyond the current length: the longest of
    // the lengths the line left while it was not silent (the ring and a stretch stay within its
    // lengths), so that emptying zeroes only those.
    int32_t writtenCount = 0;
};

// Block copies out of and into a ring of length samples starting at position, wrapping at the
// end; count <= length. WriteRing answers the position after the block.
void ReadRing(const float* ring, int32_t length, int32_t position, float* destination, int32_t count) noexcept;
int32_t WriteRing(float* ring, int32_t length, int32_t position, const float* source, int32_t count) noexcept;

// Reads count <= length samples of a ring of length samples from start on (any start: taken
// modulo the length), wrapping, and changes nothing (see YDelayLine::Touch).
void TouchRing(const float* ring, int32_t length, int32_t start, int32_t count) noexcept;

// Resamples the first n values of buffer in place to m values by linear interpolation, keeping
// the first value and mapping the last old value onto the last new one; buffer holds max(n, m)
// values. Nothing happens when m < 2 or n == m; with n == 1 every value becomes the first.
void StretchBufferLinear(float* buffer, int32_t n, int32_t m) noexcept;

} // namespace corvale
