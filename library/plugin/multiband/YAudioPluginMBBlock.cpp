// The block of YAudioPluginMB: gains, the bands through the crossover and their plug-ins, the
// dry/wet mix, mute and bypass, the sum, the output gain and the master. Audio thread, under the
// processing and parameter locks; every buffer was sized by the set-up.

#include "plugin/multiband/YAudioPluginMB.h"

#include "core/YErrorReporting.h"
#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{
namespace
{

// Natural log of 10 divided by 20, so exp(db * constant) equals 10^(db / 20): -6 dB gives
// exp(-0.6908), about 0.501.
constexpr double kDecibelToExponent = 0.11512925464970228;
// One threshold serves for parameter moves, for distances from unity gain and for per-sample
// steps; whatever lies below it is treated as no change.
constexpr double kChange = 1e-10;

double DecibelsToGain(double db) { return std::exp(db * kDecibelToExponent); }

// Equal pointers cost nothing and overlapping ranges are allowed, so callers may use this in
// place. Neither pointer is checked for null, and n must not be negative, because the cast to
// size_t would turn it into a huge length.
void Copy(const float* source, float* destination, int32_t n) noexcept
{
    if (source != destination)
        std::memmove(destination, source, size_t(n) * sizeof(float));
}

void Zero(float* destination, int32_t n) noexcept { std::memset(destination, 0, size_t(n) * sizeof(float)); }

// The ramp rule: from the last value processing used to the current one when they differ by
// 1e-10 or more (the last value then becomes the current one), else the current one throughout.
template <typename Parameter>
void TakeRamp(Parameter& parameter, double& start, double& end) noexcept
{
    // Both values are in the parameter's own unit (dB for the gains, a fraction for the
    // percentages); callers convert the two end points themselves.
    const double current = parameter.GetApplied();
    const double last = parameter.GetLastValue();
    // A move below the threshold leaves the last value alone, so a slow drift adds up over several
    // blocks until it is large enough to be taken as a ramp.
    if (std::fabs(current - last) >= kChange)
    {
        start = last;
        // Taking the ramp uses it up: a second call in the same block would see equal values and
        // return a constant. Each parameter must therefore be taken once per block and the result
        // shared, as MBBlockState does for the bands.
        parameter.SetLastValue(current);
    }
    else
        start = current;
    end = current;
}

// destination = source x (g0 + k step): a ramp when it moves, a constant when it is not 1, else a
// copy.
void GainStep(const float* source, float* destination, int32_t n, float g0, float step) noexcept
{
    // The step is tested first, so a ramp that starts at exactly 1 is still applied. With g0 = 1
    // and step = 0 the call is a plain copy, and nothing at all when source and destination are
    // the same buffer.
    if (std::fabs(step) >= kChange)
        YVectorKernels::MultiplyByRamp(destination, source, n, double(g0), double(step));
    else if (std::fabs(double(g0) - 1.0) >= kChange)
    {
        for (int32_t k = 0; k < n; ++k)
            destination[k] = source[k] * g0;
    }
    else
        Copy(source, destination, n);
}

} // namespace

// Runs one block in a fixed order: crossover change, ramps, band loop, output gain, master. The
// ramps come before the bands because every band reads the same MBBlockState. Each band then goes
// through PrepareBandInput and ProcessBandOutput as a pair, and bandOutputs ends up pointing at
// whichever buffers hold the combined result.
void YAudioPluginMB::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    GuardedCall("YAudioPluginMB::ProcessBasicPlugin", [&] {
        // Besides skipping empty blocks, this protects the later divisions by n that turn a change
        // into a per-sample step.
        if (n <= 0 || outputs == nullptr)
            return;
        // This path returns before any ramp is taken or a crossover change is served, so both wait
        // for the next block that fits.
        if (n > sizedBlock)
        {
            // Never larger than the set-up's block; pass through rather than overrun.
            for (int32_t slot = 0; slot < outputBusCount * busStride; ++slot)
            {
                if (outputs[slot] == nullptr)
                    continue;
                // Input and output slots are matched by flat index, bus * busStride + channel, so
                // each output takes the input of the same bus and channel; without one it becomes
                // silent instead of keeping old data.
                if (inputs != nullptr && slot < inputBusCount * busStride && inputs[slot] != nullptr)
                    Copy(inputs[slot], outputs[slot], n);
                else
                    Zero(outputs[slot], n);
            }
            return;
        }
        // Held to the channel count the buffers were sized for, so a larger channelCount cannot
        // index past them.
        const int32_t channels = std::min(channelCount, sizedChannels);
        // Pointer arrays are laid out by this stride, while filter states and delay lines are
        // packed by channels. With a stride of 8 and 2 channels, bus 1 channel 1 is pointer 9 but
        // state 3.
        const int32_t stride = busStride;
        const int32_t outputBuses = outputBusCount;

        // 1. A pending rebuild (filter states kept), under the locks the block already holds: in
        // place when it needs no new memory, otherwise built on the task scheduler while the
        // crossover in force plays on, and swapped in at a later block start.
        ServeCrossoverRebuild();

        // Decided once per block, so the input feed here and the output feed at the end go
        // together even if the editor window changes in between.
        const bool feedAnalyzer = !HasOption1(FixedBandLayout) && inputBusCount >= 1 && inputs != nullptr &&
                                  (Analyzer.EnableWhenHidden || GetEditorWindow() != nullptr);
        // The input is fed before any output is written, so the analyser sees the original signal
        // even when the caller passes the same buffers for both. With exactly two input buses the
        // second bus is the second signal, otherwise the main input is given twice.
        if (feedAnalyzer)
            Analyzer.FeedInputOutput(inputs, inputBusCount == 2 ? inputs + stride : inputs, n, channels);

        // 3. Gains and amounts.
        MBBlockState state;
        double outputStart = 1.0;
        double outputEnd = 1.0;
        double start = 0.0;
        double end = 0.0;
        if (HasOption1(InputGainParameter))
        {
            TakeRamp(InputGain, start, end);
            // Only the end points are converted; between them the gain moves linearly, not in dB.
            // From -6 dB to 0 dB it goes from 0.501 to 1 and passes 0.75 halfway, where -3 dB
            // would be 0.708.
            state.InputGainStart = DecibelsToGain(start);
            state.InputGainEnd = DecibelsToGain(end);
        }
        if (HasOption1(OutputGainParameter))
        {
            TakeRamp(OutputGain, start, end);
            outputStart = DecibelsToGain(start);
            outputEnd = DecibelsToGain(end);
        }
        if (HasOption1(TempGainParameter))
        {
            TakeRamp(TempGain, start, end);
            // The temporary gain multiplies the input gain and is taken back at the output in
            // proportion to TempGainReversal. At +6 dB and a reversal of 1 the input gets about
            // 1.995 and the output about 0.501; a reversal of 0 leaves the output gain as it was.
            state.InputGainStart *= DecibelsToGain(start);
            state.InputGainEnd *= DecibelsToGain(end);
            outputStart *= DecibelsToGain(-TempGainReversal * start);
            outputEnd *= DecibelsToGain(-TempGainReversal * end);
        }
        // Turns a percentage into a start value, a per-sample increment and an end value for the
        // block. The forced flags override the parameter, with forcedOn winning when both are set.
        const auto amount = [n](YPercentParameter& parameter, bool forcedOn, bool forcedOff, float& first,
                                float& increment, float& last, bool& ramping) {
            increment = 0.0f;
            ramping = false;
            if (forcedOn || forcedOff)
            {
                // The parameter's ramp is not taken here, so its last value stays where it was
                // while a flag is set.
                first = last = forcedOn ? 1.0f : 0.0f;
                return;
            }
            double from = 0.0;
            double to = 0.0;
            TakeRamp(parameter, from, to);
            // An exact comparison is enough, since TakeRamp returns either two values at least
            // 1e-10 apart or the same value twice.
            if (from != to)
            {
                first = float(from);
                // From 1.0 to 0.5 over 512 samples the increment is -0.0009765625. The end value
                // is rebuilt from the rounded float increment, so it matches where the ramp really
                // arrives.
                increment = float((to - from) / double(float(n)));
                last = first + float(n) * increment;
                ramping = true;
            }
            else
                first = last = float(to);
        };
        // Without this option the state keeps its defaults, wet 1 and dry 0, and ProcessBandOutput
        // skips the mix.
        if (HasOption1(DryWetParameter))
        {
            amount(DryWet, DryWet100, DryWet0, state.WetStart, state.WetIncrement, state.WetEnd, state.WetRamping);
            if (HasOption1(SeparateDryParameter))
            {
                // The dry end value is dropped because the mix works from the start and the
                // increment; the wet end is kept because the gain formulas need it.
                float dryEnd = 0.0f;
                amount(DryWet2, DryWet2100, DryWet20, state.DryStart, state.DryIncrement, dryEnd, state.DryRamping);
            }
        }

        // 4. Buffers.
        for (int32_t bus = 0; bus < outputBuses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                Zero(sumPointers[size_t(bus * stride + c)], n);
        // The sum was cleared just above because the bands are added into it one after another;
        // without that the previous block would be heard again.
        float* const* sum = sumPointers.data();
        // One set of input buffers serves every band. Each band must be finished by
        // ProcessBandOutput, which also reads them as the dry signal, before the next
        // PrepareBandInput overwrites them.
        float* const* bandInputs = bandInputPointers.data();

        // 5. The level curve of the Level crossover.
        const float* curve = nullptr;
        if (CrossoverType == kCrossoverLevel)
        {
            // Rebuilt in every block, so the thresholds follow the current band limits; this kind
            // needs no new memory, which makes it possible on the audio thread.
            SetupCrossover(kCrossoverLevel, true);
            const double current = CrossoverLevelValue.GetApplied();
            const double last = CrossoverLevelValue.GetLastValue();
            if (std::fabs(current - last) >= kChange)
            {
                const double step = (current - last) / n;
                for (int32_t s = 0; s < n; ++s)
                {
                    // The ramp stops one step short of the current value at the last sample, and
                    // the next block starts exactly there.
                    const float x = float(last + s * step);
                    // The level is 20 log10 of the squared value, with the square held at 0.0001
                    // or more: 0.5 gives 0.25 and about -12 dB, while 0.01 and anything smaller
                    // gives -80 dB. The floor keeps the logarithm away from zero.
                    levelCurve[s] = float(20.0 / std::log(10.0)) * std::log(std::max(std::max(x * x, 0.0001f), 1e-15f));
                }
                CrossoverLevelValue.SetLastValue(current);
            }
            else
            {
                const float x = float(current);
                const float level = float(20.0 / std::log(10.0)) * std::log(std::max(x * x, 0.0001f));
                for (int32_t s = 0; s < n; ++s)
                    levelCurve[s] = level;
            }
            curve = levelCurve;
        }

        // 6. The bands.
        float* const* bandOutputs = nullptr;
        // Held to the number of band plug-ins present, so a larger BandCount cannot index past
        // them.
        const int32_t bands = std::min(BandCount, int32_t(BandPlugins.size()));
        if (bands <= 1)
        {
            // A single band writes straight to the outputs and saves a copy, unless a master
            // follows; then it writes to the sum, which the master reads.
            bandOutputs = MasterPlugin != nullptr ? sum : outputs;
            PrepareBandInput(state, 0, inputs, bandInputs, n, curve);
            ProcessBandOutput(state, 0, bandInputs, bandOutputs, sum, n);
        }
        else if (CrossoverType == kCrossoverSerial)
        {
            for (int32_t i = 0; i < bands; ++i)
            {
                // The first stage reads the plug-in's input and each later one reads what the
                // stage before left in the outputs. Copying it into the band buffers first lets
                // the stage write the outputs while its own input stays intact for the dry mix.
                PrepareBandInput(state, i, i == 0 ? inputs : outputs, bandInputs, n, curve);
                ProcessBandOutput(state, i, bandInputs, outputs, outputs, n);
            }
            bandOutputs = outputs;
        }
        else
        {
            // These buffers are also shared by the bands, which works because ProcessBandOutput
            // adds each result to the sum before the next band runs. The outputs stay untouched
            // until the loop ends, so every band still finds the original input if input and
            // output buffers are the same.
            float* const* own = bandOutputPointers.data();
            for (int32_t i = 0; i < bands; ++i)
            {
                PrepareBandInput(state, i, inputs, bandInputs, n, curve);
                ProcessBandOutput(state, i, bandInputs, own, sum, n);
            }
            bandOutputs = sum;
        }

        // 7. Output gain.
        if (std::fabs(outputStart - 1.0) >= kChange || std::fabs(outputEnd - 1.0) >= kChange)
        {
            if (HasOption1(DryWetParameter) && MBDryWetAffectsOutputGain)
            {
                // Fades the output gain towards 1 as the wet amount falls: a gain of 2 at 50 % wet
                // becomes 2 * 0.5 + 1 - 0.5 = 1.5, and at 0 % wet it is 1. Each end uses the wet
                // amount of the same end of the block.
                outputStart = outputStart * state.WetStart + 1.0 - state.WetStart;
                outputEnd = outputEnd * state.WetEnd + 1.0 - state.WetEnd;
            }
            for (int32_t bus = 0; bus < outputBuses; ++bus)
            {
                for (int32_t c = 0; c < channels; ++c)
                {
                    float* channel = bandOutputs[bus * stride + c];
                    // Possible when bandOutputs is the caller's output array, whose entries may be
                    // null.
                    if (channel == nullptr)
                        continue;
                    if (std::fabs(outputEnd - outputStart) < kChange)
                        GainStep(channel, channel, n, float(outputStart), 0.0f);
                    else
                        GainStep(channel, channel, n, float(outputStart), float((outputEnd - outputStart) / n));
                }
            }
        }

        // 8. Master and outputs.
        if (MasterPlugin != nullptr)
        {
            // A master that is present but switched off still leaves the result in the sum, so it
            // has to be copied out here.
            if (!MasterRuns())
            {
                for (int32_t bus = 0; bus < outputBuses; ++bus)
                    for (int32_t c = 0; c < channels; ++c)
                        if (outputs[bus * stride + c] != nullptr)
                            Copy(bandOutputs[bus * stride + c], outputs[bus * stride + c], n);
            }
            else
                MasterPlugin->ProcessBlock(const_cast<float**>(bandOutputs), outputs, n, GetTransport());
        }
        else if (bands >= 2 && CrossoverType != kCrossoverSerial)
        {
            // Only the summed kinds need this copy; a single band without a master and the serial
            // chain have already written to the outputs.
            for (int32_t bus = 0; bus < outputBuses; ++bus)
                for (int32_t c = 0; c < channels; ++c)
                    if (outputs[bus * stride + c] != nullptr)
                        Copy(bandOutputs[bus * stride + c], outputs[bus * stride + c], n);
        }

        if (feedAnalyzer)
            Analyzer.Feed(outputs, n, channels);
    });
}

// Fills the band's input buffers from source in a fixed order: gain and crossover split, copies
// for extra buses, alignment delay, panorama. It takes the band's gain and panorama ramps and
// moves filter and delay states, so it must run exactly once per active band and block, in band
// order.
void YAudioPluginMB::PrepareBandInput(const MBBlockState& state, int32_t band, float* const* source,
                                      float* const* bandInputs, int32_t count, const float* curve)
{
    if (count <= 0)
        return;
    const int32_t channels = std::min(channelCount, sizedChannels);
    const int32_t stride = busStride;
    const int32_t buses = std::max(inputBusCount, 0);
    const int32_t bands = std::min(BandCount, int32_t(BandPlugins.size()));

    // Combined gain.
    double bandStart = 0.0;
    double bandEnd = 0.0;
    TakeRamp(*BandGains[size_t(band)], bandStart, bandEnd);
    const double b0 = DecibelsToGain(bandStart);
    const double b1 = DecibelsToGain(bandEnd);
    // The input gain belongs to the first serial stage only. Later stages read a signal that
    // already has it, so +6 dB over three bands would otherwise add up to +18 dB.
    const bool serialLater = CrossoverType == kCrossoverSerial && band > 0 && bands > 1;
    const double i0 = serialLater ? 1.0 : state.InputGainStart;
    const double i1 = serialLater ? 1.0 : state.InputGainEnd;
    double g0 = b0 * i0;
    double g1 = b1 * i1;
    if (HasOption1(DryWetParameter) && DryWetAffectsInputGain)
    {
        const double w0 = state.WetStart;
        const double w1 = state.WetEnd;
        if (!MBDryWetAffectsInputGain)
        {
            // The band gain fades to 1 with the wet amount, while the input gain applies in full.
            // With input gain 0.5, band gain 2 and wet 0.25 this gives 0.5 * (0.75 + 0.5) = 0.625.
            g0 = i0 * ((1.0 - w0) + b0 * w0);
            g1 = i1 * ((1.0 - w1) + b1 * w1);
        }
        else
        {
            // Here the input gain fades together with the band gain, so a fully dry band gets a
            // gain of exactly 1. The same numbers give 0.75 + 2 * 0.25 * 0.5 = 1.0.
            g0 = (1.0 - w0) + b0 * w0 * i0;
            g1 = (1.0 - w1) + b1 * w1 * i1;
        }
    }
    const float gain = float(g0);
    // Dividing by count makes the ramp reach g1 one sample after the block, which is where the
    // next block begins.
    const float step = float((g1 - g0) / count);
    const auto sourceOf = [&](int32_t bus, int32_t c) -> const float* {
        // A missing source array, a bus the plug-in lacks and a null channel all come back as
        // null, which the callers turn into silence.
        const float* channel = source != nullptr && bus < buses ? source[bus * stride + c] : nullptr;
        return channel;
    };
    const auto bandChannel = [&](int32_t bus, int32_t c) { return bandInputs[bus * stride + c]; };
    const auto fromSource = [&](int32_t bus, int32_t c) {
        const float* in = sourceOf(bus, c);
        float* out = bandChannel(bus, c);
        if (in == nullptr)
            Zero(out, count);
        else
            GainStep(in, out, count, gain, step);
    };

    if (CrossoverType == kCrossoverSerial && bands > 1)
    {
        // Later stages read from the outputs, so buses beyond the output count must not be
        // touched; their pointers would lie past that array.
        const int32_t serialBuses = std::min(buses, outputBusCount);
        for (int32_t bus = 0; bus < serialBuses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                fromSource(bus, c);
    }
    else if (CrossoverType == kCrossoverParallel || bands < 2)
    {
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                fromSource(bus, c);
    }
    else if (CrossoverType == kCrossoverAnalog)
    {
        // With side-chain in bands off, only the main bus is split here, and the loop below gives
        // the other buses a copy of the main bus's finished band signal, gain included.
        const int32_t splitBuses = SideChainInBands ? buses : std::min(buses, 1);
        for (int32_t bus = 0; bus < splitBuses; ++bus)
        {
            // The main bus is always split; further buses are split only with FilterSideChain on
            // and otherwise pass at full range with the band's gain.
            const bool split = bus == 0 || FilterSideChain;
            for (int32_t c = 0; c < channels; ++c)
            {
                const float* in = sourceOf(bus, c);
                float* out = bandChannel(bus, c);
                if (in == nullptr)
                {
                    Zero(out, count);
                    continue;
                }
                if (split && size_t(bus * channels + c) < IIRStates.size())
                    IIRCrossover.ProcessBand(*IIRStates[size_t(bus * channels + c)], band, in, out, count);
                else
                    Copy(in, out, count);
                // The gain follows the filter because one filter state per channel is used for all
                // bands: it has to take in the plain input, not one scaled by this band's gain.
                GainStep(out, out, count, gain, step);
            }
        }
        for (int32_t bus = splitBuses; bus < buses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                Copy(bandChannel(0, c), bandChannel(bus, c), count);
    }
    else if (IsFIRType(CrossoverType) && FIRBank != nullptr && band < FIRBank->GetFilterCount())
    {
        YFIRFilter& filter = FIRBank->GetFilter(band);
        const int32_t splitBuses = SideChainInBands ? buses : std::min(buses, 1);
        for (int32_t bus = 0; bus < splitBuses; ++bus)
        {
            const bool split = bus == 0 || FilterSideChain;
            for (int32_t c = 0; c < channels; ++c)
            {
                // Here the gain can come before the filter, since every band has its own history
                // in the channel's state. The filtering then runs in place, and a channel without
                // a state keeps the unfiltered signal.
                fromSource(bus, c);
                const size_t index = size_t(bus * channels + c);
                if (split && index < FIRStates.size() && band < FIRStates[index]->GetCount())
                    filter.Process(FIRStates[index]->GetState(band), bandChannel(bus, c), bandChannel(bus, c), count);
            }
        }
        for (int32_t bus = splitBuses; bus < buses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                Copy(bandChannel(0, c), bandChannel(bus, c), count);
    }
    else if (IsSpectralType(CrossoverType))
    {
        for (int32_t bus = 0; bus < buses; ++bus)
        {
            // The bus's splitter writes the band's channels (band 0's call splits the block
            // into every band); a bus without one, or whose channels it was not set up for,
            // takes the input.
            YSpectralSplitter* splitter = (bus == 0 || FilterSideChain) && bus < int32_t(SpectralSplitters.size())
                                              ? SpectralSplitters[size_t(bus)].get()
                                              : nullptr;
            if (splitter != nullptr && (splitter->GetChannels() != channels || source == nullptr))
                splitter = nullptr;
            // The splitter takes a bus as a whole, so one null channel sends the entire bus down
            // the unsplit path.
            for (int32_t c = 0; splitter != nullptr && c < channels; ++c)
                if (source[bus * stride + c] == nullptr)
                    splitter = nullptr;
            if (splitter == nullptr)
            {
                for (int32_t c = 0; c < channels; ++c)
                    fromSource(bus, c);
                continue;
            }
            splitter->GetBands(band, source + bus * stride, bandInputs + bus * stride, count);
            // The gain is applied after the split because all bands come from one shared split of
            // the input, while gains differ from band to band.
            for (int32_t c = 0; c < channels; ++c)
                GainStep(bandChannel(bus, c), bandChannel(bus, c), count, gain, step);
        }
    }
    else if (CrossoverType == kCrossoverLevel)
    {
        // The curve comes from the crossover level parameter, not from the signal, so all buses
        // and channels of a band are weighted alike.
        for (int32_t bus = 0; bus < buses; ++bus)
        {
            const bool split = bus == 0 || FilterSideChain;
            for (int32_t c = 0; c < channels; ++c)
            {
                fromSource(bus, c);
                if (!split || curve == nullptr)
                    continue;
                float* out = bandChannel(bus, c);
                if (count == 1 || curve[0] == curve[1])
                {
                    const float factor = LevelSplitter.GetBandFactor(band, curve[0]);
                    for (int32_t k = 0; k < count; ++k)
                        out[k] *= factor;
                }
                else
                    LevelSplitter.ProcessBand(band, out, out, count, curve);
            }
        }
    }
    else if (CrossoverType == kCrossoverPanorama || CrossoverType == kCrossoverMidSide)
    {
        for (int32_t bus = 0; bus < buses; ++bus)
        {
            for (int32_t c = 0; c < channels; ++c)
                fromSource(bus, c);
            const bool split = bus == 0 || FilterSideChain;
            // With fewer than two channels there is no stereo position to split by, and the band
            // keeps the full signal with its gain.
            if (!split || channels < 2)
                continue;
            // The stereo splitter keeps one ramp state per band: the main bus moves it, further
            // buses take the band's settled weights.
            float* left = bandChannel(bus, 0);
            float* right = bandChannel(bus, 1);
            StereoSplitter.ProcessBand(band, left, right, left, right, count);
            // Channels after the first two have no place in the stereo split, so each band takes
            // an equal share: with three bands, three times 1/3 adds up to the original.
            const float rest = 1.0f / float(bands);
            for (int32_t c = 2; c < channels; ++c)
            {
                float* channel = bandChannel(bus, c);
                for (int32_t k = 0; k < count; ++k)
                    channel[k] *= rest;
            }
        }
    }

    // Buses a band plug-in reads that the plug-in lacks carry the band's main signal.
    for (int32_t bus = std::max(buses, 1); bus < bandInputBuses; ++bus)
        for (int32_t c = 0; c < channels; ++c)
            Copy(bandChannel(0, c), bandChannel(bus, c), count);

    // Band alignment.
    if (CrossoverType != kCrossoverSerial && HasOption2(BandLatencyCompensation) && BandAlignActive &&
        band < int32_t(BandAlignDelays.size()))
    {
        // Serial is left out above because its bands run one after another and are never summed,
        // so there is nothing to align.
        auto& lines = BandAlignDelays[size_t(band)];
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
            {
                const size_t index = size_t(bus * channels + c);
                if (index < lines.size())
                    lines[index].ProcessInPlace(bandChannel(bus, c), count);
            }
    }

    // Band panorama on exactly two channels.
    if (channels == 2)
    {
        double panStart = 0.0;
        double panEnd = 0.0;
        TakeRamp(*BandPans[size_t(band)], panStart, panEnd);
        double first = panStart;
        double panStep = (panEnd - panStart) / count;
        if (HasOption1(DryWetParameter) && DryWetAffectsInputPan)
        {
            // The panorama shrinks with the wet amount, so a dry band stays centred. The amount at
            // the block's start scales both the position and its step.
            first *= state.WetStart;
            panStep *= state.WetStart;
        }
        if (std::fabs(first) >= kChange || std::fabs(panStep) >= kChange)
        {
            for (int32_t bus = 0; bus < buses; ++bus)
            {
                float* left = bandChannel(bus, 0);
                float* right = bandChannel(bus, 1);
                if (std::fabs(panStep) < kChange)
                    YVectorKernels::PanStereo(left, right, left, right, count, 1.0f, float(first), false, nullptr);
                else
                {
                    for (int32_t k = 0; k < count; ++k)
                    {
                        // At p = 0.25 the left keeps 75 % of itself and the other 25 % is added to
                        // the right; at p = 1 the left is empty and the right holds l + r. Signal
                        // is moved rather than attenuated, so the sum of both channels stays the
                        // same.
                        const float p = float(first + k * panStep);
                        // Both samples are read before either is written, because the panorama
                        // works in place.
                        const float l = left[k];
                        const float r = right[k];
                        if (p >= 0.0f)
                        {
                            left[k] = (1.0f - p) * l;
                            right[k] = r + p * l;
                        }
                        else
                        {
                            // p is negative here, so subtracting p * r adds to the left: at p =
                            // -0.25 it becomes l + 0.25 r and the right keeps 0.75 r.
                            left[k] = l - p * r;
                            right[k] = (1.0f + p) * r;
                        }
                    }
                }
            }
        }
    }
}

// Runs the band plug-in, mixes in the dry signal and delivers the result in one of three ways:
// left in bandOutputs for the next serial stage, added to sum with several bands, or left in
// bandOutputs as the final signal of a single band. A muted band is still processed, so its
// plug-in and delays keep running; a bypassed one is not.
void YAudioPluginMB::ProcessBandOutput(const MBBlockState& state, int32_t band, float* const* bandInputs,
                                       float* const* bandOutputs, float* const* sum, int32_t n)
{
    const int32_t channels = std::min(channelCount, sizedChannels);
    const int32_t stride = busStride;
    // The dry mix and the bypass copy need a bus on both sides. Band input bus 0 counts as present
    // even when the plug-in has no input bus.
    const int32_t common = std::min(std::max(inputBusCount, 1), outputBusCount);
    const bool bypassed = BandBypasses[size_t(band)]->IsOn();
    const bool muted = BandMutes[size_t(band)]->IsOn();
    const bool serial = CrossoverType == kCrossoverSerial && std::min(BandCount, int32_t(BandPlugins.size())) > 1;
    const int32_t bands = std::min(BandCount, int32_t(BandPlugins.size()));

    if (!bypassed)
    {
        // The band inputs are read again below as the dry signal, so the outputs must be separate
        // buffers.
        BandPlugins[size_t(band)]->ProcessBlock(const_cast<float**>(bandInputs), const_cast<float**>(bandOutputs), n,
                                                GetTransport());
        if (HasOption1(DryWetParameter))
        {
            const bool separate = HasOption1(SeparateDryParameter);
            // The dry signal is delayed to stay in step with a delayed wet signal; mixing the two
            // out of step would colour the sound.
            const bool delayed = !serial && HasOption2(BandLatencyCompensation) && BandDryActive &&
                                 band < int32_t(BandDryDelays.size());
            const bool ramps = std::fabs(state.WetIncrement) >= kChange ||
                               (separate && std::fabs(state.DryIncrement) >= kChange);
            // This tells that a parameter moved, whereas the test above asks whether the step per
            // sample is large enough to matter. A tiny move can set one without the other, and the
            // mix then uses the start amounts.
            const bool ramping = state.WetRamping || (separate && state.DryRamping);
            for (int32_t bus = 0; bus < common; ++bus)
            {
                for (int32_t c = 0; c < channels; ++c)
                {
                    float* y = bandOutputs[bus * stride + c];
                    const float* x = bandInputs[bus * stride + c];
                    if (y == nullptr || x == nullptr)
                        continue;
                    if (delayed)
                    {
                        auto& lines = BandDryDelays[size_t(band)];
                        const size_t index = size_t(bus * channels + c);
                        if (index < lines.size())
                        {
                            // The line runs whatever the wet amount is, so its history has no gaps
                            // when dry signal is needed again. The single dry buffer is enough
                            // because each channel is mixed before the next one overwrites it.
                            lines[index].Process(x, dryBuffer, n);
                            x = dryBuffer;
                        }
                    }
                    else if (!ramping)
                    {
                        // Steady amounts without delay take short cuts: at wet 1 the band's output
                        // is not touched, and a separate dry amount of 0 adds nothing.
                        if (separate)
                        {
                            if (std::fabs(double(state.WetStart) - 1.0) >= kChange)
                                for (int32_t k = 0; k < n; ++k)
                                    y[k] *= state.WetStart;
                            if (std::fabs(state.DryStart) >= kChange)
                                YVectorKernels::AddScaled(y, x, n, state.DryStart);
                        }
                        else if (std::fabs(double(state.WetStart) - 1.0) >= kChange)
                            YVectorKernels::WeightedSumInPlace(y, x, n, state.WetStart, 1.0f - state.WetStart);
                        continue;
                    }
                    if (ramps)
                    {
                        // Without a separate dry amount the two always add up to 1: wet 0.75
                        // falling by 0.001 per sample pairs with dry 0.25 rising by 0.001.
                        const double dryStart = separate ? double(state.DryStart) : 1.0 - double(state.WetStart);
                        const double dryStep = separate ? double(state.DryIncrement) : -double(state.WetIncrement);
                        YVectorKernels::WeightedSumRamped(y, y, x, n, double(state.WetStart),
                                                          double(state.WetIncrement), dryStart, dryStep);
                    }
                    else
                    {
                        const float dry = separate ? state.DryStart : 1.0f - state.WetStart;
                        YVectorKernels::WeightedSumInPlace(y, x, n, state.WetStart, dry);
                    }
                }
            }
        }
    }
    else if (serial)
    {
        // The next stage reads the outputs, so a bypassed stage has to hand on its input, which
        // already carries the band's gain and panorama.
        for (int32_t bus = 0; bus < common; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                Copy(bandInputs[bus * stride + c], bandOutputs[bus * stride + c], n);
    }

    if (serial)
        return;
    if (bands >= 2)
    {
        if (muted)
            return;
        // A bypassed band contributes its prepared input, so its part of the spectrum stays in the
        // sum. Its plug-in did not run and bandOutputs still holds another band's data, hence the
        // switch of source and the smaller bus count.
        float* const* added = bypassed ? bandInputs : bandOutputs;
        const int32_t buses = bypassed ? common : outputBusCount;
        for (int32_t bus = 0; bus < buses; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                YVectorKernels::AddInPlace(sum[bus * stride + c], added[bus * stride + c], n);
        return;
    }
    if (muted)
    {
        for (int32_t bus = 0; bus < common; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                if (bandOutputs[bus * stride + c] != nullptr)
                    Zero(bandOutputs[bus * stride + c], n);
    }
    else if (bypassed)
    {
        // Nothing has written this band's outputs yet, since the plug-in was skipped, so the
        // prepared input is copied there.
        for (int32_t bus = 0; bus < common; ++bus)
            for (int32_t c = 0; c < channels; ++c)
                if (bandOutputs[bus * stride + c] != nullptr)
                    Copy(bandInputs[bus * stride + c], bandOutputs[bus * stride + c], n);
    }
}

// With two or more bands on the Analog crossover the buffer is run in place through the
// crossover's all-pass. For other kinds, a single band or a null buffer it is left as it is.
void YAudioPluginMB::ProcessBypassed(float* buffer, int32_t n, bool flag)
{
    (void)flag;
    GuardedCall("YAudioPluginMB::ProcessBypassed", [&] {
        if (BandCount >= 2 && CrossoverType == kCrossoverAnalog && IIRStates.size() > 1 && buffer != nullptr)
            IIRCrossover.ProcessAllPass(*IIRStates[1], buffer, buffer, n);
    });
}

void YAudioPluginMB::ProcessUpdate()
{
    GuardedCall("YAudioPluginMB::ProcessUpdate", [&] {
        // The base layer's update is passed on only while an editor window exists and the
        // processing rate is at least 1 Hz; otherwise the call does nothing.
        if (GetEditorWindow() != nullptr && processingSampleRate >= 1.0)
            YAudioPlugin::ProcessUpdate();
    });
}

} // namespace corvale
