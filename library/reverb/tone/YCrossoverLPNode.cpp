/*
 * Splits a signal into bands with symmetric impulse responses, applied by block convolution in the
 * frequency domain. AssignValues has the crossover designed, and BuildFilters turns each band's
 * recursive filter into the spectrum of a centred response with the same magnitudes. ExtractBand
 * then sends a channel's samples through the Convolution state of that channel and band. The
 * spectra, the transform and the work buffer are shared by all channels and bands, so two
 * convolutions of one node must not run at the same time.
 */
#include "reverb/tone/YCrossoverLPNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace corvale
{

namespace
{

// Only the Linkwitz-Riley slope indexes: 2 for 12 to 23 dB/octave, then one per 24.
int32_t LinearPhaseSlopeIndex(int32_t slope) noexcept
{
    // The division rounds down to whole multiples of 24: slopes 24 and 36 both give 3, and 48
    // gives 4.
    return slope < 24 ? 2 : slope / 24 + 2;
}

// The block length at a sample rate: the argument scaled from 48 kHz, then the nearer of the
// power of two not below it and half that.
int32_t BlockLength(int32_t blockSize, double rate) noexcept
{
    // An argument of 2048 at 44100 Hz gives 1882, which is nearer to 2048 than to 1024, so the
    // length is 2048. A tie goes to the lower power: 1536 gives 1024.
    const int32_t b = static_cast<int32_t>(std::lround(blockSize * rate / 48000.0));
    if (b < 3)
        return b < 1 ? 1 : b;
    int32_t p = 1;
    while (p < b)
        p *= 2;
    return std::abs(p - b) < std::abs(p / 2 - b) ? p : p / 2;
}

} // namespace

void YCrossoverLPNode::Convolution::Size(int32_t length)
{
    input.assign(static_cast<size_t>(length), 0.0);
    // Convolve fills the queue to at most length + n samples before it reads n, and n is at most
    // kNodeBlockSamples, so the ring cannot overrun.
    queue.assign(static_cast<size_t>(2 * length + kNodeBlockSamples), 0.0);
    overlap.assign(static_cast<size_t>(length), 0.0);
    Restart();
}

void YCrossoverLPNode::Convolution::Restart() noexcept
{
    std::fill(input.begin(), input.end(), 0.0);
    std::fill(overlap.begin(), overlap.end(), 0.0);
    std::fill(queue.begin(), queue.end(), 0.0);
    inputCount = 0;
    queueRead = 0;
    // The queue starts with one block of zeros: the block the first output waits for.
    queueCount = static_cast<int32_t>(input.size());
}

void YCrossoverLPNode::SetArguments(YString text)
{
    YStringArray fields;
    ReadSlope(text, 12, fields);
    if (fields.Count() > 1 && !fields[1].IsEmpty())
    {
        const int32_t size = ReadIntegerArgument(fields[1]);
        // The size need not be a power of two here; BlockLength rounds it once the sample rate is
        // known. An empty field keeps the current size.
        blockSize = size > 8192 ? 8192 : (size <= 64 ? 64 : size);
    }
    ReadFrequencies(fields, 2);
}

void YCrossoverLPNode::Reset()
{
    YSerialNode::Reset();
    for (auto& bands : convolutions)
        for (Convolution& state : bands)
            state.Restart();
}

int32_t YCrossoverLPNode::GetLatency(int32_t)
{
    // One block of waiting in the queue plus half a block from the centred response: a length of
    // 1024 gives 1536 samples.
    return BandCount() >= 2 && blockLength > 0 ? 3 * blockLength / 2 : 0;
}

int32_t YCrossoverLPNode::ReadyChannels() const noexcept
{
    return designed && blockLength > 0 ? static_cast<int32_t>(convolutions.size()) : 0;
}

void YCrossoverLPNode::AssignValues(int32_t channel, YNodeValues& values)
{
    YSerialNode::AssignValues(channel, values);
    const int32_t n = BandCount();
    if (n < 2 || !DesignCrossover(values, LinearPhaseSlopeIndex(slope)))
        return;
    const int32_t length = BlockLength(blockSize, values.settings.sampleRate);
    if (length != blockLength)
    {
        // A new block length makes every running convolution start again.
        blockLength = length;
        for (auto& bands : convolutions)
            for (Convolution& state : bands)
                state.Size(length);
    }
    BuildFilters(n);
    if (static_cast<int32_t>(convolutions.size()) <= channel)
        convolutions.resize(static_cast<size_t>(channel) + 1);
    // All channels follow the new band count, because they share the spectra. Bands already
    // running keep their signal, and only added ones start from silence.
    for (auto& bands : convolutions)
    {
        const size_t old = bands.size();
        bands.resize(static_cast<size_t>(n));
        for (size_t v = old; v < bands.size(); ++v)
            bands[v].Size(length);
    }
    if (jointChannels)
        jointBlocks.Reserve(channel, 2);
}

void YCrossoverLPNode::BuildFilters(int32_t bands)
{
    const int32_t length = blockLength;
    // A block and a response of length samples each convolve to 2 * length - 1 samples, so twice
    // the length keeps the end from wrapping onto the start.
    const int32_t size = 2 * length;
    // A length of 3 or more is a power of two by construction; the shorter ones of absurdly low
    // rates keep their impulse response as it is.
    if (length >= 2)
        designTransform.SetSize(length);
    transform.SetSize(size);
    work.assign(static_cast<size_t>(size), 0.0);
    spectra.resize(static_cast<size_t>(bands));
    auto scratch = std::make_unique<YIIRCrossoverState>();
    std::vector<double> h(static_cast<size_t>(length));
    for (int32_t v = 0; v < bands; ++v)
    {
        // A unit impulse sent through the band's filter yields the first length samples of its
        // response.
        std::fill(h.begin(), h.end(), 0.0);
        h[0] = 1.0;
        design.RunBandDouble(*scratch, v, h.data(), h.data(), length);
        if (length >= 2)
        {
            // Keep the magnitude of every bin, drop the phase, and centre the symmetric response.
            designTransform.Forward(h.data());
            // Bins 1 to length / 2 - 1 are pairs of real and imaginary parts at 2k and 2k + 1.
            // Slots 0 and 1 are not such a pair and stay as they are.
            for (int32_t k = 1; k < length / 2; ++k)
            {
                h[2 * k] = std::hypot(h[2 * k], h[2 * k + 1]);
                h[2 * k + 1] = 0.0;
            }
            designTransform.Inverse(h.data());
            // Without phase the response peaks at index 0, with its left half wrapped to the end.
            // For length 8 the rotation moves index 0 to 4, which is the half block in GetLatency.
            std::rotate(h.begin(), h.begin() + length / 2, h.end());
        }
        std::vector<double>& spectrum = spectra[v];
        spectrum.assign(static_cast<size_t>(size), 0.0);
        std::copy(h.begin(), h.end(), spectrum.begin());
        transform.Forward(spectrum.data());
    }
}

// Between calls inputCount + queueCount equals the block length, so there is enough to read for
// any n. With length 64 and 100 new samples after a restart, the queue goes from 64 to 128 and
// then to 28, with 36 samples waiting as input.
void YCrossoverLPNode::Convolve(Convolution& state, const double* spectrum, const double* input, double* output,
                                int32_t n) noexcept
{
    const int32_t length = blockLength;
    const int32_t capacity = static_cast<int32_t>(state.queue.size());
    for (int32_t done = 0; done < n;)
    {
        const int32_t take = std::min(n - done, length - state.inputCount);
        std::copy(input + done, input + done + take, state.input.data() + state.inputCount);
        state.inputCount += take;
        done += take;
        if (state.inputCount < length)
            break;
        state.inputCount = 0;
        double* w = work.data();
        std::copy(state.input.begin(), state.input.end(), w);
        std::fill(w + length, w + 2 * length, 0.0);
        transform.Forward(w);
        YFFTDouble::MultiplyPacked(w, spectrum, w, 2 * length);
        transform.Inverse(w);
        // The first half of the result completes the tail left by the previous block; the second
        // half is kept below as the tail for the next.
        for (int32_t i = 0; i < length; ++i)
        {
            int32_t at = state.queueRead + state.queueCount;
            at -= at >= capacity ? capacity : 0;
            state.queue[at] = w[i] + state.overlap[i];
            ++state.queueCount;
        }
        std::copy(w + length, w + 2 * length, state.overlap.data());
    }
    // Reading starts after all input has been taken, which lets ExtractBand pass the same array
    // for input and output.
    for (int32_t i = 0; i < n; ++i)
    {
        output[i] = state.queue[state.queueRead];
        state.queueRead = state.queueRead + 1 == capacity ? 0 : state.queueRead + 1;
    }
    state.queueCount -= n;
}

// The indexes are not checked: channel must be below ReadyChannels, band below the band count and
// k at most kNodeBlockSamples, the size of the local array.
void YCrossoverLPNode::ExtractBand(int32_t channel, int32_t band, const float* input, float* output,
                                   int32_t k) noexcept
{
    alignas(32) double x[kNodeBlockSamples];
    platform::FloatsToDoubles(input, x, k);
    Convolve(convolutions[channel][band], spectra[band].data(), x, x, k);
    platform::DoublesToFloats(x, output, k);
}

} // namespace corvale
