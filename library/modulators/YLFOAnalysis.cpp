// The modulator's analysis of its input: the follower's and the audio trigger's level (band-pass,
// sum of squares or direct extremes, maximize, pitch and transient blends, level detection,
// delay) and the pitch source. Audio thread: everything works in the detector's buffers; the pitch
// source hands its input to the analysis worker the set-up started and reads the frequency it
// found. A size the block cannot apply without allocating is left to the deferred set-up while the
// last pitch holds.
#include "modulators/YLFO.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Bounds the array of channel pointers AnalyseInput keeps on the stack; channels beyond it are
// ignored.
constexpr int32_t kMaxAnalysisChannels = 64;
// Keeps every logarithm below finite: a silent sample enters the blends as 0.0001 instead of 0.
constexpr double kLevelFloor = 0.0001;

} // namespace

// Returns the detector's level buffer holding the processed block, or null in direct mode and when
// there is nothing to analyse. Direct mode still updates followerLevel, so a null result alone
// does not mean failure; the early exits leave followerLevel as it was.
float* YAudioPlugin::YLFO::AnalyseInput(const float* const* inputs, int32_t n, int32_t c, bool direct,
                                        double lowEdge, double highEdge, double q, bool maximizeOn) noexcept
{
    if (n <= 0 || inputs == nullptr || detector == nullptr || plugin == nullptr)
        return nullptr;
    YLFODetector& d = *detector;
    // Both counts are cut to what the buffers hold, because nothing may grow here; samples past
    // the level capacity are not analysed.
    n = std::min(n, d.GetLevelCapacity());
    c = std::min({c, d.GetChannelCount(), d.GetScratchChannels(), kMaxAnalysisChannels});
    if (n <= 0 || c <= 0)
        return nullptr;
    const double rate = plugin->GetProcessingSampleRate();

    // The band-pass follows the given edges.
    bool redesign = false;
    // Bind sets the remembered values to -1, so the first block after it designs the filters for
    // any non-negative edge. Later blocks pay for a redesign only when a value moves.
    if (std::abs(d.lastLowEdge - lowEdge) >= 1e-10)
    {
        d.lastLowEdge = lowEdge;
        d.minimumFrequency = lowEdge;
        redesign = true;
    }
    if (std::abs(d.lastHighEdge - highEdge) >= 1e-10)
    {
        d.lastHighEdge = highEdge;
        d.maximumFrequency = highEdge;
        redesign = true;
    }
    if (std::abs(d.lastLowQ - q) >= 1e-10 || std::abs(d.lastHighQ - q) >= 1e-10)
    {
        d.lastLowQ = d.lastHighQ = q;
        d.resonance = q;
        d.maximumQ = q;
        redesign = true;
    }
    if (redesign)
        d.SetupListenFilters(rate);

    // The channels the steps below read: filtered into the scratch blocks when the side chain is
    // in use; a missing channel reads silence.
    const float* source[kMaxAnalysisChannels];
    const bool filtered = d.IsActive();
    for (int32_t i = 0; i < c; ++i)
    {
        const float* input = inputs[i];
        if (input == nullptr)
        {
            float* silence = d.GetScratch(i);
            std::fill(silence, silence + n, 0.0f);
            source[i] = silence;
            continue;
        }
        if (filtered)
        {
            d.Process(d.GetChannelState(i), input, d.GetScratch(i), n, true);
            source[i] = d.GetScratch(i);
        }
        else
        {
            source[i] = input;
        }
    }

    // Direct mode follows the midpoint of the extremes over all channels and skips detection,
    // delay, pitch and transients. Extremes of -0.2 and 0.8 give 0.3, and the result may be
    // negative.
    if (direct)
    {
        // Seeded from a real sample rather than 0, so a block lying wholly above or below zero
        // keeps its true extremes.
        float lowest = source[0][0];
        float highest = source[0][0];
        for (int32_t i = 0; i < c; ++i)
        {
            const auto [low, high] = std::minmax_element(source[i], source[i] + n);
            lowest = std::min(lowest, *low);
            highest = std::max(highest, *high);
        }
        const float middle = (highest + lowest) * 0.5f;
        followerLevel = std::isfinite(middle) ? double(middle) : 0.0;
        return nullptr;
    }

    float* level = d.GetLevels();
    for (int32_t s = 0; s < n; ++s)
    {
        float sum = 0.0f;
        for (int32_t i = 0; i < c; ++i)
            sum += source[i][s] * source[i][s];
        // A non-finite sum is dropped here, before it can enter the detector and delay, which
        // carry state from block to block.
        level[s] = std::isfinite(sum) ? sum : 0.0f;
    }
    if (maximizeOn)
    {
        // The threshold is compared with the power summed over the channels, before the scaling
        // below; a sum equal to it becomes 1.
        const float threshold = float(follower.threshold.property.Get());
        for (int32_t s = 0; s < n; ++s)
            level[s] = level[s] < threshold ? 0.0f : 1.0f;
    }
    // Turns the sum into a mean over channels. Missing channels count too: one channel at 0.5
    // beside a silent one gives 0.25 / 2 = 0.125.
    const float scale = 1.0f / float(c);
    for (int32_t s = 0; s < n; ++s)
        level[s] *= scale;

    // The pitch always reads the unfiltered input.
    const bool square = ApplyPitchAndTransients(inputs, n, level);
    d.levelEngine.DetectLevel(d.levelState, level, n);
    d.delay.ProcessInPlace(level, n);
    // Squaring waits until detection and delay are done, so both of them run on the unsquared
    // values.
    if (square)
    {
        for (int32_t s = 0; s < n; ++s)
            level[s] *= level[s];
    }
    for (int32_t s = 0; s < n; ++s)
    {
        if (!std::isfinite(level[s]))
            level[s] = 0.0f;
    }
    followerLevel = double(level[n - 1]);
    return level;
}

// Blends pitch, then transients, into the level in place. Answers true only when a transient mode
// ran, which tells AnalyseInput to square the result. An amount of about 0 skips its stage, so the
// pitch is not even detected.
bool YAudioPlugin::YLFO::ApplyPitchAndTransients(const float* const* inputs, int32_t n, float* level) noexcept
{
    const double a = pitchModulation.property.Get();
    if (std::abs(a) >= 1e-10)
    {
        // The pitch is squared to match the level, which is a power. A negative held value stays
        // unsquared, since squaring would make it look like a high pitch.
        double b = DetectPitch(inputs, n, true);
        if (b >= 0.0)
            b *= b;
        if (std::abs(a - 1.0) >= 1e-10)
        {
            // Mixing logarithms gives level^(1-a) * b^a. With a = 0.5, a level of 0.01 and a pitch
            // of 0.2 (b = 0.04), the result is 0.02.
            const double pitchLog = a * std::log(std::max(b, kLevelFloor));
            for (int32_t s = 0; s < n; ++s)
            {
                const double x = std::log(std::max(double(level[s]), kLevelFloor));
                level[s] = float(std::exp(x * (1.0 - a) + pitchLog));
            }
        }
        else
        {
            std::fill(level, level + n, float(b));
        }
    }
    const double t = transientModulation.property.Get();
    if (std::abs(t) < 1e-10 || detector == nullptr)
        return false;
    // A partial amount needs the untouched level for the mix, so the measure goes to the extra
    // scratch block after the channels' blocks. At full amount it overwrites the level directly.
    const bool blend = std::abs(t - 1.0) >= 1e-10;
    float* measure = blend ? detector->GetScratch(detector->GetScratchChannels()) : level;
    switch (transientMode)
    {
    case kTransientEnhanced:
        detector->transients.ProcessBothWays(level, measure, n, true);
        break;
    case kTransientBasic:
        detector->transients.ProcessBothWays(level, measure, n, false);
        break;
    case kTransientEnhancedAttacks:
        detector->transients.ProcessAttacks(level, measure, n, true);
        break;
    case kTransientBasicAttacks:
        detector->transients.ProcessAttacks(level, measure, n, false);
        break;
    default:
        return false;
    }
    // Must precede the blend, which takes the logarithm of the level without a floor of its own.
    for (int32_t s = 0; s < n; ++s)
        level[s] = std::max(level[s], float(kLevelFloor));
    if (blend)
    {
        for (int32_t s = 0; s < n; ++s)
        {
            const double x = std::log(double(level[s])) * (1.0 - t) +
                             t * std::log(std::max(double(measure[s]), kLevelFloor));
            level[s] = float(std::exp(x));
        }
    }
    return true;
}

// Adds the parts up in octaves: 1 octave, 7 semitones and 50 cents make 1.625, a ratio of about
// 3.08.
double YAudioPlugin::YLFO::ShiftRatio(int32_t octaves, int32_t semitones, double cents) noexcept
{
    return std::exp2(double(octaves) + double(semitones) / 12.0 + cents / 1200.0);
}

void YAudioPlugin::YLFO::ApplyPitchSettings(YFFTSpectrum& spectrum) noexcept
{
    const double threshold = pitch.threshold.property.Get();
    spectrum.SetLevelThreshold(threshold * threshold);
    // The frequency properties hold log10 of Hz, so a value of 2 means 100 Hz.
    spectrum.SetMinimumFrequency(std::pow(10.0, pitch.minRecognizedFrequency.property.Get()));
    spectrum.SetMaximumFrequency(std::pow(10.0, pitch.maxRecognizedFrequency.property.Get()));
    spectrum.SetMode(pitch.detectionMode.property.Get());
    spectrum.UpdateBinRange();
    const double stabilization = pitch.stabilization.property.Get();
    if (std::abs(spectrum.GetAveragingTime() - stabilization) >= 1e-10)
    {
        spectrum.SetAveragingTime(stabilization);
        spectrum.UpdateAverageFrames();
    }
    const double speed = pitch.speed.property.Get();
    if (std::abs(pitch.appliedSpeed - speed) >= 1e-10)
    {
        pitch.appliedSpeed = speed;
        spectrum.SetSmoothness(speed);
        spectrum.UpdateSmoothing();
    }
}

// Gives the pitch's place between the minimum and maximum frequency: 0 to 1 when linear, otherwise
// -1 to 1 on a logarithmic scale. Whenever no usable frequency is at hand, the last result is
// returned instead.
double YAudioPlugin::YLFO::DetectPitch(const float* const* inputs, int32_t n, bool linear) noexcept
{
    YFFTSpectrumAnalyzer* analyser = pitch.analyser.get();
    if (analyser == nullptr || plugin == nullptr)
    {
        deferredSetupWanted.store(true, std::memory_order_release);
        return pitch.lastPitch;
    }
    const double rate = plugin->GetProcessingSampleRate();
    const int32_t size = AnalyserSize(rate, pitch.fftSize.property.Get());
    const double overlap = AnalyserOverlap(pitch.accuracy.property.Get());
    if (analyser->GetSize() != size || std::abs(analyser->GetSampleRate() - rate) >= 1e-10 ||
        std::abs(analyser->GetOverlap() - overlap) >= 1e-10)
    {
        // A new size or overlap needs new buffers: the deferred set-up applies it.
        deferredSetupWanted.store(true, std::memory_order_release);
        return pitch.lastPitch;
    }
    // Only the first channel feeds the pitch.
    const bool hasInput = n > 0 && inputs != nullptr && inputs[0] != nullptr;
    double frequencyHz = 0.0;
    if (pitch.worker.IsStarted())
    {
        // The worker analyses what this block hands over; until it has, the last frequency holds.
        // An offline render has no deadline: it waits for this block's analysis, so a bounce
        // hears each hop's frequency in the same block every time, as the analysis in the block
        // would give it.
        if (hasInput)
            pitch.worker.Hand(inputs[0], n);
        if (plugin->IsRenderingOffline())
            pitch.worker.WaitUntilAnalysed();
        frequencyHz = pitch.worker.GetDetectedFrequency();
    }
    else
    {
        // Settings and samples go straight into the spectrum only while no worker is started.
        YFFTSpectrum& spectrum = analyser->GetSpectrum();
        ApplyPitchSettings(spectrum);
        if (hasInput)
            analyser->Push(inputs[0], n);
        frequencyHz = spectrum.GetDetectedFrequency();
    }
    // The negated comparison also rejects NaN. A rejected frequency leaves the quantiser
    // unadvanced.
    if (!(frequencyHz >= 20.0) || !std::isfinite(frequencyHz))
        return pitch.lastPitch;
    if (pitch.autoTune)
    {
        YPitchQuantizer& quantiser = pitch.quantiser;
        const double tuneSpeed = pitch.autoTuneSpeed.property.Get();
        const double tuneDepth = pitch.autoTuneDepth.property.Get();
        if (std::abs(quantiser.correctionSpeed - tuneSpeed) >= 1e-10 || std::abs(quantiser.glideSpeed - tuneDepth) >= 1e-10)
        {
            quantiser.correctionSpeed = tuneSpeed;
            quantiser.glideSpeed = tuneDepth;
            quantiser.UpdateSpeeds();
        }
        // Converts Hz to a note number, 69 + 12 * log2(f / 440), so 880 Hz is 81. The line after
        // it inverts this: 81 / 12 - 5.75 = 1 octave above 440.
        quantiser.Process(69.0 + 17.31234049066756 * std::log(frequencyHz / 440.0), n);
        frequencyHz = 440.0 * std::exp2(quantiser.GetOutputPitch() / 12.0 - 5.75);
    }
    // Shifting after the quantiser keeps a detune in cents from being pulled back to the note.
    frequencyHz *= ShiftRatio(pitch.shift.octaves.property.Get(), pitch.shift.semitones.property.Get(),
                              pitch.shift.cents.property.Get());
    double low = pitch.minFrequency.property.Get();
    double high = pitch.maxFrequency.property.Get();
    // An empty, reversed or NaN range falls back to 20 Hz to 20 kHz, so the divisions below have a
    // positive span.
    if (!(low + 1e-10 < high))
    {
        low = 1.3010299956639813;
        high = 4.301029995663981;
    }
    double result;
    if (linear)
    {
        const double d = std::pow(10.0, low);
        const double e = std::pow(10.0, high);
        // Maps the low edge to about 0.0001 and the high edge to about 1. For 100 to 1100 Hz, 600
        // Hz gives about 0.50005.
        result = std::clamp(0.9998999834060669 * (frequencyHz - d) / (std::max(d + 1e-5, e) - d) +
                                0.00009999999747378752,
                            0.0, 1.0);
    }
    else
    {
        // For 20 Hz to 20 kHz, 200 Hz lies one decade into three: 1/3 * 2 - 1 is about -0.33.
        result = std::clamp((std::log10(frequencyHz) - low) / (high - low), 0.0, 1.0) * 2.0 - 1.0;
    }
    if (!std::isfinite(result))
        return pitch.lastPitch;
    // Stored only once finite, so the value the early returns fall back on is never NaN or
    // infinite through this path.
    pitch.lastPitch = result;
    return result;
}

} // namespace corvale
