/*
 * Turns fed samples into magnitude spectra and gathers them in each source's accumulators.
 * SetupAnalysis sizes the shared transform, window, scratch buffers and mappings and must run
 * before SetupSource, which derives overlap and averaging from FFTSize and SampleRate. A fed block
 * is reduced in rate if needed and fills the frame of level 0; a full frame is windowed,
 * transformed and accumulated, and with super resolution its new samples also go to the next level
 * at half the rate. SetupSource, ResetSource and feeding hold the source's lock, but feeding never
 * waits for it.
 */
#include "dsp/analysis/YSpectrumAnalyzer.h"

#include "core/threads/YScopedLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// The Q values of the four sections of an eighth-order Butterworth low-pass.
constexpr double kButterworthQ[4] = {2.5629154477, 0.8999762231, 0.6013448869, 0.5097955791};

void SizeBuffer(YAlignedFloatBuffer& buffer, int32_t n)
{
    if (buffer.Count() != n)
    {
        buffer.Clear();
        buffer.SetCount(n);
    }
}

// The four sections share one cutoff and differ only in Q. Only the ratio of frequency to rate
// matters, so callers may pass normalised values.
void DesignLowPass(YBiquadCascade<4>& cascade, double frequency, double rate)
{
    for (int32_t i = 0; i < 4; ++i)
        cascade[i].SetFilter(kBiquadLowPass, 0.0, frequency, rate, kButterworthQ[i]);
    cascade.SetCount(4);
}

// Frames of a moving average over seconds at a frame rate: 1 below 2, and never beyond what an
// int can count (the accumulator cuts its ring further).
int32_t AverageFrames(double seconds, double framesPerSecond)
{
    const double frames = seconds * framesPerSecond;
    // The negated test also catches a NaN. For example, 0.3 s at 46.875 frames per second gives
    // 14.06, so 14 frames.
    if (!(frames >= 2.0))
        return 1;
    return int32_t(std::min(frames, 1e9));
}

} // namespace

void YSpectrumAnalyzer::SetupAnalysis(double hostRate, int32_t n, int32_t highest, double timeResolution)
{
    HostSampleRate = hostRate;
    double rate = hostRate;
    RateReduction = 1;
    if (hostRate > 100000.0)
    {
        const int64_t r = int64_t(std::min(hostRate, 1e12));
        int64_t d = 0;
        if (r < 150000)
        {
            d = r / 50000;
        }
        else
        {
            d = 1;
            while (double(d) < double(r) / 50000.0)
                d <<= 1;
        }
        // A factor that would leave less than 50 kHz is halved, which keeps the 24.9 kHz cutoff
        // below half the reduced rate. At 192 kHz the loop ends at d = 4, but 48000 is too low, so
        // d = 2 gives 96 kHz; at 200 kHz d = 4 stays.
        d = hostRate / double(d) >= 50000.0 ? d : d / 2;
        RateReduction = int32_t(std::clamp<int64_t>(d, 1, int64_t(1) << 24));
        DesignLowPass(ReductionFilter, 24900.0, hostRate);
        rate = hostRate / RateReduction;
    }
    SampleRate = rate;
    FFT.SetSize(n);
    // The window runs from 20 ms at a timeResolution of 1 to the whole transform at 0. At 48 kHz
    // with n = 4096, e is 960, and 0.5 gives 960 + 0.25 * 3136 = 1744 samples.
    const int32_t e = std::min(n, int32_t(SampleRate * 0.02));
    const double open = 1.0 - timeResolution;
    int32_t length = e + int32_t(open * open * double(n - e));
    length = std::max(std::min(length, n), e);
    if (length != Window.GetLength())
        Window.Create(length, Window.GetType(), false);
    // Dividing by the window's sum keeps the level of a steady tone the same for each window type
    // and length.
    const float sum = Window.GetSum();
    MagnitudeScale = sum > 0.0f ? 1.0f / sum : 1.0f;
    SizeBuffer(WorkBuffer, n);
    SizeBuffer(MagnitudeBuffer, n / 2);
    SizeBuffer(LevelScratch, n);
    SizeBuffer(RenderBins, n / 2);
    SizeBuffer(DeharmonizeCopy, n / 2);
    SizeBuffer(RenderPoints, kPoints);
    if (ReductionScratch.Count() < kFeedPiece)
        ReductionScratch.SetCount(kFeedPiece);
    FFTSize = n;
    Mappings[0].Setup(n, kPoints, SampleRate, 20.0, double(highest));
    // A cutoff of 1 at a rate of 4 is a quarter of the sample rate, the highest frequency the
    // halved rate can hold. As a ratio, one design serves every level.
    DesignLowPass(LevelFilter, 1.0, 4.0);
    const float* frequencies = Mappings[0].Frequencies.Data();
    for (int32_t level = 0; level < kLevels; ++level)
    {
        const int32_t first = LevelFirstPoint[level];
        const int32_t last = LevelLastPoint[level];
        // Each level covers its own range of display points. The limits come from the full
        // mapping, which must therefore be set up first, so that the points line up.
        Mappings[1 + level].Setup(n, last - first + 1, SampleRate / double(1 << level), frequencies[first],
                                  frequencies[last]);
    }
}

void YSpectrumAnalyzer::SetupSource(YSpectrumSource& source, const YSpectrumSourceSettings& settings)
{
    // Held to the end, so a block fed meanwhile is dropped instead of meeting half-changed levels.
    YScopedLock hold(source.SourceLock, true, true);
    const int32_t n = FFTSize;
    const double overlap = settings.Overlap;
    source.AverageLength = settings.AverageLength;
    // A multiple of 4, so that with a power-of-two n the new part of a frame halves evenly. With n
    // = 4096 and an overlap of 0.75, 3072 samples are kept and 1024 are new. The overlap must stay
    // below 1, or a frame would never advance.
    source.KeptSamples = int32_t(double(n) * overlap) & ~3;
    source.MultiLevel = settings.SuperResolution;
    source.LogMode = settings.LogMode;
    const int32_t levels = source.MultiLevel ? kLevels : 1;
    for (int32_t k = 0; k < YSpectrumSource::kKinds; ++k)
    {
        for (int32_t level = 0; level < levels; ++level)
        {
            YSpectrumAccumulator*& slot = source.Accumulators[level * YSpectrumSource::kKinds + k];
            if (settings.KindEnabled[k] && slot == nullptr)
                slot = YSpectrumAccumulator::Create(k);
            else if (!settings.KindEnabled[k] && slot != nullptr)
            {
                delete slot;
                slot = nullptr;
            }
        }
    }
    for (int32_t level = 0; level < levels; ++level)
    {
        // Each level runs at half the rate of the one before, so the same averaging time covers
        // about half as many frames.
        const double framesPerSecond = (SampleRate / double(1 << level)) / ((1.0 - overlap) * double(n));
        source.SetupLevel(level, AverageFrames(settings.AverageLength, framesPerSecond), n, framesPerSecond);
    }
    for (int32_t level = levels; level < kLevels; ++level)
        source.ClearLevel(level);
    for (YBiquadState& state : source.ReductionState)
        state = YBiquadState();
}

void YSpectrumAnalyzer::ResetSource(YSpectrumSource& source)
{
    // Clears only the gathered statistics; partly filled frames and filter histories stay, so
    // feeding goes on without a gap.
    YScopedLock hold(source.SourceLock, true, true);
    const int32_t levels = source.MultiLevel ? kLevels : 1;
    for (int32_t level = 0; level < levels; ++level)
    {
        for (int32_t k = 0; k < YSpectrumSource::kKinds; ++k)
        {
            if (YSpectrumAccumulator* accumulator = source.GetAccumulator(level, k))
                accumulator->Reset();
        }
    }
}

void YSpectrumAnalyzer::FeedSourceSamples(YSpectrumSource& source, const float* samples, int32_t length) noexcept
{
    if (samples == nullptr || length <= 0)
        return;
    // A render or a set-up holds the source: this block is left out. A source not set up for the
    // current transform waits for the next set-up; it is never set up here.
    if (!source.SourceLock.Lock(false, true, false))
    {
        source.DroppedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    YSpectrumLevel& level = source.Levels[0];
    const int32_t n = FFTSize;
    if (n <= 0 || level.Frame.Count() != n || WorkBuffer.Count() != n)
    {
        source.DroppedBlocks.fetch_add(1, std::memory_order_relaxed);
        source.SourceLock.Unlock(true);
        return;
    }
    const int32_t r = RateReduction;
    for (int32_t start = 0; start < length; start += kFeedPiece)
    {
        const float* piece = samples + start;
        int32_t count = std::min(kFeedPiece, length - start);
        if (r >= 2)
        {
            float* reduced = ReductionScratch.Data();
            ReductionFilter.Process(source.ReductionState, piece, reduced, count);
            const int32_t kept = count / r;
            // Keeps one sample in r. Working in place is possible because the read index i * r
            // never falls behind the write index i.
            for (int32_t i = 0; i < kept; ++i)
                reduced[i] = reduced[i * r];
            piece = reduced;
            count = kept;
        }
        // A piece may complete several frames or none. ProcessFrame sets Fill back to KeptSamples,
        // which makes room for the next pass.
        while (count > 0)
        {
            const int32_t take = std::min(count, n - level.Fill);
            std::memcpy(level.Frame.Data() + level.Fill, piece, sizeof(float) * size_t(take));
            level.Fill += take;
            piece += take;
            count -= take;
            if (level.Fill >= n)
                ProcessFrame(source, 0);
        }
    }
    source.SourceLock.Unlock(true);
}

void YSpectrumAnalyzer::ProcessFrame(YSpectrumSource& source, int32_t levelIndex) noexcept
{
    const int32_t n = FFTSize;
    const int32_t kept = source.KeptSamples;
    YSpectrumLevel& level = source.Levels[levelIndex];
    float* frame = level.Frame.Data();
    // Only the samples from kept on go down, so none is passed twice. With 1024 new samples the
    // next level receives 512 and needs two such frames for one of its own. The limit of 3 ends
    // the recursion at level 4.
    if (levelIndex <= 3 && source.MultiLevel)
    {
        YSpectrumLevel& next = source.Levels[levelIndex + 1];
        int32_t left = (n - kept) / 2;
        int32_t position = kept;
        while (left > 0)
        {
            const int32_t chunk = std::min(left, n - next.Fill);
            float* scratch = LevelScratch.Data();
            LevelFilter.Process(level.FilterState, frame + position, scratch, 2 * chunk);
            float* target = next.Frame.Data() + next.Fill;
            for (int32_t i = 0; i < chunk; ++i)
                target[i] = scratch[2 * i];
            next.Fill += chunk;
            position += 2 * chunk;
            left -= chunk;
            // The deeper call overwrites LevelScratch, WorkBuffer and MagnitudeBuffer. This chunk
            // is already copied out and this level's own spectrum is computed later, so the order
            // must stay.
            if (next.Fill >= n)
                ProcessFrame(source, levelIndex + 1);
        }
    }
    float* work = WorkBuffer.Data();
    const int32_t windowLength = std::min(Window.GetLength(), n);
    const float* window = Window.Data();
    for (int32_t i = 0; i < windowLength; ++i)
        work[i] = frame[i] * window[i];
    // The work buffer still holds an earlier spectrum, so the part behind a short window has to be
    // zeroed.
    std::fill(work + windowLength, work + n, 0.0f);
    FFT.Forward(work);
    ProcessSpectrum(source, work, levelIndex);
    // The ranges overlap when more than half of the frame is kept, hence memmove.
    std::memmove(frame, frame + n - kept, sizeof(float) * size_t(kept));
    level.Fill = kept;
    if (levelIndex == 0)
    {
        // Listeners run on the feeding thread with the source's lock held, after the accumulators
        // have taken the frame.
        for (YSpectrumListener* listener : source.Listeners)
            listener->OnFrame(source);
    }
}

void YSpectrumAnalyzer::ProcessSpectrum(YSpectrumSource& source, float* spectrum, int32_t levelIndex) noexcept
{
    const int32_t bins = FFTSize / 2;
    float* m = MagnitudeBuffer.Data();
    spectrum[1] = 0.0f;
    m[0] = std::abs(spectrum[0]);
    for (int32_t b = 1; b < bins; ++b)
    {
        const float re = spectrum[2 * b];
        const float im = spectrum[2 * b + 1];
        m[b] = std::sqrt(re * re + im * im);
    }
    for (int32_t b = 0; b < bins; ++b)
        m[b] *= MagnitudeScale;
    if (PeakDetection - 1e-10 > 0.0)
    {
        const float top = *std::max_element(m, m + bins);
        // A threshold of -40 gives 0.01, so a peak must exceed a hundredth of the largest bin. The
        // factor shrinks as PeakDetection grows: 0.5 gives about 0.001.
        const float threshold = float(top * std::exp(PeakDetectionThreshold * 0.11512925464970228));
        const float factor = float(std::exp2(PeakDetection * -19.931568569324174));
        int32_t last = 0;
        if (FFTSize >= 10)
        {
            const int32_t end = std::max(bins, 5) - 2;
            for (int32_t b = 2; b < end; ++b)
            {
                const float v = m[b];
                // A peak rises over two bins and falls over two. Only bins before b are lowered,
                // and last skips the peak itself, so later tests still read unaltered values.
                if (v > threshold && v > m[b - 1] && m[b - 1] > m[b - 2] && v > m[b + 1] && m[b + 1] > m[b + 2])
                {
                    for (int32_t i = last; i < b; ++i)
                        m[i] *= factor;
                    last = b + 1;
                }
            }
        }
        for (int32_t i = last; i < bins; ++i)
            m[i] *= factor;
    }
    if (source.LogMode)
    {
        // In the log domain the accumulators work on levels instead of magnitudes. The floor keeps
        // a zero bin from becoming minus infinity.
        for (int32_t b = 0; b < bins; ++b)
            m[b] = std::log(std::max(m[b], 1e-10f));
    }
    for (int32_t k = 0; k < YSpectrumSource::kKinds; ++k)
    {
        if (YSpectrumAccumulator* accumulator = source.GetAccumulator(levelIndex, k))
            accumulator->Add(m);
    }
}

} // namespace corvale
