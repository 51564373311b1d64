#include "reverb/modulation/YPitchNode.h"

#include "core/strings/YStringArray.h"
#include "reverb/nodes/YNodeSupport.h"
#include "reverb/nodes/YNodeValues.h"

#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

// ln(2) / 12: a semitone as a natural-log frequency ratio.
constexpr double kLnSemitone = 0.057762265046662105;
constexpr double kMaxSemitones = 24.0;

} // namespace

void YPitchNode::SetArguments(YString text)
{
    YStringArray fields;
    text.Split(u';', fields);
    frameSizeSetting = ReadFrameSizeArgument(text);
    if (fields.Count() > 1 && !fields[1].IsEmpty() && fields[1][0] != u'c')
    {
        semitones = ClampArgument(fields[1].ToDouble(), -kMaxSemitones, kMaxSemitones);
        semitonesGiven = true;
    }
    if (fields.Count() > 2 && !fields[2].IsEmpty())
    {
        spread = ClampArgument(fields[2].ToDouble(), -kMaxSemitones, kMaxSemitones);
        spreadGiven = true;
    }
    if (fields.Count() > 3 && !fields[3].IsEmpty())
        envelopeAmount = ClampArgument(fields[3].ToDouble(), 0.0, 1.0);
}

void YPitchNode::Reset()
{
    // Restarts the framing and zeroes the per-bin state at the current size and rate.
    for (auto& worker : workers)
        worker->Reset();
}

int32_t YPitchNode::GetFrameSize(int32_t channel) const noexcept
{
    if (channel < 0 || channel >= static_cast<int32_t>(workers.size()) || !active[static_cast<size_t>(channel)])
        return 0;
    return workers[static_cast<size_t>(channel)]->GetSize();
}

void YPitchNode::AssignValues(int32_t channel, YNodeValues& values)
{
    if (channel < 0)
        return;
    const size_t c = static_cast<size_t>(channel);
    while (workers.size() <= c)
    {
        workers.push_back(std::make_unique<YSpectralPitchShifter>());
        active.push_back(false);
    }
    YSpectralPitchShifter& worker = *workers[c];

    // The envelope ratio is drawn on every pass without a spread, also while the channel passes
    // its input through, so that later nodes see the same random sequence whatever the rate.
    double h;
    if (spreadGiven)
        h = spread / 12.0;
    else
    {
        const double u = values.DrawSignedUnit();
        h = std::copysign(u * u * u * u, u);
    }
    // The generator's setting is held to the argument's range as well: a ratio far outside it
    // would move partials beyond any bin.
    const double g = semitonesGiven ? semitones
                                    : ClampArgument(values.settings.pitchSemitones, -kMaxSemitones, kMaxSemitones);

    const double rate = values.settings.sampleRate;
    // A frame of fewer than 4 samples has no room for a hop: such rates pass the input through.
    const int32_t frameSize = IsUsableSampleRate(rate) ? NearestFrameSize(std::round(frameSizeSetting * rate / 48000.0)) : 0;
    active[c] = frameSize >= 4;
    if (!active[c])
        return;
    // A new size or rate sets the shifter up again (framing, spectrum and per-bin state); an
    // unchanged one keeps its frames and phases, so a refresh does not restart the sound.
    if (worker.GetSize() != frameSize || worker.GetSampleRate() != rate || worker.GetSpectrum().GetSize() != frameSize)
    {
        worker.SetSize(frameSize);
        worker.SetSampleRate(rate);
    }
    worker.SetPitchRatio(std::exp(g * kLnSemitone));
    worker.SetFormantShift(std::exp(-h * std::numbers::ln2));
    worker.SetFormantAmount(envelopeAmount);
}

void YPitchNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (GetFrameSize(channel) == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    // The shifter writes output only up to the input it has consumed, so in place is safe.
    workers[static_cast<size_t>(channel)]->Process(input, output, count);
}

} // namespace corvale
