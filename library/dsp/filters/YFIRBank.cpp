#include "dsp/filters/YFIRBank.h"

#include "dsp/spectral/YSignalWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{

void YFIRBank::SetFilterCount(int32_t count)
{
    while (int32_t(filters.size()) < count)
    {
        filters.push_back(std::make_unique<YFIRFilter>());
        // Every band convolves through FFT blocks, so that all their states share one layout.
        filters.back()->AllowDirectConvolution(false);
    }
    filters.resize(size_t(std::max(count, 0)));
}

int32_t YFIRBank::GetLatency() const noexcept
{
    if (filters.empty())
        return 0;
    return (filters[0]->GetKernelSize() + filters[0]->GetFFTSize()) / 2;
}

void YFIRBank::DesignWindowedSinc(int32_t bands, const double* frequencies, double sampleRate, int32_t n, bool hybrid)
{
    bandCount = bands;
    if (bands < 2 || n < 4)
        return;
    SetFilterCount(bands);
    const int32_t half = n / 2;
    const int32_t taps = half + 1;
    const int32_t quarter = n / 4;

    // The plain low-passes of the crossover points, N / 2 + 1 taps centred on tap N / 4.
    lowPasses.resize(size_t(bands - 1));
    YFIRFilter design;
    for (int32_t j = 0; j + 1 < bands; ++j)
    {
        design.DesignLowPass(double(float(frequencies[j])), double(float(sampleRate)), half,
                             hybrid ? frequencies[j] : -1.0, true);
        lowPasses[size_t(j)].assign(design.GetKernel(), design.GetKernel() + taps);
    }

    // Centres a kernel of N / 2 + 1 taps on tap N / 2 of N taps; complement makes it 1 - kernel.
    const auto place = [&](YFIRFilter& filter, const std::vector<float>& source, bool complement) {
        filter.SetKernelSize(n);
        float* kernel = filter.EditKernel();
        std::fill(kernel, kernel + n, 0.0f);
        for (int32_t k = 0; k < taps && quarter + k < n; ++k)
            kernel[quarter + k] = complement ? -source[size_t(k)] : source[size_t(k)];
        if (complement)
            kernel[half] += 1.0f;
        filter.UpdateSpectrum();
    };
    place(*filters[0], lowPasses[0], false);
    place(*filters[size_t(bands - 1)], lowPasses[size_t(bands - 2)], true);

    // Band b between: low-pass of point b convolved with the complement of point b - 1; N + 1
    // taps centred on tap N / 2.
    std::vector<float> complement(static_cast<size_t>(taps));
    for (int32_t b = 1; b + 1 < bands; ++b)
    {
        const std::vector<float>& low = lowPasses[size_t(b)];
        const std::vector<float>& lower = lowPasses[size_t(b - 1)];
        for (int32_t k = 0; k < taps; ++k)
            complement[size_t(k)] = -lower[size_t(k)];
        complement[size_t(quarter)] += 1.0f;
        YFIRFilter& filter = *filters[size_t(b)];
        filter.SetKernelSize(n + 1);
        float* kernel = filter.EditKernel();
        std::fill(kernel, kernel + n + 1, 0.0f);
        // Only the non-zero span of each kernel takes part (short with "Hybrid").
        int32_t lowFirst = 0;
        while (lowFirst < taps && low[size_t(lowFirst)] == 0.0f)
            ++lowFirst;
        const int32_t lowLast = taps - 1 - lowFirst;
        for (int32_t i = lowFirst; i <= lowLast; ++i)
        {
            const double a = low[size_t(i)];
            for (int32_t k = 0; k < taps; ++k)
                kernel[i + k] += float(a * complement[size_t(k)]);
        }
        filter.UpdateSpectrum();
    }
}

void YFIRBank::DesignFromIIR(int32_t bands, YIIRCrossover& crossover, int32_t n)
{
    bandCount = bands;
    if (bands < 2 || n < 4)
        return;
    SetFilterCount(bands);
    fft.SetSize(n);
    iirState.Reserve(n, false);
    std::vector<float> response(static_cast<size_t>(n));
    for (int32_t b = 0; b < bands; ++b)
    {
        // The first N samples of the band's impulse response, from silence.
        iirState.Prepare(1);
        iirState.Prepare(bands);
        std::fill(response.begin(), response.end(), 0.0f);
        response[0] = 1.0f;
        crossover.RunBand(iirState, b, response.data(), response.data(), n);
        // Zero phase: every bin between the two real terms becomes its magnitude.
        fft.Forward(response.data());
        if (2 * n > 7)
        {
            for (int32_t k = 1; k < n / 2; ++k)
            {
                float& re = response[size_t(2 * k)];
                float& im = response[size_t(2 * k + 1)];
                re = std::hypot(re, im);
                im = 0.0f;
            }
        }
        fft.Inverse(response.data());
        if (!fft.IsScaledInverse())
            for (float& v : response)
                v /= float(n);
        if (std::fabs(double(fft.GetScale()) - 1.0) >= 1e-10)
            for (float& v : response)
                v *= fft.GetScale();
        // Centred on tap N / 2.
        std::rotate(response.begin(), response.begin() + n / 2, response.end());
        YFIRFilter& filter = *filters[size_t(b)];
        filter.SetKernelSize(n);
        std::copy(response.begin(), response.end(), filter.EditKernel());
        filter.UpdateSpectrum();
    }
}

void YFIRBankState::SetCount(int32_t count, bool shrink)
{
    while (int32_t(states.size()) < count)
        states.push_back(std::make_unique<YFIRFilterState>());
    if (shrink && int32_t(states.size()) > count)
        states.resize(size_t(std::max(count, 0)));
}

void YFIRBankState::Prepare(const YFIRBank& bank)
{
    SetCount(bank.GetFilterCount(), true);
    for (int32_t b = 0; b < bank.GetFilterCount(); ++b)
        bank.GetFilter(b).PrepareState(*states[size_t(b)]);
}

void YFIRBankState::Reset() noexcept
{
    for (auto& state : states)
    {
        YFIRFilter::ResetState(*state);
        state->reset = true;
    }
}

} // namespace corvale
