// Speed of the packed real FFT: a forward and inverse round trip through YFFT and YFFTDouble
// (in place, in the packed layout, inverse unscaled) beside the same round trip as direct FFTW
// calls on FFTW's own layout, at 256 to 16,384 points. The product's rows plan as the product
// does (measured, through the wisdom file); the "estimate" rows plan with FFTW's estimate, as the
// product did before it measured. The FFTW rows run FFTW's real transforms, planned with
// FFTW_ESTIMATE and FFTW_MEASURE; the product runs FFTW's complex transform of half the size and
// its own pass over the bins, so the difference between a product row and the FFTW row of the
// same planning is what that choice gains, less the cost of the wrapper; the complex-half row
// is FFTW's complex transform alone, what the product's pass and wrapper add to. Every iteration starts from the same noise, so the unscaled round
// trip never grows the data towards infinity.
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTDouble.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace corvale
{
namespace fft_bench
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

// Copies the noise back over the data before each round trip.
template <typename T>
void AlignedRefill(const T* source, T* data, int32_t n)
{
    std::memcpy(data, source, sizeof(T) * static_cast<size_t>(n));
}

template <typename Fft, typename T, platform::RealFftPlanning kPlanning>
void PackedRoundTrip(benchmark::State& state)
{
    platform::SetFlushDenormalsToZero(true);
    const int32_t n = static_cast<int32_t>(state.range(0));
    Fft fft(false);
    fft.SetSize(n, kPlanning);
    T* source = AlignedSignal<T>(n);
    T* data = AlignedSignal<T>(n);
    for (auto _ : state)
    {
        AlignedRefill(source, data, n);
        fft.Forward(data);
        fft.Inverse(data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_free(data);
    fftw_free(source);
}

template <unsigned kRigor>
void DirectRoundTripFloat(benchmark::State& state)
{
    platform::SetFlushDenormalsToZero(true);
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* source = AlignedSignal<float>(n);
    float* data = AlignedSignal<float>(n);
    auto* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, kRigor | FFTW_PRESERVE_INPUT);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, kRigor | FFTW_DESTROY_INPUT);
    AlignedRefill(source, data, n);
    for (auto _ : state)
    {
        AlignedRefill(source, data, n);
        fftwf_execute_dft_r2c(forward, data, spectrum);
        fftwf_execute_dft_c2r(inverse, spectrum, data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftw_free(data);
    fftw_free(source);
}

template <unsigned kRigor>
void DirectRoundTripDouble(benchmark::State& state)
{
    platform::SetFlushDenormalsToZero(true);
    const int32_t n = static_cast<int32_t>(state.range(0));
    double* source = AlignedSignal<double>(n);
    double* data = AlignedSignal<double>(n);
    auto* spectrum = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, data, spectrum, kRigor | FFTW_PRESERVE_INPUT);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, data, kRigor | FFTW_DESTROY_INPUT);
    AlignedRefill(source, data, n);
    for (auto _ : state)
    {
        AlignedRefill(source, data, n);
        fftw_execute_dft_r2c(forward, data, spectrum);
        fftw_execute_dft_c2r(inverse, spectrum, data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(spectrum);
    fftw_free(data);
    fftw_free(source);
}

// FFTW's complex transform of n / 2 points forward and back over the same n values, with
// FFTW_MEASURE plans: what the product's transforms run underneath, without their own pass over
// the bins (the least a real transform built on it can cost).
void ComplexHalfRoundTripFloat(benchmark::State& state)
{
    platform::SetFlushDenormalsToZero(true);
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* source = AlignedSignal<float>(n);
    float* data = AlignedSignal<float>(n);
    auto* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2));
    auto* samples = reinterpret_cast<fftwf_complex*>(data);
    fftwf_plan forward = fftwf_plan_dft_1d(n / 2, samples, spectrum, FFTW_FORWARD, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
    fftwf_plan inverse = fftwf_plan_dft_1d(n / 2, spectrum, samples, FFTW_BACKWARD, FFTW_MEASURE | FFTW_DESTROY_INPUT);
    AlignedRefill(source, data, n);
    for (auto _ : state)
    {
        AlignedRefill(source, data, n);
        fftwf_execute_dft(forward, samples, spectrum);
        fftwf_execute_dft(inverse, spectrum, samples);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(spectrum);
    fftw_free(data);
    fftw_free(source);
}

constexpr auto kMeasured = platform::RealFftPlanning::kMeasured;
constexpr auto kEstimated = platform::RealFftPlanning::kEstimated;

BENCHMARK(PackedRoundTrip<YFFT, float, kMeasured>)->Name("FFT/float/packed")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(PackedRoundTrip<YFFT, float, kEstimated>)
    ->Name("FFT/float/packed-estimate")
    ->RangeMultiplier(2)
    ->Range(256, 16384);
BENCHMARK(DirectRoundTripFloat<FFTW_MEASURE>)->Name("FFT/float/fftw-measure")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(DirectRoundTripFloat<FFTW_ESTIMATE>)->Name("FFT/float/fftw-estimate")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(ComplexHalfRoundTripFloat)->Name("FFT/float/fftw-measure-complex-half")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(PackedRoundTrip<YFFTDouble, double, kMeasured>)
    ->Name("FFT/double/packed")
    ->RangeMultiplier(2)
    ->Range(256, 16384);
BENCHMARK(PackedRoundTrip<YFFTDouble, double, kEstimated>)
    ->Name("FFT/double/packed-estimate")
    ->RangeMultiplier(2)
    ->Range(256, 16384);
BENCHMARK(DirectRoundTripDouble<FFTW_MEASURE>)->Name("FFT/double/fftw-measure")->RangeMultiplier(2)->Range(256, 16384);
BENCHMARK(DirectRoundTripDouble<FFTW_ESTIMATE>)
    ->Name("FFT/double/fftw-estimate")
    ->RangeMultiplier(2)
    ->Range(256, 16384);

} // namespace
} // namespace fft_bench
} // namespace corvale
