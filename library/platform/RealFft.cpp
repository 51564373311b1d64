/*
 * Computes power-of-two real FFTs in float and double through FFTW, and multiplies and convolves
 * their spectra. Create makes both plans on two scratch arrays owned by the object; the transforms
 * run those plans on the caller's arrays where alignment permits and through the scratch arrays
 * otherwise. Forward and Inverse use a packed spectrum of n values, the unpacked pair and
 * ConvolveBlock one of n + 2. Planning, plan destruction and wisdom share one process-wide lock.
 * Transforms take no lock but write the scratch arrays, so one object must not run on two threads
 * at once.
 */
#include "platform/RealFft.h"

#include <fftw3.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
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
    // Built on first use, so the lock exists even when another file's static initialiser creates a
    // transform. Both precisions share it.
    static std::mutex lock;
    return lock;
}

// Measured plans run 1.1 to 1.5 times faster than estimated ones. Their trial runs are bounded
// in time (hosts wait for set-up), and a size measured once is taken from the wisdom afterwards,
// so that one process (and, with the wisdom file, every later one) runs the same algorithm for a
// size and renders repeat bit for bit.
constexpr unsigned kForwardFlags = FFTW_PRESERVE_INPUT;
// An inverse plan may overwrite its spectrum, which is why Inverse copies its const source and
// InverseUnpacked takes a non-const one.
constexpr unsigned kInverseFlags = FFTW_DESTROY_INPUT;

std::atomic<uint64_t> measuredPlans{0};

// Maps a sample type to FFTW's function set for it, so that RealFft is written once. A type
// without a specialisation does not compile.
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
    // The new-array call runs a plan on arrays other than those it was planned with. They need the
    // same alignment, and in and out must stay separate because the plan was made for separate
    // arrays. The cast works because FFTW's complex type is a real and an imaginary value side by
    // side.
    static void Forward(void* plan, float* in, float* out)
    {
        fftwf_execute_dft_r2c(static_cast<Plan>(plan), in, reinterpret_cast<Complex*>(out));
    }
    static void Inverse(void* plan, float* in, float* out)
    {
        fftwf_execute_dft_c2r(static_cast<Plan>(plan), reinterpret_cast<Complex*>(in), out);
    }
    static int AlignmentOf(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)); }
    static void SetTimeLimit(double seconds) { fftwf_set_timelimit(seconds); }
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
    static void SetTimeLimit(double seconds) { fftw_set_timelimit(seconds); }
};

// Both plans of a size with the planner flags; false (and no plans) unless both exist.
template <typename T>
bool PlanBoth(int n, T* samples, T* spectrum, unsigned rigor, void*& forward, void*& inverse)
{
    using Kit = Fftw<T>;
    auto* complexData = reinterpret_cast<typename Kit::Complex*>(spectrum);
    // Measuring overwrites both arrays, so they must be scratch storage without live data.
    forward = Kit::PlanForward(n, samples, complexData, rigor | kForwardFlags);
    inverse = forward != nullptr ? Kit::PlanInverse(n, complexData, samples, rigor | kInverseFlags) : nullptr;
    if (forward != nullptr && inverse != nullptr)
        return true;
    // A lone forward plan is destroyed, so the caller gets two plans or two nulls and can test
    // either pointer.
    if (forward != nullptr)
        Kit::Destroy(forward);
    forward = inverse = nullptr;
    return false;
}

// Frees a text FFTW allocated.
void FreeWisdomText(char* text)
{
    std::free(text);
}

} // namespace

template <typename T>
RealFft<T>::~RealFft()
{
    Destroy();
}

// Takes over plans and arrays without the planner lock, since no plan is made or destroyed. The
// source is left at size 0 with null pointers: its destructor has nothing to release and its
// transforms return at once.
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
    // Self-assignment would otherwise destroy the very plans it is about to take.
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
bool RealFft<T>::Create(int32_t newSize, RealFftPlanning planning) noexcept
{
    using Kit = Fftw<T>;
    // Zero and negative sizes are refused before the bit test; 8 has a single bit and passes, 12
    // has two and fails. A refusal leaves the current transform usable.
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
        // The spectrum has n/2 + 1 complex bins, two values apiece: n = 8 gives 5 bins, hence 10
        // values.
        newSpectrum = static_cast<T*>(Kit::Allocate((n + 2) * sizeof(T)));
        newSamples = static_cast<T*>(Kit::Allocate(n * sizeof(T)));
        if (newSpectrum != nullptr && newSamples != nullptr)
        {
            std::lock_guard<std::mutex> guard(PlannerLock());
            bool planned = false;
            if (planning == RealFftPlanning::kMeasured)
            {
                // With FFTW_WISDOM_ONLY the planner returns null instead of measuring when it has
                // no wisdom for the size, so a known size costs no trial runs.
                planned = PlanBoth(newSize, newSamples, newSpectrum, FFTW_MEASURE | FFTW_WISDOM_ONLY, newForward,
                                   newInverse);
                if (!planned)
                {
                    // The time limit is the planner's global state, so it is set while the lock is
                    // held.
                    Kit::SetTimeLimit(kRealFftPlanningSeconds);
                    planned = PlanBoth(newSize, newSamples, newSpectrum, FFTW_MEASURE, newForward, newInverse);
                    if (planned)
                        measuredPlans.fetch_add(1, std::memory_order_relaxed);
                }
            }
            // Serves both a request for estimated plans and a measured one that produced none.
            if (!planned)
                PlanBoth(newSize, newSamples, newSpectrum, FFTW_ESTIMATE, newForward, newInverse);
        }
        // Covers failed allocation as well as failed planning; PlanBoth leaves no forward plan
        // without its inverse.
        if (newForward == nullptr)
        {
            Kit::Free(newSpectrum);
            Kit::Free(newSamples);
            return false;
        }
    }

    // The old transform goes only once the new one is complete. The planner lock has been released
    // by now, and must be: Destroy takes it again and a std::mutex is not recursive.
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
    // An empty, moved-from or one-point object has no plans and skips the lock. Resetting the
    // members below makes a second call harmless.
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

// Writes the n-value packed spectrum. The plan's output goes to the scratch spectrum before dst is
// touched, so dst may be src.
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
    // For n = 8 the Nyquist bin is bin 4, whose real part stands at spectrum[8]. It moves to
    // dst[1], and slots 2 to 7 take bins 1 to 3. For n = 2 nothing is left to copy.
    dst[1] = spectrum[n];
    std::memcpy(dst + 2, spectrum + 2, (n - 2) * sizeof(T));
}

template <typename T>
void RealFft<T>::Inverse(const T* src, T* dst, bool divideBySize) noexcept
{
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
        // FFTW does not normalise: eight ones transform to a DC value of 8, and the inverse gives
        // eights back. Scaling by 1/8 here restores the ones.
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
    // The packed form has no slot for these two imaginary parts, which are zero for a real signal.
    // The scratch array may still hold values from an earlier run, so they are cleared.
    spectrum[1] = T(0);
    spectrum[n + 1] = T(0);

    InverseFromScratch(dst);
}

// Writes n + 2 values to dst, padding a short input with zeros. Source and destination must be
// separate, since the plan may run on them directly. Unlike Forward, it does nothing at size 1.
template <typename T>
void RealFft<T>::ForwardUnpacked(const T* src, int32_t count, T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
        return;
    const size_t n = static_cast<size_t>(size);
    // Clamps the count to the transform: at size 8, -3 becomes 0 and 12 becomes 8.
    const size_t used = static_cast<size_t>(count < 0 ? 0 : (count > size ? size : count));
    const bool dstMatches = Kit::AlignmentOf(dst) == Kit::AlignmentOf(spectrum);
    // A whole input of the planning arrays' alignment is transformed where it is (the plan
    // preserves its input).
    const T* in = src;
    // A short input is copied even when aligned, because the zeros cannot go into the caller's
    // array. At size 8 with 5 samples, 5 are copied and 3 cleared.
    if (used != n || Kit::AlignmentOf(src) != Kit::AlignmentOf(samples))
    {
        std::memcpy(samples, src, used * sizeof(T));
        std::memset(samples + used, 0, (n - used) * sizeof(T));
        in = samples;
    }
    if (dstMatches)
    {
        Kit::Forward(forwardPlan, const_cast<T*>(in), dst);
        return;
    }
    Kit::Forward(forwardPlan, const_cast<T*>(in), spectrum);
    std::memcpy(dst, spectrum, (n + 2) * sizeof(T));
}

// Gives n times the signal, as no scaling is applied. The direct path destroys src, so callers
// must treat its contents as lost.
template <typename T>
void RealFft<T>::InverseUnpacked(T* src, T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
        return;
    // One plan call uses both arrays, so both must match. Otherwise the spectrum is copied and
    // InverseFromScratch decides about dst by itself.
    if (Kit::AlignmentOf(src) == Kit::AlignmentOf(spectrum) && Kit::AlignmentOf(dst) == Kit::AlignmentOf(samples))
    {
        Kit::Inverse(inversePlan, src, dst);
        return;
    }
    std::memcpy(spectrum, src, static_cast<size_t>(size + 2) * sizeof(T));
    InverseFromScratch(dst);
}

// Circular convolution of length n with a kernel given as an unpacked spectrum. Nothing wraps
// round while count plus kernel length minus 1 stays within n: 5 samples and 4 taps just fit n =
// 8. The result is n times too large unless the kernel spectrum carries the 1/n. The input is
// consumed before output is written, so they may be the same array.
template <typename T>
void RealFft<T>::ConvolveBlock(const T* input, int32_t count, const T* kernelSpectrum, T* output) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
        return;
    const size_t n = static_cast<size_t>(size);
    const size_t used = static_cast<size_t>(count < 0 ? 0 : (count > size ? size : count));
    const T* in = input;
    if (used != n || Kit::AlignmentOf(input) != Kit::AlignmentOf(samples))
    {
        std::memmove(samples, input, used * sizeof(T));
        std::memset(samples + used, 0, (n - used) * sizeof(T));
        in = samples;
    }
    Kit::Forward(forwardPlan, const_cast<T*>(in), spectrum);
    // Runs over all n/2 + 1 bins. DC and Nyquist have their own imaginary slots here, so they need
    // no special case as in MultiplyPacked.
    for (size_t i = 0; i < n + 2; i += 2)
    {
        const T ar = spectrum[i], ai = spectrum[i + 1], br = kernelSpectrum[i], bi = kernelSpectrum[i + 1];
        spectrum[i] = ar * br - ai * bi;
        spectrum[i + 1] = ar * bi + ai * br;
    }
    InverseFromScratch(output);
}

// Uses up the scratch spectrum, which must be filled anew before another inverse. That array is
// the one planned with, so only the alignment of dst is in question.
template <typename T>
void RealFft<T>::InverseFromScratch(T* dst) noexcept
{
    using Kit = Fftw<T>;
    // A plan runs on other arrays only when their alignment matches the planning arrays'.
    if (Kit::AlignmentOf(dst) == Kit::AlignmentOf(samples))
    {
        Kit::Inverse(inversePlan, spectrum, dst);
    }
    else
    {
        Kit::Inverse(inversePlan, spectrum, samples);
        std::memcpy(dst, samples, static_cast<size_t>(size) * sizeof(T));
    }
}

// Slots 0 and 1 are two separate real values, DC and Nyquist, and are multiplied apart; a complex
// product would mix them. Size 8 then leaves the pairs at 2, 4 and 6.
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
        // Both factors are read before the pair is written, so dst may be a or b. For example, 1 +
        // 2i times 3 + 4i gives 3 - 8 = -5 and 4 + 6 = 10.
        const T ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
        dst[i] = ar * br - ai * bi;
        dst[i + 1] = ar * bi + ai * br;
    }
}

// Adds to what srcDst holds, so it must be initialised first. As the inverse is linear, several
// products can be summed this way and share one inverse.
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

bool ImportRealFftWisdom(const std::string& floatWisdom, const std::string& doubleWisdom)
{
    std::lock_guard<std::mutex> guard(PlannerLock());
    char* oldFloat = fftwf_export_wisdom_to_string();
    char* oldDouble = fftw_export_wisdom_to_string();
    // Import adds to the wisdom already held. A failing float text skips the double one, and
    // success needs both.
    const bool imported = fftwf_import_wisdom_from_string(floatWisdom.c_str()) != 0 &&
                          fftw_import_wisdom_from_string(doubleWisdom.c_str()) != 0;
    if (!imported)
    {
        // A text that fails halfway may have left part of itself behind.
        fftwf_forget_wisdom();
        fftw_forget_wisdom();
        if (oldFloat != nullptr)
            fftwf_import_wisdom_from_string(oldFloat);
        if (oldDouble != nullptr)
            fftw_import_wisdom_from_string(oldDouble);
    }
    FreeWisdomText(oldFloat);
    FreeWisdomText(oldDouble);
    return imported;
}

void ExportRealFftWisdom(std::string& floatWisdom, std::string& doubleWisdom)
{
    // One lock over both exports keeps any planning here from changing the wisdom between them.
    std::lock_guard<std::mutex> guard(PlannerLock());
    char* floatText = fftwf_export_wisdom_to_string();
    char* doubleText = fftw_export_wisdom_to_string();
    // A std::string must not be assigned a null pointer, so a failed export becomes an empty text.
    floatWisdom = floatText != nullptr ? floatText : "";
    doubleWisdom = doubleText != nullptr ? doubleText : "";
    FreeWisdomText(floatText);
    FreeWisdomText(doubleText);
}

// Counts successful measurements, one for a forward and inverse pair; plans taken from wisdom or
// estimated are left out.
uint64_t GetMeasuredRealFftPlanCount() noexcept
{
    return measuredPlans.load(std::memory_order_relaxed);
}

const char* GetRealFftVersion() noexcept
{
    // The text belongs to FFTW and must not be freed.
    return fftwf_version;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here.
template class RealFft<float>;
template class RealFft<double>;
template void MultiplyPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyPacked<double>(const double*, const double*, double*, int32_t) noexcept;
template void MultiplyAddPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyAddPacked<double>(const double*, const double*, double*, int32_t) noexcept;

} // namespace corvale::platform
