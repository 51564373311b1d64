// Speed of the FIR filter per sample at 8 to 4,097 taps, over blocks of 512 samples, beside its
// references in the same run: for kernels it convolves directly, the filter forced through its
// FFT blocks (the earlier path); direct convolution (the direct kernel as the product binds it) and
// an overlap-add written straight on FFTW with FFTW_MEASURE plans, at the filter's own block
// (half the FFT, the delay the filter promises) and at larger blocks, which cost less per sample
// but delay the output further. And the spectrum product the resampling paths use, beside its
// plain loop.
#include "dsp/filters/YFIRFilter.h"
#include "dsp/kernels/convolution/YConvolutionKernels.h"
#include "platform/signalkit/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace fir_filter_bench
{
namespace
{

constexpr int32_t kBlockSamples = 512;
constexpr int32_t kTapCounts[] = {8, 16, 24, 33, 48, 64, 96, 129, 257, 513, 1025, 2049, 4097};

YFIRFilter DesignedFilter(int32_t taps, bool directAllowed = true)
{
    YFIRFilter filter;
    filter.DesignLowPass(8000.0, 48000.0, taps - 1, -1.0, true);
    filter.AllowDirectConvolution(directAllowed);
    filter.UpdateSpectrum();
    return filter;
}

std::vector<float> Noise(int32_t n)
{
    std::vector<float> values(static_cast<size_t>(n));
    std::mt19937 generator(7);
    bench::FillNoise(generator, values.data(), values.size());
    return values;
}

void PerSample(benchmark::State& state)
{
    state.counters["time/sample"] = benchmark::Counter(
        kBlockSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The filter as the product runs it; with fftBlocks, through the FFT blocks even where it would
// convolve directly (the path short kernels took before direct convolution).
void Product(benchmark::State& state, int32_t taps, bool fftBlocks)
{
    platform::SetFlushDenormalsToZero(true);
    YFIRFilter filter = DesignedFilter(taps, !fftBlocks);
    YFIRFilterState channel;
    filter.PrepareState(channel);
    const std::vector<float> input = Noise(kBlockSamples);
    std::vector<float> output(kBlockSamples);
    for (auto _ : state)
    {
        filter.Process(channel, input.data(), output.data(), kBlockSamples);
        benchmark::ClobberMemory();
    }
    PerSample(state);
}

void Direct(benchmark::State& state, int32_t taps)
{
    platform::SetFlushDenormalsToZero(true);
    const YFIRFilter filter = DesignedFilter(taps);
    std::vector<float> reversed(filter.GetKernel(), filter.GetKernel() + filter.GetKernelSize());
    std::reverse(reversed.begin(), reversed.end());
    const int32_t size = filter.GetKernelSize();
    const std::vector<float> input = Noise(kBlockSamples + size);
    std::vector<float> output(kBlockSamples);
    for (auto _ : state)
    {
        YConvolutionKernels::DirectConvolve(reversed.data(), size, input.data() + size - 1, output.data(),
                                            kBlockSamples);
        benchmark::ClobberMemory();
    }
    PerSample(state);
}

// Overlap-add on FFTW's own layout: blocks of fftSize - taps + 1 (at most half the FFT when
// halfBlocks is set, the filter's own geometry), each transformed, multiplied, transformed back
// and added into the running output.
void FftwOverlapAdd(benchmark::State& state, int32_t taps, int32_t fftSize, bool halfBlocks)
{
    platform::SetFlushDenormalsToZero(true);
    const YFIRFilter filter = DesignedFilter(taps);
    const int32_t size = filter.GetKernelSize();
    const int32_t block = halfBlocks ? fftSize / 2 : fftSize - size + 1;
    const int32_t bins = fftSize / 2 + 1;
    float* work = fftwf_alloc_real(static_cast<size_t>(fftSize));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(bins));
    fftwf_complex* kernel = fftwf_alloc_complex(static_cast<size_t>(bins));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(fftSize, work, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(fftSize, spectrum, work, FFTW_MEASURE | FFTW_DESTROY_INPUT);
    std::fill(work, work + fftSize, 0.0f);
    std::copy(filter.GetKernel(), filter.GetKernel() + size, work);
    fftwf_execute_dft_r2c(forward, work, kernel);
    const float scale = 1.0f / static_cast<float>(fftSize);
    for (int32_t k = 0; k < bins; ++k)
    {
        kernel[k][0] *= scale;
        kernel[k][1] *= scale;
    }
    // Whole blocks over a stretch of input long enough to average the block boundaries.
    const int32_t stretch = std::max(kBlockSamples, block) * 4 / block * block;
    const std::vector<float> input = Noise(stretch);
    std::vector<float> output(static_cast<size_t>(stretch + fftSize), 0.0f);
    for (auto _ : state)
    {
        std::fill(output.begin() + stretch, output.end(), 0.0f);
        for (int32_t start = 0; start < stretch; start += block)
        {
            std::copy(input.data() + start, input.data() + start + block, work);
            std::fill(work + block, work + fftSize, 0.0f);
            fftwf_execute_dft_r2c(forward, work, spectrum);
            for (int32_t k = 0; k < bins; ++k)
            {
                const float re = spectrum[k][0] * kernel[k][0] - spectrum[k][1] * kernel[k][1];
                const float im = spectrum[k][0] * kernel[k][1] + spectrum[k][1] * kernel[k][0];
                spectrum[k][0] = re;
                spectrum[k][1] = im;
            }
            fftwf_execute_dft_c2r(inverse, spectrum, work);
            float* out = output.data() + start;
            for (int32_t i = 0; i < fftSize; ++i)
                out[i] += work[i];
        }
        // The tail that the next stretch would add to.
        std::copy(output.begin() + stretch, output.end(), output.begin());
        benchmark::ClobberMemory();
    }
    state.counters["time/sample"] =
        benchmark::Counter(stretch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["block"] = block;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(work);
    fftwf_free(spectrum);
    fftwf_free(kernel);
}

// The spectrum product of the resampling paths per complex value: the plain loop, each level's
// body and the dispatched one.
void RegisterSpectrumProduct()
{
    struct Spectra
    {
        Spectra()
        {
            std::mt19937 generator(9);
            bench::FillNoise(generator, a.data(), a.size());
            bench::FillNoise(generator, b.data(), b.size());
        }
        std::vector<float> a = std::vector<float>(2 * 8192), b = a, dst = a;
    };
    static Spectra spectra;
    bench::RegisterKernel(
        "MultiplySpectra", 24,
        [](int32_t n) {
            const float* a = spectra.a.data();
            const float* b = spectra.b.data();
            float* dst = spectra.dst.data();
            for (int32_t k = 0; k < n; ++k)
            {
                const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
                dst[2 * k] = ar * br - ai * bi;
                dst[2 * k + 1] = ar * bi + ai * br;
            }
        },
        [](int32_t level, int32_t n) {
            YConvolutionKernels::MultiplySpectra.BodyForLevel(level)(spectra.a.data(), spectra.b.data(),
                                                                     spectra.dst.data(), n);
        });
}

void RegisterAll()
{
    RegisterSpectrumProduct();
    for (const int32_t taps : kTapCounts)
    {
        const std::string prefix = "FIRFilter/" + std::to_string(taps);
        benchmark::RegisterBenchmark((prefix + "/product").c_str(), [taps](benchmark::State& state) {
            Product(state, taps, false);
        });
        if (((taps - 1) | 1) <= YFIRFilter::GetDirectTapLimit())
        {
            benchmark::RegisterBenchmark((prefix + "/product-fft-blocks").c_str(), [taps](benchmark::State& state) {
                Product(state, taps, true);
            });
        }
        benchmark::RegisterBenchmark((prefix + "/direct").c_str(), [taps](benchmark::State& state) {
            Direct(state, taps);
        });
        // The filter's FFT size for its odd tap count, without planning at registration.
        const int32_t odd = (taps - 1) | 1;
        const int32_t fftSize = std::max(2, static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * odd - 2))));
        benchmark::RegisterBenchmark((prefix + "/fftw-measure-ola").c_str(),
                                     [taps, fftSize](benchmark::State& state) {
                                         FftwOverlapAdd(state, taps, fftSize, true);
                                     });
        // Larger blocks: the lowest cost per sample an overlap-add reaches when the delay is free.
        for (const int32_t factor : {2, 4, 8})
        {
            const int32_t larger = fftSize * factor;
            benchmark::RegisterBenchmark((prefix + "/fftw-measure-ola-longer-delay/" + std::to_string(larger)).c_str(),
                                         [taps, larger](benchmark::State& state) {
                                             FftwOverlapAdd(state, taps, larger, false);
                                         });
        }
    }
}

const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace fir_filter_bench
} // namespace corvale
