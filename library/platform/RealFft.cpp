#include "platform/RealFft.h"

#include <fftw3.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

namespace corvale::platform
{

namespace
{

// FFTW's planner and plan destruction share global state and are not thread-safe; execution with
// the new-array functions is.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

// Plans come from FFTW's estimate rather than from timing trial runs: planning then takes about a
// millisecond instead of up to a second per size (hosts wait for set-up), and the chosen
// algorithm, hence every rounding, is the same in every run, so renders repeat bit for bit.
constexpr unsigned kForwardPlanFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
constexpr unsigned kInversePlanFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

template <typename T>
struct Fftw;

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static void* Allocate(size_t bytes) { return fftwf_malloc(bytes); }
    static void Free(void* block) { fftwf_free(block); }
    static Plan PlanForward(int n, float* in, Complex* out, unsigned flags) { return fftwf_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan PlanInverse(int n, Complex* in, float* out, unsigned flags) { return fftwf_plan_dft_c2r_1d(n, in, out, flags); }
    static void Destroy(void* plan) { fftwf_destroy_plan(static_cast<Plan>(plan)); }
    static void Forward(void* plan, float* in, float* out)
    {
        fftwf_execute_dft_r2c(static_cast<Plan>(plan), in, reinterpret_cast<Complex*>(out));
    }
    static void Inverse(void* plan, float* in, float* out)
    {
        fftwf_execute_dft_c2r(static_cast<Plan>(plan), reinterpret_cast<Complex*>(in), out);
    }
    static int AlignmentOf(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)); }
};

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static void* Allocate(size_t bytes) { return fftw_malloc(bytes); }
    static void Free(void* block) { fftw_free(block); }
    static Plan PlanForward(int n, double* in, Complex* out, unsigned flags) { return fftw_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan PlanInverse(int n, Complex* in, double* out, unsigned flags) { return fftw_plan_dft_c2r_1d(n, in, out, flags); }
    static void Destroy(void* plan) { fftw_destroy_plan(static_cast<Plan>(plan)); }
    static void Forward(void* plan, double* in, double* out)
    {
        fftw_execute_dft_r2c(static_cast<Plan>(plan), in, reinterpret_cast<Complex*>(out));
    }
    static void Inverse(void* plan, double* in, double* out)
    {
        fftw_execute_dft_c2r(static_cast<Plan>(plan), reinterpret_cast<Complex*>(in), out);
    }
    static int AlignmentOf(const double* p) { return fftw_alignment_of(const_cast<double*>(p)); }
};

} // namespace

template <typename T>
RealFft<T>::~RealFft()
{
    Destroy();
}

template <typename T>
RealFft<T>::RealFft(RealFft&& other) noexcept
    : size(std::exchange(other.size, 0)),
      forwardPlan(std::exchange(other.forwardPlan, nullptr)),
      inversePlan(std::exchange(other.inversePlan, nullptr)),
      spectrum(std::exchange(other.spectrum, nullptr)),
      samples(std::exchange(other.samples, nullptr))
{
}

template <typename T>
RealFft<T>& RealFft<T>::operator=(RealFft&& other) noexcept
{
    if (this != &other)
    {
        Destroy();
        size = std::exchange(other.size, 0);
        forwardPlan = std::exchange(other.forwardPlan, nullptr);
        inversePlan = std::exchange(other.inversePlan, nullptr);
        spectrum = std::exchange(other.spectrum, nullptr);
        samples = std::exchange(other.samples, nullptr);
    }
    return *this;
}

template <typename T>
bool RealFft<T>::Create(int32_t newSize) noexcept
{
    using Kit = Fftw<T>;
    if (newSize < 1 || !std::has_single_bit(static_cast<uint32_t>(newSize)))
        return false;

    // One point needs no plan: the transform is the identity.
    void* newForward = nullptr;
    void* newInverse = nullptr;
    T* newSpectrum = nullptr;
    T* newSamples = nullptr;
    if (newSize > 1)
    {
        const size_t n = static_cast<size_t>(newSize);
        newSpectrum = static_cast<T*>(Kit::Allocate((n + 2) * sizeof(T)));
        newSamples = static_cast<T*>(Kit::Allocate(n * sizeof(T)));
        if (newSpectrum != nullptr && newSamples != nullptr)
        {
            std::lock_guard<std::mutex> guard(PlannerLock());
            auto* complexData = reinterpret_cast<typename Kit::Complex*>(newSpectrum);
            newForward = Kit::PlanForward(newSize, newSamples, complexData, kForwardPlanFlags);
            newInverse = Kit::PlanInverse(newSize, complexData, newSamples, kInversePlanFlags);
            if (newForward == nullptr || newInverse == nullptr)
            {
                if (newForward != nullptr)
                    Kit::Destroy(newForward);
                if (newInverse != nullptr)
                    Kit::Destroy(newInverse);
                newForward = newInverse = nullptr;
            }
        }
        if (newForward == nullptr)
        {
            Kit::Free(newSpectrum);
            Kit::Free(newSamples);
            return false;
        }
    }

    Destroy();
    size = newSize;
    forwardPlan = newForward;
    inversePlan = newInverse;
    spectrum = newSpectrum;
    samples = newSamples;
    return true;
}

template <typename T>
void RealFft<T>::Destroy() noexcept
{
    using Kit = Fftw<T>;
    if (forwardPlan != nullptr || inversePlan != nullptr)
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        if (forwardPlan != nullptr)
            Kit::Destroy(forwardPlan);
        if (inversePlan != nullptr)
            Kit::Destroy(inversePlan);
    }
    Kit::Free(spectrum);
    Kit::Free(samples);
    forwardPlan = inversePlan = nullptr;
    spectrum = samples = nullptr;
    size = 0;
}

template <typename T>
void RealFft<T>::Forward(const T* src, T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
    {
        if (size == 1)
            dst[0] = src[0];
        return;
    }
    const size_t n = static_cast<size_t>(size);
    // A plan runs on other arrays only when their alignment matches the planning arrays'.
    const T* in = src;
    if (Kit::AlignmentOf(src) != Kit::AlignmentOf(samples))
    {
        std::memcpy(samples, src, n * sizeof(T));
        in = samples;
    }
    Kit::Forward(forwardPlan, const_cast<T*>(in), spectrum);

    // FFTW writes bins 0 to n/2 as interleaved pairs; bins 1 to n/2 - 1 already stand where the
    // packed layout wants them, and the real Nyquist value takes the place of DC's zero imaginary.
    dst[0] = spectrum[0];
    dst[1] = spectrum[n];
    std::memcpy(dst + 2, spectrum + 2, (n - 2) * sizeof(T));
}

template <typename T>
void RealFft<T>::Inverse(const T* src, T* dst, bool divideBySize) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
    {
        if (size == 1)
            dst[0] = src[0];
        return;
    }
    const size_t n = static_cast<size_t>(size);
    // The complex-to-real plan consumes its input, so the spectrum is unpacked into the scratch
    // pairs; the 1/n scaling (a power of two, hence exact) rides along with that copy.
    if (divideBySize)
    {
        const T scale = T(1) / static_cast<T>(size);
        spectrum[0] = src[0] * scale;
        spectrum[n] = src[1] * scale;
        for (size_t i = 2; i < n; ++i)
            spectrum[i] = src[i] * scale;
    }
    else
    {
        spectrum[0] = src[0];
        spectrum[n] = src[1];
        std::memcpy(spectrum + 2, src + 2, (n - 2) * sizeof(T));
    }
    spectrum[1] = T(0);
    spectrum[n + 1] = T(0);

    if (Kit::AlignmentOf(dst) == Kit::AlignmentOf(samples))
    {
        Kit::Inverse(inversePlan, spectrum, dst);
    }
    else
    {
        Kit::Inverse(inversePlan, spectrum, samples);
        std::memcpy(dst, samples, n * sizeof(T));
    }
}

template <typename T>
void MultiplyPacked(const T* a, const T* b, T* dst, int32_t size) noexcept
{
    if (size < 1)
        return;
    dst[0] = a[0] * b[0];
    if (size < 2)
        return;
    dst[1] = a[1] * b[1];
    for (int32_t i = 2; i + 1 < size; i += 2)
    {
        const T ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
        dst[i] = ar * br - ai * bi;
        dst[i + 1] = ar * bi + ai * br;
    }
}

template <typename T>
void MultiplyAddPacked(const T* a, const T* b, T* srcDst, int32_t size) noexcept
{
    if (size < 1)
        return;
    srcDst[0] += a[0] * b[0];
    if (size < 2)
        return;
    srcDst[1] += a[1] * b[1];
    for (int32_t i = 2; i + 1 < size; i += 2)
    {
        const T ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
        srcDst[i] += ar * br - ai * bi;
        srcDst[i + 1] += ar * bi + ai * br;
    }
}

template class RealFft<float>;
template class RealFft<double>;
template void MultiplyPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyPacked<double>(const double*, const double*, double*, int32_t) noexcept;
template void MultiplyAddPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyAddPacked<double>(const double*, const double*, double*, int32_t) noexcept;

} // namespace corvale::platform
