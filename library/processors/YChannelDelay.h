#pragma once

#include "core/containers/YArray.h"

#include <cstdint>
#include <utility>

namespace corvale
{

class YTaskScheduler;

// Delays one channel of float samples by a whole number of samples. A length change while audio
// runs does not jump: the read position glides to the new delay over as many samples as the new
// length, reading with linear interpolation. The reverb's predelays use one line per channel.
// SetLength runs on the owner's parameter path and allocates only when the ring must grow (or,
// growing from spares, never: see SetGrowFromSpares); Process runs on the audio thread and
// allocates nothing.
class YChannelDelay
{
public:
    // Sets the delay in samples. 0 or less makes the line inactive (it passes audio through) and
    // keeps the storage. A new length on an inactive line starts from silence; on an active line
    // the read position glides to it, or jumps when writer and reader are at most 2 samples apart.
    // Returns false only when the length already was that value.
    bool SetLength(int32_t samples)
    {
        // The steady call of every block (the length unchanged, no room left to prepare, no ring
        // aside to step) changes nothing and makes no call.
        if (samples == length && samples > 0 &&
            (!growFromSpares || (aside.spare == nullptr && !HasRoomToPrepare())))
            return false;
        return ChangeLength(samples);
    }
    // Room for delays up to samples, so that SetLength up to it allocates nothing. Set-up path.
    void Reserve(int32_t samples);
    // On: a length beyond the storage takes a ring from the process's spares (see KeepSparesFor)
    // instead of allocating, so that a line sized for its current delay may follow its parameter
    // on the audio thread in real time; the live samples move over, so the line sounds as if the
    // ring had been there from the start. With no spare left the line keeps its length and
    // SetLength answers false until a spare is back (the spares are topped up on a worker). Off,
    // the default: the storage grows on the caller's thread. Set-up path; Empty keeps the choice.
    void SetGrowFromSpares(bool on) noexcept { growFromSpares = on; }
    bool GrowsFromSpares() const noexcept { return growFromSpares; }
    // Keeps spare rings for delays up to samples in the process, shared by every line that grows
    // from spares: a few rings of the longest size asked for, made at once when missing and
    // topped up on the main task scheduler once they run short. Set-up path.
    static void KeepSparesFor(int32_t samples);
    // The spares there are now and the floats each holds (tests).
    static int32_t GetSpareCount() noexcept;
    static int32_t GetSpareRingSize() noexcept;
    // Waits until the spares' top-up has run (tests).
    static void WaitForSpares();
    // Another scheduler than the main one for the top-up (tests); null goes back to the main one.
    static void SetSpareScheduler(YTaskScheduler* scheduler) noexcept;

    // Delays the block in place. Audio thread.
    void Process(float* samples, int32_t count) noexcept;

    // Delays count samples from source into destination, carrying out a running glide as Process
    // does. With no delay the source is copied; the same buffer for both is Process in place.
    // Audio thread.
    void ProcessTo(const float* source, float* destination, int32_t count) noexcept;
    // The steady-state delay from source into destination (distinct buffers), ignoring any glide:
    // whole runs move by block copies, through the ring in pieces of at most the length.
    // Audio thread.
    void ProcessPlainTo(const float* source, float* destination, int32_t count) noexcept;

    // Frees the storage and zeroes every field (the owner empties its lines this way).
    void Empty() noexcept;
    // Reads the ring's stretches of min(samples, ring size) samples from the read and the write
    // position on (wrapping) and changes nothing: what the first block after a set-up reads and
    // writes there (see YAudioPlugin::TouchProcessingState). Set-up path.
    void Touch(int32_t samples) const noexcept;

    // Whether a spare ring is held aside for the next growth, and how many of the live samples
    // it still lacks (tests).
    bool HoldsSpareAside() const noexcept { return aside.spare != nullptr; }
    int32_t GetSamplesNotYetAside() const noexcept { return aside.unmirrored; }

    int32_t GetLength() const noexcept { return length; }
    int32_t GetRingSize() const noexcept { return ringSize; }
    int32_t GetReadPosition() const noexcept { return readPosition; }
    int32_t GetWritePosition() const noexcept { return writePosition; }
    double GetGlidePosition() const noexcept { return glidePosition; }
    double GetGlideStep() const noexcept { return glideStep; }
    int32_t GetGlideRemaining() const noexcept { return glideRemaining; }
    int32_t GetSize() const noexcept { return storage.Count(); }
    int32_t GetCapacity() const noexcept { return storage.Capacity(); }
    const float* GetData() const noexcept { return storage.Data(); }

    // Samples exchanged per block copy when both the block and the length allow it.
    static constexpr int32_t kLargeChunkSamples = 128;
    static constexpr int32_t kSmallChunkSamples = 16;

private:
    // Runs the glide that is under way over the first samples (at most count): reads the moving
    // position between two stored samples while writing source. Answers how many samples it took.
    int32_t Glide(const float* source, float* destination, int32_t count) noexcept;
    using YAlignedFloats = YArray<float, 0, YHeapKind::Aligned32>;

    // Makes at least count floats usable; new floats are zero, the capacity a power of two.
    void EnsureSize(int32_t count);
    // Swaps in a spare ring of at least ring floats holding the live samples, copied once and
    // placed so that the larger ring needs no rotation (a wrapping ring's writer moves on by the
    // old ring size); false without one. Audio thread: neither allocates nor frees.
    bool TakeSpare(int32_t ring) noexcept;
    // A line growing from spares holds a spare's whole storage, but its ring uses only what the
    // length needs, and a longer ring clears the room it grows into. Each SetLength makes
    // kPrepareStepSamples more of the storage usable (cleared) ahead of that, so that a ring
    // following its parameter up finds the room ready instead of clearing it in one block.
    void PrepareRoom() noexcept;
    // Whether PrepareRoom has storage left to count in.
    bool HasRoomToPrepare() const noexcept { return storage.Count() < storage.Capacity(); }
    static constexpr int32_t kPrepareStepSamples = 1024;
    // Writes value to count samples of the ring ending kFillGuardSamples past the write position
    // (the whole ring when count reaches its size): the samples a jump's reader meets, and the
    // ones an interpolating read may touch just ahead of the writer.
    void FillBehindWriter(int32_t count, float value) noexcept;
    static constexpr int32_t kFillGuardSamples = 2;
    // Before the ring grows to at least twice its size (the storage holds the larger ring
    // already): live samples from readIndex that wrap at the ring's end keep the piece before the
    // end in place and take the piece from index 0 on past the old end, where the writer goes on.
    // Only that piece moves, not the whole ring.
    void MoveWrappedPiece(int32_t readIndex) noexcept;
    // SetLength past its steady call.
    bool ChangeLength(int32_t samples);
    // Exchanges count samples through the ring in one piece: count never exceeds the length.
    void ExchangeChunk(float* samples, int32_t count) noexcept;
    // Reads count samples from the read position, then writes count source samples at the write
    // position: count never exceeds the length.
    void TransferRun(const float* source, float* destination, int32_t count) noexcept;

    // A spare ring taken aside while a line growing from spares nears the end of its ring. Each
    // SetLength copies a step of the live samples into it (MirrorAside), every sample to both its
    // index and its index plus the ring size, so that TakeSpare finds them placed as it would
    // place them, whichever way the ring wraps then, and swaps it in with only the last samples
    // to copy. Given up when the length settles or falls back. Owns the spare: a line destroyed or
    // emptied hands it to the spares' top-up.
    struct YAside
    {
        YAside() noexcept = default;
        YAside(YAside&& other) noexcept { *this = std::move(other); }
        YAside& operator=(YAside&& other) noexcept;
        ~YAside() { Retire(); }
        void Retire() noexcept;

        YAlignedFloats* spare = nullptr;
        int32_t retiredSlot = -1;
        // The ring size it mirrors, and the samples just behind the writer not copied yet.
        int32_t ring = 0;
        int32_t unmirrored = 0;
        // The samples written when it was last brought up to date, and the SetLength calls since
        // the length last grew.
        uint32_t writtenAtStep = 0;
        int32_t idleCalls = 0;
    };
    // Takes, steps or gives up the ring aside for a SetLength to samples (growing from spares).
    void MirrorAside(int32_t samples) noexcept;
    // Copies the count samples ending unmirrored behind the writer into the ring aside.
    void CopyAside(int32_t count) noexcept;
    // Swaps in the ring aside when it mirrors this ring and holds at least ring floats: the last
    // live samples and the guard past the writer copied, placed as TakeSpare places them.
    bool AdoptAside(int32_t ring, int32_t reader, bool wraps) noexcept;
    void NoteWritten(int32_t count) noexcept { written += static_cast<uint32_t>(count); }
    static constexpr int32_t kAsideStepSamples = 2048;
    static constexpr int32_t kAsideIdleCalls = 512;

    YAlignedFloats storage;
    YAside aside;
    uint32_t written = 0;
    int32_t length = 0;
    int32_t ringSize = 0;
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    double glidePosition = 0.0;
    double glideStep = 0.0;
    int32_t glideRemaining = 0;
    bool growFromSpares = false;
};

} // namespace corvale
