#include "reverb/convolution/YSpectralNode.h"

#include "core/numbers/YRandomGenerator.h"
#include "core/strings/YStringArray.h"
#include "dsp/filters/YBiquad.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"
#include "reverb/nodes/YNodeValues.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace corvale
{

namespace
{

constexpr double kOverlap = 0.75;

// Mixed into the generator's seed for the phases, so that they do not repeat its value draws.
constexpr uint64_t kSpectralPhaseSalt = 0x2545F4914F6CDD1DULL;

// A unit value in [0, 1) from a phase sequence, by the rule of the value sets' own draws (the
// largest draw gives 0).
double DrawSpectralPhaseUnit(uint64_t& state) noexcept
{
    state = YRandomGenerator::Step(state);
    const uint32_t v = static_cast<uint32_t>(state >> 16);
    return v == 0xFFFFFFFFu ? 0.0 : v * 2.3283064370807974e-10;
}

// The per-frame factor of a 60 dB fall over `frames` frames; 0 for (nearly) no frames. A negative
// time (from a broken setting) would make the factor grow: it is held at 1, no fall.
double FallCoefficient(double frames) noexcept
{
    if (!(std::fabs(frames) >= 1e-10))
        return 0.0;
    const double c = std::exp(std::log(0.001) / frames);
    return c < 1.0 ? c : 1.0;
}

// |H(e^jw)| of a designed section (feedback coefficients stored negated).
double SectionMagnitude(const YBiquad& s, double w) noexcept
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2));
}

} // namespace

// YSpectralNodeWorker -------------------------------------------------------------------------

void YSpectralNodeWorker::SizeBins(const YArray<YSpectralBinCoefficients, 0, YHeapKind::Aligned32>* binCoefficients)
{
    coefficients = binCoefficients;
    const int32_t half = GetSize() / 2;
    SizeSignalArray(bins, half);
    SizeSignalArray(magnitudes, half);
    SizeSignalArray(phases, half);
    SizeSignalArray(sines, half);
    SizeSignalArray(cosines, half);
    ClearBins();
}

void YSpectralNodeWorker::ClearBins() noexcept
{
    std::fill(bins.begin(), bins.end(), BinState{});
    phaseState = phaseSeed;
}

void YSpectralNodeWorker::SetPhaseSeed(uint64_t seed) noexcept { phaseSeed = seed & YRandomGenerator::kStateMask; }

void YSpectralNodeWorker::ProcessSpectrum(int32_t count, float* spectrum)
{
    // Every pair of the packed spectrum, the first (DC and Nyquist values) included, is one bin.
    const int32_t half = count / 2;
    if (half < 1 || bins.Count() != half || coefficients == nullptr)
        return;
    // A channel whose frame is longer than channel 0's has no rates for its upper bins: they fall
    // silent instead of reading past the coefficients.
    const int32_t rated = std::min(half, coefficients->Count());
    const YSpectralBinCoefficients* rates = coefficients->Data();
    float* m = magnitudes.Data();
    float* phi = phases.Data();
    for (int32_t j = 0; j < half; ++j)
    {
        BinState& bin = bins[j];
        const double re = spectrum[2 * j];
        const double im = spectrum[2 * j + 1];
        const double power = j < rated ? re * re + im * im : 0.0;
        const YSpectralBinCoefficients& k = rates[j < rated ? j : 0];
        bin.peak = std::max(power, bin.peak * k.hold);
        const double a = std::sqrt(bin.peak);
        bin.smooth = a + (bin.smooth - a) * (bin.smooth < a ? k.attack : k.release);
        // A NaN or infinity that came in with the input must not stay in the bin for good.
        if (!std::isfinite(bin.smooth))
        {
            bin.peak = 0.0;
            bin.smooth = 0.0;
        }
        m[j] = static_cast<float>(bin.smooth);
        phi[j] = static_cast<float>(2.0 * std::numbers::pi * DrawSpectralPhaseUnit(phaseState));
    }
    platform::SineCosine(phi, sines.Data(), cosines.Data(), half);
    for (int32_t j = 0; j < half; ++j)
    {
        spectrum[2 * j] = m[j] * cosines[j];
        spectrum[2 * j + 1] = m[j] * sines[j];
    }
}

// YSpectralNode -------------------------------------------------------------------------------

void YSpectralNode::SetArguments(YString text)
{
    YStringArray fields;
    text.Split(u';', fields);
    frameSizeSetting = ReadFrameSizeArgument(text);
    if (fields.Count() > 1 && !fields[1].IsEmpty())
        attackSeconds = ClampArgument(fields[1].ToDouble(), 0.0, 10.0) * 10.0;
    if (fields.Count() > 2 && !fields[2].IsEmpty())
        holdSeconds = ClampArgument(fields[2].ToDouble(), 0.0, 10.0) * 10.0;
}

void YSpectralNode::Reset()
{
    for (auto& worker : workers)
    {
        worker->Reset();
        worker->ClearBins();
    }
}

int32_t YSpectralNode::GetFrameSize(int32_t channel) const noexcept
{
    if (channel < 0 || channel >= static_cast<int32_t>(workers.size()) || !active[static_cast<size_t>(channel)])
        return 0;
    return workers[static_cast<size_t>(channel)]->GetSize();
}

void YSpectralNode::AssignValues(int32_t channel, YNodeValues& values)
{
    if (channel < 0)
        return;
    const size_t c = static_cast<size_t>(channel);
    while (workers.size() <= c)
    {
        workers.push_back(std::make_unique<YSpectralNodeWorker>());
        active.push_back(false);
    }
    YSpectralNodeWorker& worker = *workers[c];
    const double rate = values.settings.sampleRate;
    // A frame of fewer than 4 samples has no room for a hop: such rates pass the input through,
    // like every node without a usable rate.
    const int32_t frameSize = IsUsableSampleRate(rate) ? NearestFrameSize(std::nearbyint(rate / 48000.0 * frameSizeSetting)) : 0;
    active[c] = frameSize >= 4;
    if (!active[c])
        return;
    worker.SetSize(frameSize);
    worker.SetOverlap(kOverlap);
    worker.Setup();
    if (channel == 0)
        ComputeCoefficients(values, frameSize, worker.GetHop());
    // The generator's seed (stored with its settings) with the channel: one sequence per channel.
    worker.SetPhaseSeed((uint64_t(uint32_t(values.settings.seed)) ^ kSpectralPhaseSalt) + uint64_t(c));
    worker.SizeBins(&coefficients);
}

void YSpectralNode::ComputeCoefficients(const YNodeValues& values, int32_t frameSize, int32_t hop)
{
    const YNodeSettings& s = values.settings;
    const double rate = s.sampleRate;
    const double framesPerSecond = rate / hop;
    YBiquad low, high;
    if (s.lowShelfOn)
        low.SetFilter(kBiquadLowShelf, 3.0 * s.lowShelfGainDb, std::min(0.499 * rate, s.lowShelfFrequency), rate,
                      s.lowShelfQ);
    if (s.highShelfOn)
        high.SetFilter(kBiquadHighShelf, 3.0 * s.highShelfGainDb, std::min(0.499 * rate, s.highShelfFrequency), rate,
                       s.highShelfQ);
    const int32_t half = frameSize / 2;
    SizeSignalArray(coefficients, half);
    const double attack = FallCoefficient(attackSeconds * framesPerSecond);
    const double hold = FallCoefficient(holdSeconds * framesPerSecond);
    for (int32_t j = 0; j < half; ++j)
    {
        const double w = 2.0 * std::numbers::pi * j / frameSize;
        double decay = s.decayTimeSeconds;
        // A shelf that cannot be designed (a Q of 0, say) has no finite response: it leaves the
        // decay time as it is.
        for (const YBiquad* shelf : {s.lowShelfOn ? &low : nullptr, s.highShelfOn ? &high : nullptr})
        {
            const double gain = shelf != nullptr ? SectionMagnitude(*shelf, w) : 1.0;
            decay *= std::isfinite(gain) ? gain : 1.0;
        }
        coefficients[j] = {attack, FallCoefficient(decay * framesPerSecond), hold};
    }
}

void YSpectralNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (GetFrameSize(channel) == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    // The processor writes output only up to the input it has consumed, so in place is safe.
    workers[static_cast<size_t>(channel)]->Process(input, output, count);
}

} // namespace corvale
