#pragma once

#include "dsp/delay/YDelayLine.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>

namespace corvale
{

// A ring-buffer delay line whose block read and block write are separate steps, so that a node
// can read the delayed samples of a block, run them through other nodes and only then write the
// block that enters the line. Reading precedes writing within a block and a block never exceeds
// the length. Length changes stretch the stored content instead of clearing it. SetLength and
// Clear run on the owner's set-up path; Read and Write on the audio thread (no allocation).
class YSplitDelayLine
{
public:
    // Sets the length to max(length, 1) samples; false when that is the current length. The
    // stored samples (oldest first) are resampled linearly to the new length; a cleared line
    // takes the new length filled with zeros. Growing may throw std::bad_alloc and then leaves
    // the line as it was. A stretch the calling thread's YLineStretchBudgetScope refuses changes
    // nothing either (false): the owner asks again in a later pass.
    bool SetLength(int32_t length);
    // Copies count <= length delayed samples into destination and advances the read position.
    void Read(float* destination, int32_t count) noexcept;
    // The count <= length delayed samples Read would copy, where they lie: reader(delayed, offset,
    // n) for the one or two stretches of the ring (offset: where the stretch starts in the block);
    // advances the read position as Read does.
    template <typename Reader>
    void ReadInPlace(int32_t count, Reader&& reader) noexcept
    {
        readPosition = ForEachRingStretch(static_cast<const float*>(storage.Data()), length, readPosition, count,
                                          reader);
    }
    // Stores count <= length samples and advances the write position.
    void Write(const float* source, int32_t count) noexcept;
    // Where the count <= length samples the next Write stores lie, when they lie in one stretch
    // (null when they wrap): a node may make them there, in place of a block it then copies in,
    // and call Wrote.
    float* GetWriteStretch(int32_t count) noexcept
    {
        return length - writePosition >= count ? storage.Data() + writePosition : nullptr;
    }
    // Advances the write position past count samples made through GetWriteStretch, as Write does.
    void Wrote(int32_t count) noexcept
    {
        writePosition += count;
        if (writePosition >= length)
            writePosition -= length;
        silent = false;
    }
    // Length and positions back to nothing, the line as a fresh one. The storage stays, zeroed,
    // for a line sized the same again (a resume), so that no allocation and no pass over the
    // whole storage follow; the next SetLength to another size gives it back first. Budget
    // charges count as for a fresh line.
    void Clear() noexcept;
    // Reads min(count, length) samples from the read and from the write position on and changes
    // nothing (see YDelayLine::Touch). Set-up path.
    void Touch(int32_t count) const noexcept;

    // The delay in samples; 0 while the line is cleared.
    int32_t GetLength() const noexcept { return length; }
    int32_t GetStorageCapacity() const noexcept { return storage.Capacity(); }
    // The bytes of storage a line of length samples holds: line storage grows in powers of two,
    // so a line may hold up to twice what its samples need. What a build's budget is charged.
    static int64_t StorageBytesFor(int32_t length)
    {
        return length > 0 ? int64_t(YFloatArray::CapacityFor(length)) * int64_t(sizeof(float)) : 0;
    }

    // Lines from this length up give storage back when they shrink.
    static constexpr int32_t kShrinkStorageLength = 1250000;

private:
    YFloatArray storage;
    int32_t length = 0;
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    // The storage a line cleared last and never shrunk since would hold (what SetLength charges
    // against); 0 after a clear.
    int32_t chargedCount = 0;
    // Samples from index 0 up that may be non-zero, beyond the current length (stretches since
    // the last clear).
    int32_t writtenCount = 0;
    // True until the first Write after the line was made or cleared: the storage holds zeros.
    bool silent = true;
};

} // namespace corvale
