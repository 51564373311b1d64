#pragma once

#include "dsp/spectral/YFFTDouble.h"
#include "reverb/tone/YCrossoverNode.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// "crossoverlp": the bands of "crossover" with linear-phase FIR band filters: each band's filter
// has the magnitude response of the IIR band (Linkwitz-Riley slopes of 12 to 120 dB/octave only)
// and a symmetric impulse response of L samples, applied by FFT block convolution of block L.
// The node delays its output by 3L/2 samples, which it reports. L follows the sample rate (the
// block size argument is the length at 48 kHz). Filters, queues and work buffers are made in
// AssignValues; processing allocates nothing.
class YCrossoverLPNode : public YCrossoverNode
{
public:
    // "slope;block;f1;f2;...": the slope (12 to 120), the block size at 48 kHz (64 to 8192,
    // default 512), then the crossover frequencies as for "crossover".
    void SetArguments(YString text) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;

    int32_t GetBlockLength() const noexcept { return blockLength; }

protected:
    int32_t ReadyChannels() const noexcept override;
    void ExtractBand(int32_t channel, int32_t band, const float* input, float* output, int32_t k) noexcept override;

private:
    // One channel's convolution of one band: the input gathered up to a block, the output queue
    // (a ring that starts with L zeros) and the overlap of the last block.
    struct Convolution
    {
        std::vector<double> input;
        int32_t inputCount = 0;
        std::vector<double> queue;
        int32_t queueRead = 0;
        int32_t queueCount = 0;
        std::vector<double> overlap;

        void Size(int32_t length);
        void Restart() noexcept;
    };

    void BuildFilters(int32_t bands);
    void Convolve(Convolution& state, const double* spectrum, const double* input, double* output,
                  int32_t n) noexcept;

    int32_t blockSize = 512;
    int32_t blockLength = 0; // L; 0 while no filters exist
    std::vector<std::vector<double>> spectra; // per band: the 2L-point spectrum of its filter
    std::vector<std::vector<Convolution>> convolutions; // per channel, per band
    std::vector<double> work; // 2L
    YFFTDouble transform; // 2L points
    YFFTDouble designTransform; // L points
};

} // namespace corvale
