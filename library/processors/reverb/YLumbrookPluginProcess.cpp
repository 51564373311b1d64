/*
 * Renders the reverb block by block. Incoming audio is cut into pieces the scratch buffers can
 * hold; each piece goes through the equalizers and dynamics placed at the input, then the early
 * and the late generators, which build the wet signal in the output buffers, then the remaining
 * stages, the global output controls and the dry/wet mix. The set-up must have sized the scratch
 * buffers for the channel count before audio arrives, otherwise the output is silent. The
 * generators of one block share a small record of gains and progress, so their order matters.
 */
#include "processors/reverb/YLumbrookPlugin.h"

#include "platform/BlockCode.h"
#include "processors/reverb/YEarlyReflectionRenderer.h"
#include "processors/reverb/YReverbGeneratorStages.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvale
{

namespace
{

// A late tree's output is held to this range; NaN becomes silence.
constexpr float kLateLimit = 100.0f;
constexpr float kHalfPi = 1.5707964f;

// Samples of a time parameter at the rate, rounded to the nearest whole sample.
int32_t DelaySamples(const YPropertyParameter& time, double sampleRate) noexcept
{
    // Seconds times rate: 0.0101 s at 44100 Hz is 445.41, which gives 445. The sign is kept for
    // the right delay; the clamp keeps the conversion to int32_t in range, and a value that is not
    // finite counts as no delay.
    const double samples = std::nearbyint(time.GetAppliedValue() * sampleRate);
    return std::isfinite(samples) ? int32_t(std::clamp(samples, -1e8, 1e8)) : 0;
}

// The predelays of a generator or of the output stage: sized for the parameter now. In real
// time a longer time takes a spare ring of the longest time the parameter can take (made for the
// process here), so that a host automating it allocates nothing and sounds as if the room had
// been there from the start; offline the line grows inside the block, where no deadline applies.
void SizePredelays(YChannelDelay* delays, int32_t count, const YTimeParameter& time, double sampleRate,
                   bool offline)
{
    const double longest = std::nearbyint(std::max(time.property.maximum, 0.0) * sampleRate);
    const int32_t room = std::isfinite(longest) ? int32_t(std::clamp(longest, 0.0, 1e8)) : 0;
    const int32_t samples = DelaySamples(time, sampleRate);
    // The spares are made for the longest time the range allows, not the present one: with a
    // maximum of 1.0 at 48 kHz that is 48000 samples even while the parameter is at 0.
    if (count > 0 && !offline)
        YChannelDelay::KeepSparesFor(room);
    for (int32_t c = 0; c < count; ++c)
    {
        delays[c].SetGrowFromSpares(!offline);
        if (samples > 0)
        {
            delays[c].Reserve(samples);
            delays[c].SetLength(samples);
        }
    }
}

void ClampLateOutput(float* const* buffers, int32_t channels, int32_t n) noexcept
{
    // A subnormal or a negative zero becomes +0 on the way, which no listener can tell apart.
    for (int32_t c = 0; c < channels; ++c)
        YVectorKernels::BoundSamples(buffers[c], buffers[c], n, kLateLimit);
}

} // namespace

// What the generators of one block share: the topology, the level factors and how far the
// combination has come.
struct YLumbrookPlugin::YBlockLevels
{
    bool parallel = false;
    bool compensation = false;
    float earlyGain = 1.0f;
    float lateGain = 0.0f;
    // Generators added in the parallel topology.
    double combined = 0.0;
    // Whether the serial topology has scaled the outputs by the early gain yet.
    bool earlyGainApplied = false;
};

void YLumbrookPlugin::PrepareBlockProcessing()
{
    const int32_t channels = std::max(GetChannelCount(), 0);
    const int32_t samples = kMaxBlockSamples;
    // One allocation holds three sets of channel buffers plus one extra run of samples: for two
    // channels 7 runs, 0-1 for the mix, 2-3 for the generators, 4-5 for the processed source and 6
    // for ringChunk. The pointers below lead into it, so they must be set again whenever it is
    // resized.
    blockScratch.SetCount((3 * channels + 1) * samples);
    modulationOffsets.SetCount(samples);
    mixBuffers.SetCount(channels);
    generatorBuffers.SetCount(channels);
    processedBuffers.SetCount(channels);
    float* data = blockScratch.Data();
    for (int32_t c = 0; c < channels; ++c)
    {
        mixBuffers[c] = data + c * samples;
        generatorBuffers[c] = data + (channels + c) * samples;
        processedBuffers[c] = data + (2 * channels + c) * samples;
    }
    ringChunk = data + 3 * channels * samples;
    pieceInputs.SetCount(2 * channels);
    pieceOutputs.SetCount(channels);
    // Tells ProcessBasicPlugin how many channels the scratch can serve; a higher count is answered
    // with silence until this has run again.
    scratchChannels = channels;

    const double rate = GetProcessingSampleRate();
    const bool offline = IsRenderingOffline();
    for (YReverbEarlyGenerator& generator : earlyGenerators)
    {
        YEarlyReflectionRenderer::SizeLines(generator, channels, rate, !offline);
        SizePredelays(generator.head.predelays.Data(), std::min(channels, generator.head.predelays.Count()),
                      generator.predelay, rate, offline);
    }
    for (YReverbLateGenerator& generator : lateGenerators)
        SizePredelays(generator.head.predelays.Data(), std::min(channels, generator.head.predelays.Count()),
                      generator.predelay, rate, offline);
    SizePredelays(predelayLines.Data(), std::min(channels, predelayLines.Count()), predelay, rate, offline);
    // The line serves both signs, so the end with the larger magnitude decides: 0.1 s at 48 kHz
    // reserves 4800 samples. Reserving for the whole range here lets the block code change the
    // length without needing more room.
    const double longestRight =
        std::max(std::fabs(rightDelay.property.minimum), std::fabs(rightDelay.property.maximum)) * rate;
    if (std::isfinite(longestRight))
        rightDelayLine.Reserve(int32_t(std::clamp(std::ceil(longestRight), 0.0, 1e8)));
    const int32_t right = DelaySamples(rightDelay, rate);
    if (right != 0)
        rightDelayLine.SetLength(std::abs(right));
}

// Positions as ProcessBlock uses them: 0 at the input, 1 at the input but after the dynamics when
// those run first, 2 behind the generators, 3 behind the dynamics that follow them, 4 after the
// dry/wet mix. A value outside the range is moved to the nearest end.
int32_t YLumbrookPlugin::GetEqualizerLocation(int32_t index) const noexcept
{
    return std::clamp(equalizers[index].location.property.Get(), 0, YReverbEqualizer::kLocationCount - 1);
}

bool YLumbrookPlugin::IsDynamicsActive() const noexcept { return dynamics.IsActive(); }

bool YLumbrookPlugin::IsDynamicsPre() const noexcept { return dynamics.pre.IsOn(); }

CORVALE_BLOCK_CODE void YLumbrookPlugin::ProcessEqualizer(int32_t index, float* const* buffers,
                                                          const float* const* sideChain, int32_t n)
{
    equalizers[index].Process(buffers, sideChain, n, GetChannelCount(), IsEditorShown());
}

// in and out can be the same buffers: ProcessBlock passes the outputs for both behind the
// generators, and the processed copy for both when an equalizer has already run at the input. dry
// stays the unprocessed input.
void YLumbrookPlugin::ProcessDynamics(const float* const* dry, const float* const* in,
                                      const float* const* sideChain, float* const* out, int32_t n)
{
    // The engine's tables are writable by type only; it reads dry, in and the side chain.
    dynamics.Process(const_cast<float* const*>(dry), const_cast<float* const*>(in),
                     const_cast<float* const*>(sideChain), out, n, GetChannelCount(), inputBusCount >= 2,
                     &GetEditorLock());
}

CORVALE_BLOCK_CODE void YLumbrookPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t channels = GetChannelCount();
    if (outputs == nullptr || n <= 0 || channels <= 0)
        return;
    if (inputs == nullptr || channels > scratchChannels)
    {
        // No set-up for this channel count yet: silence rather than unreserved scratch.
        ClearBuffers(outputs, uint32_t(n));
        return;
    }
    // The side-chain bus follows the main channels; without one the main input stands in.
    const bool sideChainBus = inputBusCount >= 2;
    if (n <= kMaxBlockSamples)
    {
        ProcessBlock(inputs, sideChainBus ? inputs + channels : inputs, outputs, n);
        return;
    }
    for (int32_t done = 0; done < n; done += kMaxBlockSamples)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            pieceInputs[c] = inputs[c] + done;
            pieceInputs[channels + c] = (sideChainBus ? inputs[channels + c] : inputs[c]) + done;
            pieceOutputs[c] = outputs[c] + done;
        }
        ProcessBlock(pieceInputs.Data(), pieceInputs.Data() + channels, pieceOutputs.Data(),
                     std::min(kMaxBlockSamples, n - done));
    }
}

CORVALE_BLOCK_CODE void YLumbrookPlugin::ProcessBlock(const float* const* inputs,
                                                      const float* const* sideChain, float* const* outputs,
                                                      int32_t n)
{
    const int32_t channels = GetChannelCount();
    const uint32_t count = uint32_t(n);
    // The generators add to and read from the outputs, so these start silent. The inputs are read
    // after this point, down to the dry/wet mix, so they must not share memory with the outputs.
    ClearBuffers(outputs, count);
    for (int32_t c = 0; c < channels; ++c)
        platform::ZeroFloats(generatorBuffers[c], n);

    YBlockLevels levels;
    levels.parallel = IsOn(blockSwitches.parallel);
    levels.compensation = IsOn(blockSwitches.gainCompensation);
    const float angle = float(earlyLate.GetAppliedValue()) * kHalfPi;
    // Sine and cosine are worked out again only when the angle moved; written this way, a NaN also
    // counts as moved. A position of 0.25 gives an angle of 0.3927 and gains of about 0.924 and
    // 0.383, whose squares add up to 1.
    if (!(angle == blockSwitches.earlyLateAngle))
    {
        blockSwitches.earlyLateAngle = angle;
        blockSwitches.earlyGain = std::cos(angle);
        blockSwitches.lateGain = std::sin(angle);
    }
    levels.earlyGain = blockSwitches.earlyGain;
    levels.lateGain = blockSwitches.lateGain;
    const int32_t location0 = GetEqualizerLocation(0);
    const int32_t location1 = GetEqualizerLocation(1);
    // The section's own flag first: its "Pre" switch matters only while it runs.
    const bool pre = IsDynamicsActive() && IsDynamicsPre();

    // The generator source: the input, or its equalized and/or dynamics-processed copy.
    const float* const* source = inputs;
    float* const* processed = processedBuffers.Data();
    // Copies the input at most once and only if a stage is about to change it. The input itself
    // must stay intact, since the dynamics and the dry/wet mix still need it as the dry signal.
    auto toProcessed = [&] {
        if (source == inputs)
        {
            CopyBuffers(inputs, processed, count);
            source = processed;
        }
    };
    // Position 1 means behind the dynamics only if those run first; otherwise it falls together
    // with position 0.
    const auto atInput = [&](int32_t location) { return location == 0 || (location == 1 && !pre); };
    if (atInput(location0))
    {
        toProcessed();
        ProcessEqualizer(0, processed, sideChain, n);
    }
    if (atInput(location1))
    {
        toProcessed();
        ProcessEqualizer(1, processed, sideChain, n);
    }
    if (pre)
    {
        ProcessDynamics(inputs, source, sideChain, processed, n);
        if (location0 == 1)
            ProcessEqualizer(0, processed, sideChain, n);
        if (location1 == 1)
            ProcessEqualizer(1, processed, sideChain, n);
        source = processed;
    }

    // Early generators go first because in the serial topology the later ones can draw on what
    // they left in the outputs.
    for (int32_t g = 0; g < kEarlyGeneratorCount; ++g)
        ProcessEarlyGenerator(g, source, outputs, n, levels);
    for (int32_t g = 0; g < kLateGeneratorCount; ++g)
        ProcessLateGenerator(g, source, outputs, n, levels);

    // The sum of N generators is scaled by the square root of 1 / N, 0.577 for three; the
    // threshold avoids dividing by zero when none ran. In the serial topology the early gain is
    // still due here if no late generator has applied it.
    if (levels.parallel)
    {
        if (levels.compensation && levels.combined > 1e-10)
            ScaleBuffers(outputs, count, float(std::sqrt(1.0 / levels.combined)));
    }
    else if (!levels.earlyGainApplied)
        ScaleBuffers(outputs, count, levels.earlyGain);

    if (location0 == 2)
        ProcessEqualizer(0, outputs, sideChain, n);
    if (location1 == 2)
        ProcessEqualizer(1, outputs, sideChain, n);
    // With the dynamics not placed first this is their turn, in place on the wet signal, between
    // positions 2 and 3. If they run first or are off, the two positions follow each other
    // directly.
    if (!pre && IsDynamicsActive())
        ProcessDynamics(inputs, outputs, sideChain, outputs, n);
    if (location0 == 3)
        ProcessEqualizer(0, outputs, sideChain, n);
    if (location1 == 3)
        ProcessEqualizer(1, outputs, sideChain, n);

    ProcessGlobalOutput(outputs, n);
    CrossfadeBuffers(dryWet, inputs, outputs, count, true);

    if (location0 == 4)
        ProcessEqualizer(0, outputs, sideChain, n);
    if (location1 == 4)
        ProcessEqualizer(1, outputs, sideChain, n);
}

void YLumbrookPlugin::ProcessEarlyGenerator(int32_t index, const float* const* source, float* const* outputs,
                                            int32_t n, YBlockLevels& levels)
{
    YReverbEarlyGenerator& generator = earlyGenerators[index];
    const YBlockSwitches::Generator& switches = blockSwitches.early[index];
    const int32_t channels = GetChannelCount();
    const uint32_t count = uint32_t(n);
    float* const* mix = mixBuffers.Data();
    float* const* generated = generatorBuffers.Data();
    if (!IsOn(switches.early))
    {
        if (index == 0)
            ClearBuffers(generated, count);
        return;
    }
    const double rate = GetProcessingSampleRate();
    // The first generator finds nothing in the outputs yet, and parallel ones do not build on each
    // other, so both go without the Input parameter.
    const YPropertyParameter* input = index > 0 && !levels.parallel ? &generator.input : nullptr;
    const float* const* in = source;
    // The pointer in follows the signal: it moves to the mix buffers only if a step reports that
    // it wrote there. Modulate may therefore be given the same buffers to read and to write.
    if (YReverbGeneratorStages::MixInput(input, generator.cross, source, outputs, mix, channels, n))
        in = mix;
    // Render takes a mode change (and lines built for it) first.
    if (IsOn(switches.modulation) &&
        YReverbGeneratorStages::Modulate(generator.head, modulationSpan, generator.modulationDepth,
                                         generator.modulationRate, rate, in, mix, modulationOffsets.Data(),
                                         channels, n))
        in = mix;
    const double normalisation =
        YEarlyReflectionRenderer::Render(generator, in, generated, channels, n, rate, ringChunk);
    YReverbGeneratorStages::ProcessOutput(*this, generator.panorama, generator.widening, generator.predelay,
                                          IsOn(switches.invert), generator.head.predelays.Data(), generated,
                                          channels, n, rate);
    if (IsOn(switches.highPass))
        YReverbGeneratorStages::ProcessFilter(generator.highPassFrequency, generator.highPassQ, kBiquadHighPass,
                                              generated, channels, n, rate, generator.head.highPassStates.Data(),
                                              generator.head.highPassDesign);
    if (IsOn(switches.lowPass))
        YReverbGeneratorStages::ProcessFilter(generator.lowPassFrequency, generator.lowPassQ, kBiquadLowPass,
                                              generated, channels, n, rate, generator.head.lowPassStates.Data(),
                                              generator.head.lowPassDesign);
    // The first generator replaces the outputs, the later ones add to them or are crossfaded in.
    // The early gain enters here only in the parallel topology; in the serial one it is applied
    // once to the accumulated result.
    if (levels.parallel)
    {
        ApplyGain(generator.volume, generated, outputs, count, normalisation * levels.earlyGain, index > 0);
        levels.combined += 1.0;
    }
    else if (index == 0)
        ApplyGain(generator.volume, generated, outputs, count, normalisation, false);
    else
    {
        ApplyGain(generator.volume, generated, count, normalisation);
        CrossfadeBalanced(generator.output, generated, outputs, count, levels.compensation);
    }
}

void YLumbrookPlugin::ProcessLateGenerator(int32_t index, const float* const* source, float* const* outputs,
                                           int32_t n, YBlockLevels& levels)
{
    YReverbLateGenerator& generator = lateGenerators[index];
    if (generator.head.active == 0)
        return;
    const YBlockSwitches::Generator& switches = blockSwitches.late[index];
    const int32_t channels = GetChannelCount();
    const uint32_t count = uint32_t(n);
    const double rate = GetProcessingSampleRate();
    float* const* mix = mixBuffers.Data();
    float* const* generated = generatorBuffers.Data();
    const float* const* in = source;
    if (YReverbGeneratorStages::MixInput(levels.parallel ? nullptr : &generator.input, generator.cross, source,
                                         outputs, mix, channels, n))
        in = mix;
    if (IsOn(switches.modulation) &&
        YReverbGeneratorStages::Modulate(generator.head, modulationSpan, generator.modulationDepth,
                                         generator.modulationRate, rate, in, mix, modulationOffsets.Data(),
                                         channels, n))
        in = mix;
    generator.ProcessTree(in, generated, channels, n);
    // The limit comes before the predelay and the filters, because both keep samples: a NaN let in
    // there could come back in later blocks.
    ClampLateOutput(generated, channels, n);
    YReverbGeneratorStages::ProcessOutput(*this, generator.panorama, generator.widening, generator.predelay,
                                          IsOn(switches.invert), generator.head.predelays.Data(), generated,
                                          channels, n, rate);
    if (IsOn(switches.highPass))
        YReverbGeneratorStages::ProcessFilter(generator.highPassFrequency, generator.highPassQ, kBiquadHighPass,
                                              generated, channels, n, rate, generator.head.highPassStates.Data(),
                                              generator.head.highPassDesign);
    if (IsOn(switches.lowPass))
        YReverbGeneratorStages::ProcessFilter(generator.lowPassFrequency, generator.lowPassQ, kBiquadLowPass,
                                              generated, channels, n, rate, generator.head.lowPassStates.Data(),
                                              generator.head.lowPassDesign);
    const bool early = IsOn(switches.early);
    const double gain = early ? levels.earlyGain : levels.lateGain;
    if (levels.parallel)
    {
        ApplyGain(generator.volume, generated, outputs, count, gain, true);
        levels.combined += 1.0;
        return;
    }
    // The first generator with the late gain closes the early part: the outputs so far are scaled
    // by the early gain once, before its own sound joins them. At a position of 0.5 both get
    // 0.707. The flag keeps later generators and ProcessBlock from scaling again, which would
    // bring the early part down to 0.5.
    if (!early && !levels.earlyGainApplied)
    {
        ScaleBuffers(outputs, count, levels.earlyGain);
        levels.earlyGainApplied = true;
    }
    ApplyGain(generator.volume, generated, count, gain);
    CrossfadeBalanced(generator.output, generated, outputs, count, levels.compensation);
}

void YLumbrookPlugin::ProcessGlobalOutput(float* const* outputs, int32_t n)
{
    const int32_t channels = GetChannelCount();
    const uint32_t count = uint32_t(n);
    const double rate = GetProcessingSampleRate();
    // Channels beyond the number of predelay lines skip panorama, widening, predelay and
    // inversion, but still get the two gains.
    const int32_t delayed = std::min(channels, predelayLines.Count());
    YReverbGeneratorStages::ProcessOutput(*this, panorama, widening, predelay, IsOn(blockSwitches.invert),
                                          predelayLines.Data(), outputs, delayed, n, rate);
    ApplyGain(gain, outputs, count, 1.0);
    ApplyGain(volume, outputs, count, 1.0);
    if (channels < 2)
        return;
    // A setting of -0.01 s at 48 kHz gives -480: the left channel is delayed by 480 samples. At 0
    // the line is left out altogether.
    const int32_t right = DelaySamples(rightDelay, rate);
    if (right != 0)
    {
        rightDelayLine.SetLength(std::abs(right));
        rightDelayLine.ProcessInPlace(outputs[right > 0 ? 1 : 0], n);
    }
    // The swap comes after the delay, so a delayed right channel ends up on the left.
    if (IsOn(blockSwitches.swapLeftRight))
        std::swap_ranges(outputs[0], outputs[0] + n, outputs[1]);
    const bool midOn = IsOn(blockSwitches.mid);
    if (midOn || IsOn(blockSwitches.side))
    {
        float* left = outputs[0];
        float* rightChannel = outputs[1];
        // Left 0.8 and right 0.2 give 0.5 for Mid and 0.3 for Side; if both switches read on, Mid
        // wins. The right channel is read in full before the result overwrites it below.
        for (int32_t k = 0; k < n; ++k)
            left[k] = (midOn ? left[k] + rightChannel[k] : left[k] - rightChannel[k]) * 0.5f;
        platform::CopyFloats(left, rightChannel, n);
        // Mid and Side are made of the first two channels, so further ones are silenced.
        for (int32_t c = 2; c < channels; ++c)
            platform::ZeroFloats(outputs[c], n);
    }
}

} // namespace corvale
