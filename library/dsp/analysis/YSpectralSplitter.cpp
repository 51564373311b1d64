/*
 * Splits each input channel into bands by the level, or the transient strength, of its frequency
 * bins. Configure checks the settings, sizes the buffers and derives the band edges, and must come
 * before any processing. Process gathers samples into overlapping frames; for each full frame
 * RunFrame transforms the input, ProcessFrame weights the bins for each band, and the results are
 * overlap-added into output rings. GetBands runs Process when asked for band 0 and serves the
 * other bands from the stored result. Retune exchanges values that need no new buffers.
 */
#include "dsp/analysis/YSpectralSplitter.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// 20 / ln(10): natural logarithm to decibels.
constexpr double kNepersToDecibels = 8.68588924407959;
// ln(10) / 20: decibels to the exponent of e.
constexpr double kDecibelsToNepers = 0.115129254758358;
// The floor of a measured value before it is taken to decibels (-300 dB).
constexpr float kLevelFloor = 1e-15f;
// Each side of a threshold is this many decibels wide at slope 1.
constexpr double kTransitionDecibels = 6.0;
// The flattest transition slope accepted: flatter ones would push the edges to infinity.
constexpr double kMinimumSlope = 1e-3;
// Transient weights below this are flushed to zero so that the decay never turns denormal.
constexpr double kWeightFloor = 1e-30;

[[noreturn]] void ThrowInvalid(const char* message)
{
    throw YException(YString(message), kErrorInvalidArgument);
}

} // namespace

// History length, rise scaling and decay all depend on the frame rate, so a changed hop or sample
// rate needs a new Setup. A time of 0.05 s at 344.5 frames per second gives a history of 17
// frames; the length is at least 1.
void YTransientBin::Setup(double time, double decayTimeFactor, double frameRate)
{
    riseScale = frameRate * 0.000022675736961451248; // frame rate / 44100
    average.SetLength(std::max(1.0, std::trunc(time * frameRate)));
    const double t = time;
    const double t2 = t * t;
    normaliser = 0.010402976880000026 + t2 * (9.19609538838 + t2 * (1110.73858786 + 6571.60321045 * t2)) -
                 t * (0.354776623542 + t2 * (139.423931897 + 4340.17949486 * t2));
    // The polynomial is a fit; never let it divide by zero or flip the sign of a rise.
    if (!(normaliser > 1e-10))
        normaliser = 1e-10;
    SetDecay(decayTimeFactor, frameRate);
}

// Gives the share of the weight kept from frame to frame: 344.5 frames per second and a factor of
// 0.1 make exp(-1 / 34.45) = 0.971. A product near zero gives 0, so a weight does not outlast its
// rise.
void YTransientBin::SetDecay(double decayTimeFactor, double frameRate) noexcept
{
    const double product = frameRate * decayTimeFactor;
    decayCoefficient = std::abs(product) < 1e-10 ? 0.0 : std::exp(-1.0 / product);
}

void YTransientBin::Clear() noexcept
{
    average.Reset();
    weight = 0.0;
}

float YTransientBin::Update(float magnitude) noexcept
{
    const double previousSum = average.GetSum();
    average.Feed(&magnitude, 1);
    const double k = 1.0 / static_cast<double>(std::max(average.GetLength(), 1));
    const double ratio = std::max(average.GetSum() * k, 1e-8) / std::max(previousSum * k, 1e-8);
    double value = 0.0;
    if (ratio > 1.0)
        value = static_cast<float>(std::min((ratio - 1.0) * riseScale, normaliser) / normaliser);
    // A stronger rise takes over at once; otherwise the old weight fades by the decay coefficient.
    weight = std::max(decayCoefficient * weight, value);
    if (weight < kWeightFloor)
        weight = 0.0;
    return static_cast<float>(std::min(weight, 1.0));
}

YSpectralSplitter::YSpectralSplitter() : YOverlapAddFramer(true)
{
    // Size 0 marks the splitter as not configured: Setup and Reset return early and Process writes
    // silence.
    size = 0;
    overlap = 0.875;
}

YSpectralSplitter::~YSpectralSplitter() = default;

// The checks come before any member changes, so a rejected set leaves the present configuration in
// force. Size, overlap and stream counts must be in place before Setup, which sizes the buffers
// from them.
void YSpectralSplitter::Configure(const YSpectralSplitterSettings& newSettings)
{
    if (newSettings.bandCount < 1)
        ThrowInvalid("The spectral splitter needs at least one band.");
    if (static_cast<int64_t>(newSettings.thresholds.size()) < static_cast<int64_t>(newSettings.bandCount) - 1)
        ThrowInvalid("The spectral splitter needs one threshold between every two bands.");
    if (newSettings.channels < 1)
        ThrowInvalid("The spectral splitter needs at least one channel.");
    if (newSettings.size < 2 || (newSettings.size & (newSettings.size - 1)) != 0)
        throw YException(YFormatter("Invalid FFT size {0}: the size must be a power of two.")
                             .AddInteger(newSettings.size)
                             .GetResult(),
                         kErrorInvalidArgument);

    settings = newSettings;
    // Surplus thresholds are dropped; the edges and Retune count on exactly bandCount - 1 of them.
    settings.thresholds.resize(static_cast<size_t>(newSettings.bandCount - 1));

    size = settings.size;
    overlap = settings.overlap;
    inputStreams = 1;
    outputStreams = settings.bandCount;
    channels = settings.channels;
    Setup();

    bandCount = settings.bandCount;
    slope = std::max(std::abs(settings.slope), kMinimumSlope);
    // Dividing by the slope puts both neighbouring bands at -6 dB on the threshold, about 0.5
    // each, whatever the slope. A threshold of -30 gets edges at -24 and -36 with slope 1, and at
    // -27 and -33 with slope 2.
    const double halfWidth = kTransitionDecibels / slope;
    upperEdges.resize(settings.thresholds.size());
    lowerEdges.resize(settings.thresholds.size());
    for (size_t i = 0; i < settings.thresholds.size(); ++i)
    {
        upperEdges[i] = settings.thresholds[i] + halfWidth;
        lowerEdges[i] = settings.thresholds[i] - halfWidth;
    }
    tilt = settings.tilt;
    tiltReference = settings.sampleRate;
    smoothingWidth = settings.smoothingWidth;

    transientMode = settings.mode == YSpectralSplitterSettings::kTransientMode;
    if (transientMode)
    {
        const int32_t hop = std::max(size - overlapCount, 1);
        const double frameRate = settings.sampleRate / hop;
        transientBins.resize(static_cast<size_t>(channels));
        for (auto& bins : transientBins)
        {
            bins.resize(static_cast<size_t>(size / 2 + 1));
            for (auto& bin : bins)
                bin.Setup(settings.transientTimeSeconds, settings.transientDecayTimeFactor, frameRate);
        }
    }

    // Blocks up to the frame size or the host's largest block never grow the band outputs on the
    // audio thread.
    SizeBandOutputs(std::max({size, settings.maxBlockSize, bandOutputLength}));
}

// Compares what fixes the buffer sizes and the bins' history lengths. Slope, tilt, smoothing
// width, decay factor and threshold values are left out because Retune can exchange them in place.
bool YSpectralSplitter::HasGeometryOf(const YSpectralSplitterSettings& other) const noexcept
{
    return size > 0 && other.mode == settings.mode && other.channels == settings.channels &&
           other.size == settings.size && other.overlap == settings.overlap && other.bandCount == settings.bandCount &&
           other.sampleRate == settings.sampleRate && other.transientTimeSeconds == settings.transientTimeSeconds &&
           other.maxBlockSize == settings.maxBlockSize &&
           static_cast<int64_t>(other.thresholds.size()) >= static_cast<int64_t>(settings.bandCount) - 1;
}

// Takes over new tuning without resizing buffers or restarting frames, so the output and the
// transient histories continue. On false nothing has changed, and the new settings need Configure.
bool YSpectralSplitter::Retune(const YSpectralSplitterSettings& other) noexcept
{
    if (!HasGeometryOf(other))
        return false;
    slope = std::max(std::abs(other.slope), kMinimumSlope);
    const double halfWidth = kTransitionDecibels / slope;
    for (size_t i = 0; i < settings.thresholds.size(); ++i)
    {
        settings.thresholds[i] = other.thresholds[i];
        upperEdges[i] = other.thresholds[i] + halfWidth;
        lowerEdges[i] = other.thresholds[i] - halfWidth;
    }
    settings.slope = other.slope;
    settings.tilt = other.tilt;
    tilt = other.tilt;
    settings.smoothingWidth = other.smoothingWidth;
    smoothingWidth = other.smoothingWidth;
    // SetDecay has to visit every bin of every channel, hence the check. It replaces the
    // coefficient alone and keeps each bin's history and weight.
    if (other.transientDecayTimeFactor != settings.transientDecayTimeFactor)
    {
        settings.transientDecayTimeFactor = other.transientDecayTimeFactor;
        const double frameRate = settings.sampleRate / std::max(size - overlapCount, 1);
        for (auto& bins : transientBins)
            for (auto& bin : bins)
                bin.SetDecay(settings.transientDecayTimeFactor, frameRate);
    }
    return true;
}

// Reset clears the frames and rings but not the bins' histories, so a full restart has to clear
// both.
void YSpectralSplitter::ResetAll()
{
    Reset();
    for (auto& bins : transientBins)
        for (auto& bin : bins)
            bin.Clear();
}

void YSpectralSplitter::Setup()
{
    if (size == 0)
        return;
    const bool restart = PrepareFrames();

    const auto frames = static_cast<size_t>(size) * static_cast<size_t>(inputStreams * channels);
    const auto bands = static_cast<size_t>(size) * static_cast<size_t>(outputStreams * channels);
    // Compared before the assigns below change these sizes. Each output ring is two frames long,
    // hence 2 * bands.
    const bool resized = inputFrames.size() != frames || outputRings.size() != 2 * bands;
    inputFrames.assign(frames, 0.0f);
    outputRings.assign(2 * bands, 0.0f);
    spectra.assign(frames, 0.0f);
    bandSpectra.assign(bands, 0.0f);
    work.assign(static_cast<size_t>(2 * (size / 2 + 1)), 0.0f);
    spectrumPointers.resize(static_cast<size_t>(inputStreams * channels));
    // Taken after the assigns, which can move the storage.
    for (size_t i = 0; i < spectrumPointers.size(); ++i)
        spectrumPointers[i] = spectra.data() + i * static_cast<size_t>(size);
    bandSpectrumPointers.resize(static_cast<size_t>(outputStreams * channels));
    for (size_t i = 0; i < bandSpectrumPointers.size(); ++i)
        bandSpectrumPointers[i] = bandSpectra.data() + i * static_cast<size_t>(size);

    if (restart || resized)
        Reset();
}

void YSpectralSplitter::Reset()
{
    if (size == 0)
        return;
    RestartFrames();
    std::fill(inputFrames.begin(), inputFrames.end(), 0.0f);
    std::fill(outputRings.begin(), outputRings.end(), 0.0f);
    const auto frames = static_cast<size_t>(size) * static_cast<size_t>(inputStreams * channels);
    const auto rings = 2 * static_cast<size_t>(size) * static_cast<size_t>(outputStreams * channels);
    // Equals size only when window, transform and buffers agree on it; otherwise it is 0 and
    // Process writes silence instead of running on mismatched buffers.
    preparedSize = (window.GetLength() == size && fft.GetSize() == size && inputFrames.size() == frames &&
                    outputRings.size() == rings)
                       ? size
                       : 0;
}

// Lays the outputs end to end, length samples apart: with length 512, output 5 starts at sample
// 2560. The storage never shrinks, but a new length moves the starts, so earlier contents no
// longer match their outputs. The pointers follow the resize because it can move the data.
void YSpectralSplitter::SizeBandOutputs(int32_t length)
{
    const auto needed = static_cast<size_t>(outputStreams) * static_cast<size_t>(channels) *
                        static_cast<size_t>(std::max(length, 0));
    const auto outputCount = static_cast<size_t>(outputStreams) * static_cast<size_t>(channels);
    if (needed > bandOutputs.size())
        bandOutputs.resize(needed, 0.0f);
    bandOutputPointers.resize(outputCount);
    bandOutputLength = std::max(length, 0);
    for (size_t i = 0; i < outputCount; ++i)
        bandOutputPointers[i] = bandOutputs.data() + i * static_cast<size_t>(bandOutputLength);
}

// Takes a block of any length and writes as many samples as it reads; input short of a full frame
// waits in inputFrames for the next call.
void YSpectralSplitter::Process(const float* const* inputs, float* const* outputs, int32_t count) noexcept
{
    if (count < 1)
        return;
    const int32_t inputCount = inputStreams * channels;
    const int32_t outputCount = outputStreams * channels;
    if (size < 1 || size != preparedSize)
    {
        for (int32_t i = 0; i < outputCount; ++i)
            platform::ZeroFloats(outputs[i], count);
        return;
    }

    const int32_t hop = size - overlapCount;
    int32_t consumed = 0;
    int32_t written = 0;
    while (consumed < count)
    {
        const int32_t take = std::min(count - consumed, size - fillPosition);
        for (int32_t i = 0; i < inputCount; ++i)
            platform::CopyFloats(inputs[i] + consumed, inputFrames.data() + static_cast<size_t>(i) * size + fillPosition,
                                 take);
        consumed += take;
        fillPosition += take;
        if (fillPosition < size)
            break;

        RunFrame();

        // Output is written only up to the input consumed so far, so inputs and outputs may share
        // buffers.
        const int32_t emit = consumed - written;
        for (int32_t i = 0; i < outputCount; ++i)
        {
            float* ring = outputRings.data() + static_cast<size_t>(i) * 2 * size;
            platform::CopyFloats(ring + outputPosition, outputs[i] + written, emit);
            AdvanceRing(ring);
        }
        written += emit;
        // Example with size 1024, hop 128, fillPosition 896 and blocks of 200: the first block
        // emits 128 at its frame, a change of 0, and the rest adds 72. The second reaches its
        // first frame after 56 samples, and 56 - 128 = -72 brings the position back.
        outputPosition += emit - hop;
        for (int32_t i = 0; i < inputCount; ++i)
        {
            float* frame = inputFrames.data() + static_cast<size_t>(i) * size;
            // Source and target can overlap, so this is a move; it keeps the newest overlapCount
            // samples as the start of the next frame.
            platform::MoveFloats(frame + hop, frame, overlapCount);
        }
        fillPosition = overlapCount;
    }
    const int32_t rest = count - written;
    for (int32_t i = 0; i < outputCount; ++i)
        platform::CopyFloats(outputRings.data() + static_cast<size_t>(i) * 2 * size + outputPosition,
                             outputs[i] + written, rest);
    outputPosition += rest;
}

// The windowed copy goes to a separate buffer because the next frame needs the unwindowed samples
// again. Each channel is transformed forward once, and all bands are cut from that one spectrum.
void YSpectralSplitter::RunFrame() noexcept
{
    const int32_t inputCount = inputStreams * channels;
    const int32_t outputCount = outputStreams * channels;
    for (int32_t i = 0; i < inputCount; ++i)
    {
        platform::Multiply(inputFrames.data() + static_cast<size_t>(i) * size, window.Data(), spectrumPointers[i], size);
        fft.Forward(spectrumPointers[i]);
    }

    ProcessFrame(spectrumPointers.data(), bandSpectrumPointers.data(), size);

    const auto scale = static_cast<float>(GetOverlapAddScale());
    for (int32_t i = 0; i < outputCount; ++i)
        OverlapAdd(bandSpectrumPointers[i], outputRings.data() + static_cast<size_t>(i) * 2 * size, scale);
}

void YSpectralSplitter::ProcessFrame(float* const* inputSpectra, float* const* bandSpectraOut, int32_t n) noexcept
{
    const int32_t half = n / 2;
    const int32_t bins = half + 1; // DC, bins 1 to N/2 - 1, Nyquist
    float* levels = work.data();
    // First the target of the smoothing, then, once that is copied back to levels, the gain per
    // bin of the band being built.
    float* smoothed = work.data() + bins;
    const float measureScale = static_cast<float>(std::sqrt(1.0 / n));

    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const float* spectrum = inputSpectra[channel];
        // Magnitudes of the packed spectrum, scaled to the level the following steps measure.
        levels[0] = std::abs(spectrum[0]) * measureScale;
        levels[half] = std::abs(spectrum[1]) * measureScale;
        for (int32_t k = 1; k < half; ++k)
            levels[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]) * measureScale;

        if (std::abs(tilt) >= 1e-10)
        {
            YVectorKernels::ApplySpectralTilt(levels, levels, half, tilt, tiltReference);
            // The Nyquist bin continues the same law: its derived frequency is rate / 40.
            const float f = static_cast<float>(tiltReference / 40.0);
            // The factor is ln(10) / (20 ln 2), so tilt counts decibels per doubling of f. A rate
            // of 48000 gives f = 1200, or 10.23 doublings, and a tilt of 3 raises the bin by 30.7
            // dB.
            if (f > 1.0f)
                levels[half] *= std::exp(static_cast<float>(tilt * 0.16609640474436813) * std::log(f));
        }
        if (smoothingWidth > 0)
        {
            YVectorKernels::CenteredMovingAverage(smoothed, levels, bins, smoothingWidth, true);
            platform::CopyFloats(smoothed, levels, bins);
        }
        // The weight replaces the magnitude here, so the thresholds now apply to it: a full
        // transient reads 0 dB and a weight of 0 falls to the floor.
        if (transientMode && n >= 2 && channel < static_cast<int32_t>(transientBins.size()))
        {
            auto& channelBins = transientBins[static_cast<size_t>(channel)];
            const int32_t tracked = std::min(bins, static_cast<int32_t>(channelBins.size()));
            for (int32_t k = 0; k < tracked; ++k)
                levels[k] = channelBins[static_cast<size_t>(k)].Update(levels[k]);
        }

        platform::LowerThresholdInPlace(levels, bins, kLevelFloor);
        for (int32_t k = 0; k < bins; ++k)
            levels[k] = static_cast<float>(std::log(levels[k]) * kNepersToDecibels);

        for (int32_t band = 0; band < bandCount; ++band)
        {
            float* out = bandSpectraOut[band * channels + channel];
            if (bandCount == 1)
            {
                platform::CopyFloats(spectrum, out, n);
                continue;
            }
            for (int32_t k = 0; k < bins; ++k)
            {
                const double level = levels[k];
                // Adds up how far the level misses each edge of the band. Thresholds -40 and -20
                // with slope 1 have upper edges -34 and -14 and lower edges -46 and -26. A bin at
                // -30 then has sum 0 in band 1, a gain of 1, and sum -16 in bands 0 and 2, a gain
                // of 0.158.
                double sum = 0.0;
                for (int32_t j = 0; j < band; ++j)
                    sum += std::min(level - upperEdges[static_cast<size_t>(j)], 0.0);
                for (int32_t m = band; m < bandCount - 1; ++m)
                    sum += std::min(lowerEdges[static_cast<size_t>(m)] - level, 0.0);
                smoothed[k] = static_cast<float>(std::exp(slope * sum * kDecibelsToNepers));
            }
            // The gain scales the bin's complex value, so the bin keeps its own phase.
            out[0] = spectrum[0] * smoothed[0];
            // The second packed slot holds the Nyquist value, so it takes the last gain, not that
            // of bin 1.
            out[1] = spectrum[1] * smoothed[half];
            for (int32_t k = 1; k < half; ++k)
            {
                out[2 * k] = spectrum[2 * k] * smoothed[k];
                out[2 * k + 1] = spectrum[2 * k + 1] * smoothed[k];
            }
        }
    }
}

// Band 0 must be asked for first, and once per block: that call alone reads the inputs and
// advances the frames, and a second one would feed the block in again. The other bands are copies
// of the stored result, so they need the same count, and the outputs may overwrite the inputs.
void YSpectralSplitter::GetBands(int32_t band, const float* const* inputs, float* const* outputs,
                                 int32_t count) noexcept
{
    if (count < 1)
        return;
    if (band < 0 || band >= outputStreams)
    {
        for (int32_t c = 0; c < channels; ++c)
            platform::ZeroFloats(outputs[c], count);
        return;
    }
    if (band == 0)
    {
        if (count > bandOutputLength)
        {
            // A block longer than the configured maximum: the band buffers grow once (the only
            // allocation this path can make); when memory runs out the block is silent instead.
            try
            {
                SizeBandOutputs(count);
            }
            catch (...)
            {
                // Length 0 fails the checks below for this band and for the later bands of the
                // block, which are then silent too; the next call for band 0 tries to grow again.
                bandOutputLength = 0;
            }
        }
        if (count <= bandOutputLength)
            Process(inputs, bandOutputPointers.data(), count);
    }
    if (count > bandOutputLength)
    {
        for (int32_t c = 0; c < channels; ++c)
            platform::ZeroFloats(outputs[c], count);
        return;
    }
    for (int32_t c = 0; c < channels; ++c)
        platform::CopyFloats(bandOutputPointers[static_cast<size_t>(band * channels + c)], outputs[c], count);
}

} // namespace corvale
