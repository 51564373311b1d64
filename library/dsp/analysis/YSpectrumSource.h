#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "dsp/YBiquadSection.h"
#include "dsp/spectral/YSpectrumAccumulator.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YSpectrumSource;

// One resolution level of a source: the frame being collected and the state of the half-band
// cascade that carries this level's new samples to the next level.
struct YSpectrumLevel
{
    YArray<float, 0, YHeapKind::Aligned32> Frame;
    int32_t Fill = 0;
    YBiquadState FilterState[4];
};

// What a source is set up with.
struct YSpectrumSourceSettings
{
    double AverageLength = 0.0;
    // 0 up to (not including) 1.
    double Overlap = 0.0;
    bool SuperResolution = false;
    bool LogMode = true;
    bool KindEnabled[4] = {true, true, true, true};
};

// Told after every level-0 frame of each source it was added to, on the feeding thread with that
// source's lock held. Adding and removing take that lock, so after a removal (or the destructor,
// which removes it from its sources) no further frame reaches it.
class YSpectrumListener
{
public:
    YSpectrumListener() = default;
    YSpectrumListener(const YSpectrumListener&) = delete;
    YSpectrumListener& operator=(const YSpectrumListener&) = delete;
    virtual ~YSpectrumListener();
    virtual void OnFrame(YSpectrumSource& source) = 0;

private:
    friend class YSpectrumSource;
    YArray<YSpectrumSource*> sources;
};

// One analysis source of a spectrum analyzer: five resolution levels, up to twenty accumulators
// (entry 4 L + k for level L and kind k) and its listeners. SourceLock guards all of it: the frame
// processing on the feeding thread tries it, set-up and the renders on the GUI side wait for it.
class YSpectrumSource
{
public:
    static constexpr int32_t kLevels = 5;
    static constexpr int32_t kKinds = 4;

    YSpectrumSource() = default;
    ~YSpectrumSource();
    YSpectrumSource(const YSpectrumSource&) = delete;
    YSpectrumSource& operator=(const YSpectrumSource&) = delete;

    // Level L gets a frame of fftSize samples, an empty fill and a cleared cascade; its existing
    // accumulators are set up. Allocates.
    void SetupLevel(int32_t level, int32_t frames, int32_t fftSize, double framesPerSecond);
    // Frees level L's frame and deletes its accumulators.
    void ClearLevel(int32_t level);
    void AddListener(YSpectrumListener* listener);
    void RemoveListener(YSpectrumListener* listener) noexcept;

    YSpectrumAccumulator* GetAccumulator(int32_t level, int32_t kind) const noexcept
    {
        return Accumulators[level * kKinds + kind];
    }
    // Whether level 0 holds a frame (the source was set up).
    bool IsSetUp() const noexcept { return Levels[0].Frame.Count() > 0; }

    YCriticalSection SourceLock;
    double AverageLength = 0.0;
    int32_t KeptSamples = 0;
    bool MultiLevel = false;
    bool LogMode = true;
    YSpectrumLevel Levels[kLevels];
    YSpectrumAccumulator* Accumulators[kLevels * kKinds] = {};
    YArray<YSpectrumListener*> Listeners;
    YBiquadState ReductionState[4];
    // Blocks left out on the feeding thread: the source was busy or not set up.
    std::atomic<int64_t> DroppedBlocks{0};
};

} // namespace corvale
