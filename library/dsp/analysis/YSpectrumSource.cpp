/*
 * Ties spectrum sources and their listeners together and manages the frames and accumulators of
 * each resolution level. A link is stored on both sides, the source's listener list and the
 * listener's source list, and both change together under SourceLock. Either side can therefore be
 * destroyed first and unhook itself from the other.
 */
#include "dsp/analysis/YSpectrumSource.h"

#include "core/threads/YScopedLock.h"

#include <algorithm>

namespace corvale
{

YSpectrumListener::~YSpectrumListener()
{
    // RemoveListener also takes the entry out of this list, which is what ends the loop. A
    // listener added twice to one source has two entries on each side, and each call drops one
    // pair.
    while (!sources.IsEmpty())
        sources[sources.Count() - 1]->RemoveListener(this);
}

YSpectrumSource::~YSpectrumSource()
{
    while (!Listeners.IsEmpty())
        RemoveListener(Listeners[Listeners.Count() - 1]);
    for (YSpectrumAccumulator*& accumulator : Accumulators)
    {
        delete accumulator;
        accumulator = nullptr;
    }
}

void YSpectrumSource::SetupLevel(int32_t level, int32_t frames, int32_t fftSize, double framesPerSecond)
{
    YScopedLock hold(SourceLock, true, true);
    YSpectrumLevel& target = Levels[level];
    fftSize = std::max(fftSize, 0);
    if (target.Frame.Count() != fftSize)
    {
        target.Frame.Clear();
        target.Frame.SetCount(fftSize);
    }
    target.Fill = 0;
    for (YBiquadState& state : target.FilterState)
        state = YBiquadState();
    for (int32_t k = 0; k < kKinds; ++k)
    {
        // Kinds without an accumulator are skipped; set-up creates none.
        if (YSpectrumAccumulator* accumulator = GetAccumulator(level, k))
            accumulator->Setup(frames, fftSize, framesPerSecond);
    }
}

void YSpectrumSource::ClearLevel(int32_t level)
{
    YScopedLock hold(SourceLock, true, true);
    Levels[level].Frame.Clear();
    Levels[level].Fill = 0;
    for (int32_t k = 0; k < kKinds; ++k)
    {
        delete Accumulators[level * kKinds + k];
        Accumulators[level * kKinds + k] = nullptr;
    }
}

void YSpectrumSource::AddListener(YSpectrumListener* listener)
{
    if (listener == nullptr)
        return;
    // The feeding thread walks the list with the source's lock held (it only tries the lock, so
    // waiting here never stalls it for long).
    YScopedLock hold(SourceLock, true, true);
    Listeners.Add(listener);
    listener->sources.Add(this);
}

void YSpectrumSource::RemoveListener(YSpectrumListener* listener) noexcept
{
    // Once this returns the feeding thread no longer calls the listener.
    YScopedLock hold(SourceLock, true, true);
    const int32_t index = Listeners.IndexOf(listener);
    if (index < 0)
        return;
    // Both directions go within one hold of the lock, so neither destructor later follows a stale
    // pointer.
    Listeners.RemoveAt(index);
    const int32_t back = listener->sources.IndexOf(this);
    if (back >= 0)
        listener->sources.RemoveAt(back);
}

} // namespace corvale
