#include "platform/signalkit/RealFft.h"

#include "platform/signalkit/RealFftPasses.h"
#include "platform/signalkit/RealFftPasses.inl"

#include <fftw3.h>

#include <emmintrin.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace corvale::platform
{

namespace
{

// The module's FFTW is linked into it and hidden (see the top CMakeLists.txt): its planners,
// wisdom and time limit belong to this module alone, whatever FFTW the host or another plug-in uses
// in the same process. Its planner and plan destruction share global state and are not
// thread-safe; execution with the new-array functions is. Every planner use goes through this lock.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

// The plans of either precision that exist now. Under the planner lock.
int64_t livePlans = 0;

// FFTW's planners live until FFTW's clean-up and nothing else frees them: a module that hosts load
// and unload over and over (they scan, open and close plug-ins) would lose a planner per precision
// at every unload. At the module's unload (or the program's end), when no plan is left, both are
// freed with their wisdom. A function of the object's finalizers rather than a static object's
// destructor: the C library keeps the room of every exit handler a module registers after the
// module is gone.
__attribute__((destructor)) void ReleasePlanners()
{
    std::lock_guard<std::mutex> guard(PlannerLock());
    if (livePlans == 0)
    {
        fftwf_cleanup();
        fftw_cleanup();
    }
}

// Measured plans run 1.1 to 1.5 times faster than estimated ones. Their trial runs are bounded
// in time (hosts wait for set-up), and a size measured once is taken from the wisdom afterwards,
// so that one process (and, with the wisdom file, every later one) runs the same algorithm for a
// size and renders repeat bit for bit.
constexpr unsigned kForwardFlags = FFTW_PRESERVE_INPUT;
constexpr unsigned kInverseFlags = FFTW_DESTROY_INPUT;

std::atomic<uint64_t> measuredPlans{0};

// The sizes whose trials reached the time limit, bit k for 2^k points, per precision.
std::atomic<uint64_t> realFftReachedFloatSizes{0};
std::atomic<uint64_t> realFftReachedDoubleSizes{0};
// The time limit of the trials; a test may shorten it.
std::atomic<double> realFftPlanningSeconds{kRealFftPlanningSeconds};

template <typename T>
std::atomic<uint64_t>& RealFftReachedSizes() noexcept
{
    return sizeof(T) == sizeof(double) ? realFftReachedDoubleSizes : realFftReachedFloatSizes;
}

uint64_t RealFftSizeBit(int32_t size) noexcept
{
    return uint64_t(1) << std::countr_zero(static_cast<uint32_t>(size));
}

template <typename T>
struct Fftw;

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static void* Allocate(size_t bytes) { return fftwf_malloc(bytes); }
    static void Free(void* block) { fftwf_free(block); }
    static Plan PlanComplex(int n, float* in, float* out, int sign, unsigned flags)
    {
        Plan plan =
            fftwf_plan_dft_1d(n, reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out), sign, flags);
        livePlans += plan != nullptr ? 1 : 0;
        return plan;
    }
    static void Destroy(void* plan)
    {
        fftwf_destroy_plan(static_cast<Plan>(plan));
        --livePlans;
    }
    static void Execute(void* plan, float* in, float* out)
    {
        fftwf_execute_dft(static_cast<Plan>(plan), reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out));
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
    static Plan PlanComplex(int n, double* in, double* out, int sign, unsigned flags)
    {
        Plan plan = fftw_plan_dft_1d(n, reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out), sign, flags);
        livePlans += plan != nullptr ? 1 : 0;
        return plan;
    }
    static void Destroy(void* plan)
    {
        fftw_destroy_plan(static_cast<Plan>(plan));
        --livePlans;
    }
    static void Execute(void* plan, double* in, double* out)
    {
        fftw_execute_dft(static_cast<Plan>(plan), reinterpret_cast<Complex*>(in), reinterpret_cast<Complex*>(out));
    }
    static int AlignmentOf(const double* p) { return fftw_alignment_of(const_cast<double*>(p)); }
    static void SetTimeLimit(double seconds) { fftw_set_timelimit(seconds); }
};

// Both complex plans of half the real size (samples to spectrum forward, spectrum to samples
// backward) with the planner flags; false (and no plans) unless both exist.
template <typename T>
bool PlanBoth(int n, T* samples, T* spectrum, unsigned rigor, void*& forward, void*& inverse)
{
    using Kit = Fftw<T>;
    forward = Kit::PlanComplex(n / 2, samples, spectrum, FFTW_FORWARD, rigor | kForwardFlags);
    inverse = forward != nullptr ? Kit::PlanComplex(n / 2, spectrum, samples, FFTW_BACKWARD, rigor | kInverseFlags)
                                 : nullptr;
    if (forward != nullptr && inverse != nullptr)
        return true;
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

// The lanes of the pass at the SSE2 level: two complex values per vector for float, one for
// double.
template <typename T>
struct LanesSSE2;

template <>
struct LanesSSE2<float>
{
    using V = __m128;
    static constexpr size_t kCount = 2;
    static V Load(const float* p) noexcept { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) noexcept { _mm_storeu_ps(p, v); }
    // The complex values at p and p - 1, in that order.
    static V LoadReversed(const float* p) noexcept
    {
        const V v = _mm_loadu_ps(p - 2);
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    static void StoreReversed(float* p, V v) noexcept { _mm_storeu_ps(p - 2, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2))); }
    static V Splat(float x) noexcept { return _mm_set1_ps(x); }
    static V Conjugate(V v) noexcept { return _mm_xor_ps(v, _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0))); }
    // (re, im) -> (-im, re): times i.
    static V TimesI(V v) noexcept
    {
        return _mm_xor_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)), _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, 0, INT32_MIN)));
    }
    static V Add(V a, V b) noexcept { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) noexcept { return _mm_mul_ps(a, b); }
    static V Twiddle(V t, V x, V y) noexcept { return _mm_add_ps(_mm_mul_ps(x, t), TimesI(_mm_mul_ps(y, t))); }
    // Complex products of the values in a and b.
    static V MulComplex(V a, V b) noexcept
    {
        const V real = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 0, 0));
        const V imaginary = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 1, 1));
        return _mm_add_ps(_mm_mul_ps(a, real), TimesI(_mm_mul_ps(a, imaginary)));
    }
};

template <>
struct LanesSSE2<double>
{
    using V = __m128d;
    static constexpr size_t kCount = 1;
    static V Load(const double* p) noexcept { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) noexcept { _mm_storeu_pd(p, v); }
    static V LoadReversed(const double* p) noexcept { return _mm_loadu_pd(p); }
    static void StoreReversed(double* p, V v) noexcept { _mm_storeu_pd(p, v); }
    static V Splat(double x) noexcept { return _mm_set1_pd(x); }
    static V Conjugate(V v) noexcept { return _mm_xor_pd(v, _mm_set_pd(-0.0, 0.0)); }
    static V TimesI(V v) noexcept { return _mm_xor_pd(_mm_shuffle_pd(v, v, 1), _mm_set_pd(0.0, -0.0)); }
    static V Add(V a, V b) noexcept { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) noexcept { return _mm_mul_pd(a, b); }
    static V Twiddle(V t, V x, V y) noexcept { return _mm_add_pd(_mm_mul_pd(x, t), TimesI(_mm_mul_pd(y, t))); }
    static V MulComplex(V a, V b) noexcept
    {
        const V real = _mm_unpacklo_pd(b, b);
        const V imaginary = _mm_unpackhi_pd(b, b);
        return _mm_add_pd(_mm_mul_pd(a, real), TimesI(_mm_mul_pd(a, imaginary)));
    }
};

// The pass bodies of the level the transform was created for.
template <typename T>
void RunTransformPairs(bool avx2, fftpass::PassMode mode, const T* in, T* out, const T* table, size_t stride,
                       size_t m, T s) noexcept
{
    if (avx2)
        fftpass::TransformPairsAVX2(mode, in, out, table, stride, m, s);
    else
        fftpass::TransformPairsOfMode<LanesSSE2<T>>(mode, in, out, table, stride, m, s);
}

template <typename T>
void RunConvolvePairs(bool avx2, T* z, const T* kernel, const T* table, size_t stride, size_t m) noexcept
{
    if (avx2)
        fftpass::ConvolvePairsAVX2(z, kernel, table, stride, m);
    else
        fftpass::ConvolvePairs<LanesSSE2<T>>(z, kernel, table, stride, m);
}

// The length of each run of the pass table for a size: two values for each of the bins 0 to
// size / 4, and room for the widest vector read from the last group.
size_t PassTableStride(int32_t size) noexcept
{
    return (static_cast<size_t>(size) / 2 + 2 + 7) / 8 * 8;
}

// The pass tables depend on the size alone and are only read once made, so every transform of a
// size and precision in the process shares one: per power of two the table and how many
// transforms hold it. Under the planner lock.
template <typename T>
struct SharedPassTable
{
    T* values = nullptr;
    int32_t users = 0;
};

template <typename T>
SharedPassTable<T>& PassTableOf(int32_t size) noexcept
{
    static SharedPassTable<T> tables[32];
    return tables[std::countr_zero(static_cast<uint32_t>(size))];
}

// The size's table (made on its first use), or null when it cannot be allocated. Under the planner
// lock.
template <typename T>
const T* AcquirePassTable(int32_t size) noexcept
{
    SharedPassTable<T>& table = PassTableOf<T>(size);
    if (table.values == nullptr)
    {
        // The pass's coefficients for k = 0 to n / 4, computed in double (see RealFftPasses.inl).
        const size_t n = static_cast<size_t>(size);
        const size_t stride = PassTableStride(size);
        T* values = static_cast<T*>(Fftw<T>::Allocate(4 * stride * sizeof(T)));
        if (values == nullptr)
            return nullptr;
        std::memset(values, 0, 4 * stride * sizeof(T));
        for (size_t k = 0; k <= n / 4; ++k)
        {
            const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(n);
            const T run[4] = {static_cast<T>(-0.5 * std::sin(angle)), static_cast<T>(-0.5 * std::cos(angle)),
                              static_cast<T>(-std::sin(angle)), static_cast<T>(std::cos(angle))};
            for (size_t r = 0; r < 4; ++r)
            {
                values[r * stride + 2 * k] = run[r];
                values[r * stride + 2 * k + 1] = run[r];
            }
        }
        table.values = values;
    }
    ++table.users;
    return table.values;
}

// Lets go of the size's table; the last transform to hold it frees it. Under the planner lock.
template <typename T>
void ReleasePassTable(int32_t size) noexcept
{
    SharedPassTable<T>& table = PassTableOf<T>(size);
    if (table.users > 0 && --table.users == 0)
    {
        Fftw<T>::Free(table.values);
        table.values = nullptr;
    }
}

// The plans depend on the size and the planning alone, and FFTW runs a plan on other arrays of
// the same alignment (every transform's own arrays come from FFTW's allocator) from any thread at
// once, so every transform of a size, planning and precision in the process shares one pair: per
// planning and power of two the pair and how many transforms hold it. Planning them again cost
// each of the hundreds of transforms an instance makes a search of the wisdom. Under the planner
// lock.
struct SharedPlans
{
    void* forward = nullptr;
    void* inverse = nullptr;
    int32_t users = 0;
};

template <typename T>
SharedPlans& PlansOf(RealFftPlanning planning, int32_t size) noexcept
{
    static SharedPlans plans[2][32];
    return plans[planning == RealFftPlanning::kMeasured ? 0 : 1][std::countr_zero(static_cast<uint32_t>(size))];
}

// Lets go of a transform's plans; the last transform to hold them destroys them. Under the
// planner lock.
template <typename T>
void ReleasePlans(int32_t size, void* forward, void* inverse) noexcept
{
    for (RealFftPlanning planning : {RealFftPlanning::kMeasured, RealFftPlanning::kEstimated})
    {
        SharedPlans& shared = PlansOf<T>(planning, size);
        if (shared.users > 0 && shared.forward == forward && shared.inverse == inverse)
        {
            if (--shared.users == 0)
            {
                Fftw<T>::Destroy(shared.forward);
                Fftw<T>::Destroy(shared.inverse);
                shared.forward = shared.inverse = nullptr;
            }
            return;
        }
    }
    if (forward != nullptr)
        Fftw<T>::Destroy(forward);
    if (inverse != nullptr)
        Fftw<T>::Destroy(inverse);
}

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
      samples(std::exchange(other.samples, nullptr)),
      twiddles(std::exchange(other.twiddles, nullptr)),
      avx2Passes(other.avx2Passes)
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
        twiddles = std::exchange(other.twiddles, nullptr);
        avx2Passes = other.avx2Passes;
    }
    return *this;
}

template <typename T>
bool RealFft<T>::Create(int32_t newSize, RealFftPlanning planning, bool avx2) noexcept
{
    using Kit = Fftw<T>;
    if (newSize < 1 || !std::has_single_bit(static_cast<uint32_t>(newSize)))
        return false;

    // One point needs nothing; two points are a sum and a difference, without a plan.
    void* newForward = nullptr;
    void* newInverse = nullptr;
    T* newSpectrum = nullptr;
    T* newSamples = nullptr;
    const T* newTwiddles = nullptr;
    if (newSize > 1)
    {
        const size_t n = static_cast<size_t>(newSize);
        newSpectrum = static_cast<T*>(Kit::Allocate((n + 2) * sizeof(T)));
        newSamples = static_cast<T*>(Kit::Allocate(n * sizeof(T)));
        bool planned = newSize == 2;
        std::unique_lock<std::mutex> guard(PlannerLock(), std::defer_lock);
        if (newSpectrum != nullptr && newSamples != nullptr)
        {
            guard.lock();
            newTwiddles = AcquirePassTable<T>(newSize);
        }
        SharedPlans* shared = newTwiddles != nullptr && !planned ? &PlansOf<T>(planning, newSize) : nullptr;
        if (shared != nullptr && shared->users > 0)
        {
            newForward = shared->forward;
            newInverse = shared->inverse;
            ++shared->users;
            planned = true;
        }
        if (newTwiddles != nullptr && !planned)
        {
            const uint64_t sizeBit = RealFftSizeBit(newSize);
            if (planning == RealFftPlanning::kMeasured &&
                (RealFftReachedSizes<T>().load(std::memory_order_relaxed) & sizeBit) == 0)
            {
                planned = PlanBoth(newSize, newSamples, newSpectrum, FFTW_MEASURE | FFTW_WISDOM_ONLY, newForward,
                                   newInverse);
                if (!planned)
                {
                    Kit::SetTimeLimit(realFftPlanningSeconds.load(std::memory_order_relaxed));
                    planned = PlanBoth(newSize, newSamples, newSpectrum, FFTW_MEASURE, newForward, newInverse);
                    if (planned)
                    {
                        measuredPlans.fetch_add(1, std::memory_order_relaxed);
                        // Complete trials leave wisdom the plans can be made from again; trials
                        // that ran out of time do not: the size is recorded as reached and gets
                        // the estimate, here as in every later plan of it.
                        void* checkForward = nullptr;
                        void* checkInverse = nullptr;
                        if (PlanBoth(newSize, newSamples, newSpectrum, FFTW_MEASURE | FFTW_WISDOM_ONLY, checkForward,
                                     checkInverse))
                        {
                            Kit::Destroy(checkForward);
                            Kit::Destroy(checkInverse);
                        }
                        else
                        {
                            RealFftReachedSizes<T>().fetch_or(sizeBit, std::memory_order_relaxed);
                            Kit::Destroy(newForward);
                            Kit::Destroy(newInverse);
                            newForward = newInverse = nullptr;
                            planned = false;
                        }
                    }
                }
            }
            if (!planned)
                planned = PlanBoth(newSize, newSamples, newSpectrum, FFTW_ESTIMATE, newForward, newInverse);
            if (planned)
            {
                shared->forward = newForward;
                shared->inverse = newInverse;
                shared->users = 1;
            }
        }
        if (!planned || newSpectrum == nullptr || newSamples == nullptr || newTwiddles == nullptr)
        {
            if (newTwiddles != nullptr)
                ReleasePassTable<T>(newSize);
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
    twiddles = newTwiddles;
    avx2Passes = avx2;
    return true;
}

template <typename T>
void RealFft<T>::Destroy() noexcept
{
    using Kit = Fftw<T>;
    if (forwardPlan != nullptr || inversePlan != nullptr || twiddles != nullptr)
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        if (forwardPlan != nullptr || inversePlan != nullptr)
            ReleasePlans<T>(size, forwardPlan, inversePlan);
        if (twiddles != nullptr)
            ReleasePassTable<T>(size);
    }
    Kit::Free(spectrum);
    Kit::Free(samples);
    forwardPlan = inversePlan = nullptr;
    spectrum = samples = nullptr;
    twiddles = nullptr;
    size = 0;
}

template <typename T>
void RealFft<T>::ForwardToScratch(const T* src, int32_t count) noexcept
{
    using Kit = Fftw<T>;
    const size_t n = static_cast<size_t>(size);
    const size_t used = static_cast<size_t>(count < 0 ? 0 : (count > size ? size : count));
    // A whole input of the planning arrays' alignment is transformed where it is (the plan
    // preserves its input); a plan runs on other arrays only when their alignment matches.
    const T* in = src;
    if (used != n || Kit::AlignmentOf(src) != Kit::AlignmentOf(samples))
    {
        std::memmove(samples, src, used * sizeof(T));
        std::memset(samples + used, 0, (n - used) * sizeof(T));
        in = samples;
    }
    if (size == 2)
    {
        spectrum[0] = in[0];
        spectrum[1] = in[1];
        return;
    }
    Kit::Execute(forwardPlan, const_cast<T*>(in), spectrum);
}

template <typename T>
void RealFft<T>::Forward(const T* src, T* dst) noexcept
{
    if (size <= 1)
    {
        if (size == 1)
            dst[0] = src[0];
        return;
    }
    ForwardToScratch(src, size);
    // Bins 1 to n/2 - 1 stand where the packed layout wants them; the real Nyquist value takes
    // the place of DC's zero imaginary.
    const T re = spectrum[0], im = spectrum[1];
    dst[0] = re + im;
    dst[1] = re - im;
    RunTransformPairs(avx2Passes, fftpass::PassMode::kForward, spectrum, dst, twiddles, PassTableStride(size),
                      static_cast<size_t>(size / 2), T(1));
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
    // The 1/n scaling (a power of two, hence exact) rides along with the pass into the scratch.
    const T scale = divideBySize ? T(1) / static_cast<T>(size) : T(1);
    const T dc = src[0], nyquist = src[1];
    spectrum[0] = scale * (dc + nyquist);
    spectrum[1] = scale * (dc - nyquist);
    RunTransformPairs(avx2Passes, divideBySize ? fftpass::PassMode::kInverseScaled : fftpass::PassMode::kInverse, src,
                      spectrum, twiddles, PassTableStride(size), static_cast<size_t>(size / 2), scale);
    InverseFromScratch(dst);
}

template <typename T>
void RealFft<T>::ForwardUnpacked(const T* src, int32_t count, T* dst) noexcept
{
    if (size <= 1)
        return;
    const size_t n = static_cast<size_t>(size);
    ForwardToScratch(src, count);
    const T re = spectrum[0], im = spectrum[1];
    dst[0] = re + im;
    dst[1] = T(0);
    dst[n] = re - im;
    dst[n + 1] = T(0);
    RunTransformPairs(avx2Passes, fftpass::PassMode::kForward, spectrum, dst, twiddles, PassTableStride(size), n / 2,
                      T(1));
}

template <typename T>
void RealFft<T>::InverseUnpacked(T* src, T* dst) noexcept
{
    if (size <= 1)
        return;
    const size_t n = static_cast<size_t>(size);
    const T dc = src[0], nyquist = src[n];
    spectrum[0] = dc + nyquist;
    spectrum[1] = dc - nyquist;
    RunTransformPairs(avx2Passes, fftpass::PassMode::kInverse, src, spectrum, twiddles, PassTableStride(size), n / 2,
                      T(1));
    InverseFromScratch(dst);
}

template <typename T>
void RealFft<T>::ConvolveBlock(const T* input, int32_t count, const T* kernelSpectrum, T* output) noexcept
{
    if (size <= 1)
        return;
    const size_t n = static_cast<size_t>(size);
    ForwardToScratch(input, count);
    // DC and Nyquist are real: their products take the kernel's real parts.
    const T dc = (spectrum[0] + spectrum[1]) * kernelSpectrum[0];
    const T nyquist = (spectrum[0] - spectrum[1]) * kernelSpectrum[n];
    spectrum[0] = dc + nyquist;
    spectrum[1] = dc - nyquist;
    RunConvolvePairs(avx2Passes, spectrum, kernelSpectrum, twiddles, PassTableStride(size), n / 2);
    InverseFromScratch(output);
}

template <typename T>
void RealFft<T>::ForwardHalfComplex(const T* src, T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
        return;
    if (size == 2 || Kit::AlignmentOf(dst) != Kit::AlignmentOf(spectrum))
    {
        ForwardToScratch(src, size);
        std::memcpy(dst, spectrum, static_cast<size_t>(size) * sizeof(T));
        return;
    }
    const T* in = src;
    if (Kit::AlignmentOf(src) != Kit::AlignmentOf(samples))
    {
        std::memcpy(samples, src, static_cast<size_t>(size) * sizeof(T));
        in = samples;
    }
    Kit::Execute(forwardPlan, const_cast<T*>(in), dst);
}

template <typename T>
void RealFft<T>::InverseHalfComplex(T* src, T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size <= 1)
        return;
    if (size > 2 && Kit::AlignmentOf(src) == Kit::AlignmentOf(spectrum) &&
        Kit::AlignmentOf(dst) == Kit::AlignmentOf(samples))
    {
        Kit::Execute(inversePlan, src, dst);
        return;
    }
    std::memcpy(spectrum, src, static_cast<size_t>(size) * sizeof(T));
    InverseFromScratch(dst);
}

template <typename T>
void RealFft<T>::InverseFromScratch(T* dst) noexcept
{
    using Kit = Fftw<T>;
    if (size == 2)
    {
        dst[0] = spectrum[0];
        dst[1] = spectrum[1];
        return;
    }
    // A plan runs on other arrays only when their alignment matches the planning arrays'.
    if (Kit::AlignmentOf(dst) == Kit::AlignmentOf(samples))
    {
        Kit::Execute(inversePlan, spectrum, dst);
    }
    else
    {
        Kit::Execute(inversePlan, spectrum, samples);
        std::memcpy(dst, samples, static_cast<size_t>(size) * sizeof(T));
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

bool ImportRealFftWisdom(const std::string& floatWisdom, const std::string& doubleWisdom)
{
    std::lock_guard<std::mutex> guard(PlannerLock());
    char* oldFloat = fftwf_export_wisdom_to_string();
    char* oldDouble = fftw_export_wisdom_to_string();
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
    std::lock_guard<std::mutex> guard(PlannerLock());
    char* floatText = fftwf_export_wisdom_to_string();
    char* doubleText = fftw_export_wisdom_to_string();
    floatWisdom = floatText != nullptr ? floatText : "";
    doubleWisdom = doubleText != nullptr ? doubleText : "";
    FreeWisdomText(floatText);
    FreeWisdomText(doubleText);
}

uint64_t GetMeasuredRealFftPlanCount() noexcept
{
    return measuredPlans.load(std::memory_order_relaxed);
}

std::string ExportReachedRealFftSizes()
{
    std::string text;
    for (const bool doublePrecision : {false, true})
    {
        const std::atomic<uint64_t>& record = doublePrecision ? realFftReachedDoubleSizes : realFftReachedFloatSizes;
        const uint64_t sizes = record.load(std::memory_order_relaxed);
        for (int32_t k = 0; k < 32; ++k)
        {
            if ((sizes >> k) & 1)
                text += std::string(doublePrecision ? "double " : "float ") + std::to_string(uint64_t(1) << k) + "\n";
        }
    }
    return text;
}

bool ImportReachedRealFftSizes(const std::string& text)
{
    uint64_t floatSizes = 0;
    uint64_t doubleSizes = 0;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t end = text.find('\n', position);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(position, end - position);
        position = end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            return false;
        const std::string kind = line.substr(0, blank);
        const std::string digits = line.substr(blank + 1);
        if ((kind != "float" && kind != "double") || digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const uint64_t size = std::stoull(digits);
        if (size < 1 || size > (uint64_t(1) << 31) || !std::has_single_bit(size))
            return false;
        (kind == "float" ? floatSizes : doubleSizes) |= size;
    }
    realFftReachedFloatSizes.fetch_or(floatSizes, std::memory_order_relaxed);
    realFftReachedDoubleSizes.fetch_or(doubleSizes, std::memory_order_relaxed);
    return true;
}

bool IsRealFftSizeReached(int32_t size, bool doublePrecision) noexcept
{
    if (size < 1 || !std::has_single_bit(static_cast<uint32_t>(size)))
        return false;
    return ((doublePrecision ? realFftReachedDoubleSizes : realFftReachedFloatSizes).load(std::memory_order_relaxed) &
            RealFftSizeBit(size)) != 0;
}

void SetRealFftPlanningSecondsForTesting(double seconds) noexcept
{
    realFftPlanningSeconds.store(seconds > 0.0 ? seconds : kRealFftPlanningSeconds, std::memory_order_relaxed);
}

void ForgetReachedRealFftSizesForTesting() noexcept
{
    realFftReachedFloatSizes.store(0, std::memory_order_relaxed);
    realFftReachedDoubleSizes.store(0, std::memory_order_relaxed);
}

const char* GetRealFftVersion() noexcept
{
    return fftwf_version;
}

template class RealFft<float>;
template class RealFft<double>;
template void MultiplyPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyPacked<double>(const double*, const double*, double*, int32_t) noexcept;
template void MultiplyAddPacked<float>(const float*, const float*, float*, int32_t) noexcept;
template void MultiplyAddPacked<double>(const double*, const double*, double*, int32_t) noexcept;

} // namespace corvale::platform
