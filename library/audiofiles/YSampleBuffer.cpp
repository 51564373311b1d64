/*
 * Keeps audio as one float block per channel and governs who frees those blocks. Memory is either
 * owned, made through SetFormat, Allocate and AllocateChannel, or borrowed through Attach and
 * AttachRange, and the borrowed flag tells Clear which. ResampleToLength fills a temporary buffer,
 * by windowed sinc or through RenderResampled, and then takes over its blocks. The samples root
 * folder is separate, process-wide state behind a mutex.
 */
#include "audiofiles/YSampleBuffer.h"

#include "audiofiles/YRIFFChunkList.h"
#include "core/YException.h"
#include "dsp/delay/YDelayBuffer.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace corvale
{

namespace
{

constexpr size_t kBlockAlignment = 32;

// Sinc interpolation of one channel: 37 taps of the shared windowed-sinc table, read in blocks of
// 1024 source samples with 18 samples of history before and 19 after each block.
constexpr int32_t kSincBlock = 1024;
constexpr int32_t kSincTaps = 18;
constexpr int32_t kSincBlockWithTail = kSincBlock + kSincTaps + 1;

// Interpolates linearly between two neighbouring table entries, tap whole samples plus index steps
// away from the kernel's centre. Entry at + 1 is read too, so the table must reach beyond the
// largest at.
double SincWeight(int32_t tap, int32_t index, double fraction)
{
    const double* table = kDelayInterpolationTable;
    const int32_t at = kDelayInterpolationSteps * tap + index;
    return table[at] + fraction * (table[at + 1] - table[at]);
}

// Walks the source at ratio samples per output sample. The position p runs on across blocks, and
// each block produces the outputs whose p lies before its end.
void SincResample(const float* x, int32_t sourceLength, float* y, int32_t outputLength, double ratio)
{
    float history[kSincTaps] = {};
    float block[kSincBlockWithTail];
    int32_t i = 0;
    double p = 0.0;
    for (int32_t j = 0; j < sourceLength && i < outputLength; j += kSincBlock)
    {
        // With 1500 source samples the first block loads 1043, and the second, from 1024, loads
        // the remaining 476 and zeros the rest. The 19 tail samples serve only as look-ahead and
        // are loaded again as the start of the next block.
        const int32_t available = std::min(sourceLength - j, kSincBlockWithTail);
        std::memcpy(block, x + j, sizeof(float) * static_cast<size_t>(available));
        std::memset(block + available, 0, sizeof(float) * static_cast<size_t>(kSincBlockWithTail - available));
        const double end = j + std::min(sourceLength - j, kSincBlock);
        // Maps an absolute source index to the block or, up to 18 samples before it, to the
        // history; anything outside reads as silence.
        const auto read = [&](int32_t m) -> double {
            const int32_t local = m - j;
            if (local >= 0)
                return local < kSincBlockWithTail ? block[local] : 0.0;
            return local >= -kSincTaps ? history[kSincTaps + local] : 0.0;
        };
        while (p < end && i < outputLength)
        {
            const int32_t k = static_cast<int32_t>(p);
            const double f = p - k;
            // At p = 10.25, k is 10 and f is 0.25. Sample k - t lies t + 0.25 away, so it uses tap
            // t at a quarter of the steps; sample k + t lies (t - 1) + 0.75 away, hence tap t - 1
            // at three quarters.
            const double left = kDelayInterpolationSteps * f;
            const int32_t c = static_cast<int32_t>(left);
            const double fc = left - c;
            const double right = kDelayInterpolationSteps - left;
            const int32_t d = static_cast<int32_t>(right);
            const double fd = right - d;
            double sum = read(k) * SincWeight(0, c, fc);
            for (int32_t t = 1; t <= kSincTaps; ++t)
            {
                sum += read(k - t) * SincWeight(t, c, fc);
                sum += read(k + t) * SincWeight(t - 1, d, fd);
            }
            y[i++] = static_cast<float>(sum);
            p += ratio;
        }
        // Saves the 18 samples just before the next block's start, from index 1006 on, before the
        // block is overwritten.
        std::memcpy(history, block + kSincBlock - kSincTaps, sizeof(history));
    }
    // Rounding in the summed position, or an empty source, can leave outputs unwritten; they
    // become silence.
    for (; i < outputLength; ++i)
        y[i] = 0.0f;
}

} // namespace

YSampleBuffer::~YSampleBuffer() { Clear(); }

// Frees the blocks only when they are owned. channelCount and sampleRate keep their values, which
// matters to the early return in Allocate.
void YSampleBuffer::Clear() noexcept
{
    if (!borrowed)
    {
        // The block pointer is the one to free, since channelData points one float into an owned
        // block.
        for (int32_t c = 0; c < channelData.Count(); ++c)
            std::free(channelBlocks[c] != nullptr ? channelBlocks[c] : channelData[c]);
    }
    channelData.Clear();
    channelBlocks.Clear();
    length = 0;
    allocatedLength = 0;
    borrowed = false;
    customChunks.reset();
}

namespace
{

// Function-local statics are made on first use, so the lock and the text also work for calls
// during static initialisation.
std::mutex& SamplesRootLock()
{
    static std::mutex lock;
    return lock;
}

YString& SamplesRootText()
{
    static YString root;
    return root;
}

} // namespace

YString YSampleBuffer::GetDefaultSamplesFolder()
{
    // The program-files folder of other systems has no counterpart here: samples live in the
    // machine's data folder. Built from the process folders at each call, not kept: a copy kept
    // from the first call would outlive a data root set up again (ForgetProcessFolders), and the
    // folder made from it would land below a root that is gone.
    return CombinePath(GetSystemFolderPath(kFolderCommonAppData), YString("Samples"));
}

// The returned string is built while the guard is still held, so a concurrent SetSamplesRoot
// cannot change it midway.
YString YSampleBuffer::GetSamplesRoot()
{
    std::lock_guard<std::mutex> guard(SamplesRootLock());
    return SamplesRootText();
}

void YSampleBuffer::SetSamplesRoot(const YString& root)
{
    std::lock_guard<std::mutex> guard(SamplesRootLock());
    SamplesRootText() = root;
}

// Lays out one zero float, the samples, then three zero floats, so reads from index -1 to
// newLength + 2 stay inside the block. The samples themselves are not initialised.
void YSampleBuffer::AllocateChannel(int32_t index, int32_t newLength)
{
    // The byte count is rounded up to a multiple of the alignment, as aligned_alloc expects: 6
    // samples need 40 bytes and get 64.
    const size_t bytes = sizeof(float) * (static_cast<size_t>(newLength) + 4);
    void* block = std::aligned_alloc(kBlockAlignment, (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment);
    if (block == nullptr)
        throw YException("Out of memory.");
    float* floats = static_cast<float*>(block);
    floats[0] = 0.0f;
    floats[newLength + 1] = 0.0f;
    floats[newLength + 2] = 0.0f;
    floats[newLength + 3] = 0.0f;
    channelBlocks[index] = floats;
    channelData[index] = floats + 1;
}

void YSampleBuffer::Allocate(int32_t count, int32_t newLength)
{
    // An unchanged shape keeps the blocks and their contents.
    if (count == channelCount && newLength == length)
        return;
    Clear();
    if (newLength < 0)
        newLength = 0;
    length = newLength;
    const int32_t stored = count > 0 ? count : 0;
    channelData.SetCount(stored);
    channelBlocks.SetCount(stored);
    for (int32_t c = 0; c < stored; ++c)
    {
        // All entries are null before the first allocation, so if AllocateChannel throws midway,
        // Clear can still run over the full list; free accepts null.
        channelData[c] = nullptr;
        channelBlocks[c] = nullptr;
    }
    channelCount = count;
    for (int32_t c = 0; c < stored; ++c)
        AllocateChannel(c, newLength);
    allocatedLength = newLength;
}

// Borrows the caller's arrays without copying, so they must outlive this use. Each must hold
// startSample + newLength floats.
void YSampleBuffer::Attach(float* const* channels, int32_t count, int32_t newLength, int32_t startSample)
{
    Clear();
    length = newLength;
    allocatedLength = newLength;
    borrowed = true;
    channelData.SetCount(count);
    channelBlocks.SetCount(count);
    channelCount = count;
    for (int32_t c = 0; c < count; ++c)
    {
        channelBlocks[c] = channels[c];
        channelData[c] = channels[c] + startSample;
    }
}

// Shares the source's blocks, so the source must keep them while this buffer uses them. It must be
// another object, because Clear runs before anything is read from it.
void YSampleBuffer::AttachRange(const YSampleBuffer& source, int32_t maxLength, int32_t startSample)
{
    Clear();
    channelCount = source.channelCount;
    sampleRate = source.sampleRate;
    allocatedLength = source.allocatedLength;
    length = std::min(source.length, maxLength);
    fileName = source.fileName;
    borrowed = true;
    const int32_t stored = source.channelData.Count();
    channelData.SetCount(stored);
    channelBlocks.SetCount(stored);
    for (int32_t c = 0; c < stored; ++c)
    {
        channelBlocks[c] = source.channelBlocks[c];
        channelData[c] = source.channelData[c] + startSample;
    }
}

// Lets go of the blocks without freeing them; for owned memory, another buffer must already have
// taken them over.
void YSampleBuffer::Detach() noexcept
{
    channelData.Clear();
    channelBlocks.Clear();
    length = 0;
    allocatedLength = 0;
    borrowed = false;
}

void YSampleBuffer::Swap(YSampleBuffer& other) noexcept
{
    // The borrowed flag travels with the pointers, so each buffer later frees exactly what it is
    // entitled to.
    std::swap(channelData, other.channelData);
    std::swap(channelBlocks, other.channelBlocks);
    std::swap(length, other.length);
    std::swap(channelCount, other.channelCount);
    std::swap(allocatedLength, other.allocatedLength);
    std::swap(customChunks, other.customChunks);
    std::swap(borrowed, other.borrowed);
    std::swap(sampleRate, other.sampleRate);
    std::swap(bitsPerSample, other.bitsPerSample);
    std::swap(scale, other.scale);
    std::swap(fileName, other.fileName);
}

void YSampleBuffer::SetFormat(int32_t count, double rate, int32_t newLength, bool zero)
{
    // Borrowed memory is always replaced, so the zeroing below cannot overwrite another owner's
    // samples. A change of rate alone also discards the contents.
    if (count != channelCount || newLength != length || std::abs(rate - sampleRate) >= 1e-10 || borrowed)
    {
        Clear();
        sampleRate = rate;
        // Clear leaves channelCount as it was and sets length to 0, so a new length of 0 could
        // otherwise match and leave no channels.
        channelCount = -1; // forces Allocate to make the channels
        Allocate(count, newLength);
    }
    if (zero)
    {
        for (int32_t c = 0; c < channelData.Count(); ++c)
            std::memset(channelData[c], 0, sizeof(float) * static_cast<size_t>(length));
    }
}

void YSampleBuffer::ResampleToLength(int32_t newLength, bool sinc, bool compensateGain)
{
    if (newLength == length || newLength < 0)
        return;
    // Going from 1000 to 500 samples gives a ratio of 2: each output steps two source samples, and
    // gain compensation doubles the level.
    const double ratio = static_cast<double>(length) / newLength;
    const float gain = compensateGain ? static_cast<float>(ratio) : 1.0f;
    YSampleBuffer resampled;
    resampled.SetFormat(channelCount, sampleRate, newLength, false);
    if (sinc)
    {
        for (int32_t c = 0; c < resampled.channelData.Count() && c < channelData.Count(); ++c)
        {
            SincResample(channelData[c], length, resampled.channelData[c], newLength, ratio);
            if (compensateGain && std::abs(gain - 1.0f) >= 1e-10f)
            {
                for (int32_t i = 0; i < newLength; ++i)
                    resampled.channelData[c][i] *= gain;
            }
        }
        // SetFormat was told not to zero, so channels without a source must be silenced here.
        for (int32_t c = channelData.Count(); c < resampled.channelData.Count(); ++c)
            std::memset(resampled.channelData[c], 0, sizeof(float) * static_cast<size_t>(newLength));
    }
    else
        resampled.RenderResampled(0, newLength, *this, 0.0, ratio, gain, 0.0f, 1.0f, nullptr, false);
    // Ownership moves in three steps: borrow the new blocks, make the temporary forget them so its
    // destructor does not free them, then mark them as owned here.
    AttachRange(resampled, std::numeric_limits<int32_t>::max(), 0);
    resampled.Detach();
    borrowed = false;
}

} // namespace corvale
