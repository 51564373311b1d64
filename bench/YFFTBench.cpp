// Speed of the packed real FFT: a forward and inverse round trip through YFFT and YFFTDouble
// (in place, in the packed layout, inverse unscaled) beside the same round trip as direct FFTW
// calls on FFTW's own layout with plans of the same planning effort, at 256 to 16,384 points.
// The difference between each pair of rows is the cost of the packing and of the wrapper.
#include "dsp/YFFT.h"
#include "dsp/YFFTDouble.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace
{

template <typename T>
T* AlignedSignal(int32_t n)
{
    T* data = static_cast<T*>(fftw_malloc(static_cast<size_t>(n + 2) * sizeof(T)));
    std::mt19937 generator(3);
    bench::FillNoise(generator, data, static_cast<size_t>(n + 2));
    return data;
}

template <typename Fft, typename T>
void PackedRoundTrip(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    Fft fft(false);
    fft.SetSize(n);
    T* data = AlignedSignal<T>(n);
    for (auto _ : state)
    {
        fft.Forward(data);
        fft.Inverse(data);
        // Keep the values bounded: the unscaled round trip multiplies them by n.
        data[0] = data[1];
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_free(data);
}

void DirectRoundTripFloat(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* data = AlignedSignal<float>(n);
    auto* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state)
    {
        fftwf_execute_dft_r2c(forward, data, spectrum);
        fftwf_execute_dft_c2r(inverse, spectrum, data);
        data[0] = data[1];
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftw_free(data);
}

void DirectRoundTripDouble(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double* data = AlignedSignal<double>(n);
    auto* spectrum = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, data, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state)
    {
        fftw_execute_dft_r2c(forward, data, spectrum);
        fftw_execute_dft_c2r(inverse, spectrum, data);
        data[0] = data[1];
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(spectrum);
    fftw_free(data);
}

BENCHMARK(PackedRoundTrip<YFFT, float>)->Name("FFT/float/packed")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(DirectRoundTripFloat)->Name("FFT/float/fftw")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(PackedRoundTrip<YFFTDouble, double>)->Name("FFT/double/packed")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(DirectRoundTripDouble)->Name("FFT/double/fftw")->RangeMultiplier(2)->Range(256, 16384);

} // namespace
} // namespace corvale
