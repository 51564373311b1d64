#pragma once

#include <cstdint>
#include <string>

namespace corvale::platform
{

// How RealFft::Create chooses its plans.
enum class RealFftPlanning
{
    // The fastest of FFTW's algorithms by timed trial runs (FFTW_MEASURE), each plan's trials
    // bounded by kRealFftPlanningSeconds; a size the process's wisdom already holds a measured
    // plan for is planned at once from it.
    kMeasured,
    // FFTW's estimate, at once and without trial runs: for a plan that is needed immediately.
    kEstimated,
};

// The longest FFTW may spend on the trial runs of one plan (forward or inverse). FFTW keeps no
// usable wisdom of trials that ran out of time, so such a size is recorded as reached: it is
// planned by FFTW's estimate from then on (the measured plan too is replaced by it), in this
// process and, through the wisdom file, in later ones, so that it is never measured again and
// every process runs the same algorithm for it.
inline constexpr double kRealFftPlanningSeconds = 0.5;

// A real FFT of one power-of-two size over FFTW, in the packed layout the signal blocks use:
// element 0 the DC value, element 1 the Nyquist value (both real), then the real and imaginary
// parts of bins 1 to size/2 - 1. It runs as FFTW's complex transform of size/2 points over the
// samples taken in pairs, with one pass of its own over the bins. Create and Destroy plan with the
// module's own FFTW (linked in, never the host's), whose planner is not thread-safe: they
// serialise on one lock of the module and belong on a set-up path, never on the audio thread. Forward and Inverse allocate nothing, take no lock and may run on any thread; one
// object must not run two transforms at once (its scratch buffers are shared).
template <typename T>
class RealFft
{
public:
    RealFft() noexcept = default;
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    RealFft(RealFft&& other) noexcept;
    RealFft& operator=(RealFft&& other) noexcept;

    // Builds the plans and scratch buffers for size points (a power of two, 1 or more) and
    // replaces what the object held only on success. A measured plan FFTW cannot make falls back
    // to the estimate. Returns false, keeping the previous set-up, when the size is not a power of
    // two or FFTW or the memory fail. With avx2 the transform's own pass runs its AVX2 and FMA
    // body, which the caller passes only where the processor has both.
    bool Create(int32_t size, RealFftPlanning planning = RealFftPlanning::kMeasured, bool avx2 = false) noexcept;
    // Frees plans and buffers; the size becomes 0.
    void Destroy() noexcept;

    int32_t GetSize() const noexcept { return size; }

    // Forward transform of size real values into the packed spectrum, not scaled. src and dst may
    // be the same buffer, otherwise they must not overlap. Does nothing while the size is 0.
    void Forward(const T* src, T* dst) noexcept;
    // Inverse transform of a packed spectrum into size real values, divided by the size when asked
    // (otherwise the result is size times the original signal). src and dst may be the same
    // buffer. src is left unchanged. Does nothing while the size is 0.
    void Inverse(const T* src, T* dst, bool divideBySize) noexcept;

    // Forward transform of count real values, zero-padded to the size, into FFTW's own layout:
    // size/2 + 1 complex values (size + 2 values, real and imaginary interleaved, bin 0 first).
    // src and dst must not overlap. Does nothing while the size is below 2. A caller that keeps
    // the padding in its own buffer and passes count = size saves the copy (when the buffer is
    // aligned like FFTW's allocations).
    void ForwardUnpacked(const T* src, int32_t count, T* dst) noexcept;
    // Inverse transform, not scaled, of a spectrum in FFTW's layout (size + 2 values) into size
    // real values; the spectrum is used up. src and dst must not overlap. Does nothing while the
    // size is below 2.
    void InverseUnpacked(T* src, T* dst) noexcept;
    // One block of fast convolution without the packed layout's copies: the count inputs,
    // zero-padded to the size, transformed forward, multiplied by kernelSpectrum (in the layout
    // of ForwardUnpacked, any scaling already applied) and transformed back (not scaled) into the
    // size values of output. input and output may be the same buffer. Does nothing while the
    // size is below 2. As with ForwardUnpacked, count = size (the padding in the caller's
    // buffer) saves the copy.
    void ConvolveBlock(const T* input, int32_t count, const T* kernelSpectrum, T* output) noexcept;
    // The complex transform underneath, of size/2 points over the size values taken in pairs
    // (real, imaginary), forward or backward and not scaled, from src to dst (which must not
    // overlap): for callers whose signal is two interleaved real ones. InverseHalfComplex uses
    // src up. Do nothing while the size is below 2.
    void ForwardHalfComplex(const T* src, T* dst) noexcept;
    void InverseHalfComplex(T* src, T* dst) noexcept;

private:
    // Runs the forward plan over count values of src, zero-padded to the size, into the scratch
    // spectrum (the complex half-size spectrum, before the pass that makes it the real one).
    void ForwardToScratch(const T* src, int32_t count) noexcept;
    // Runs the inverse plan from the scratch spectrum into dst (through the scratch samples when
    // dst's alignment differs from theirs).
    void InverseFromScratch(T* dst) noexcept;

    int32_t size = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
    T* spectrum = nullptr; // size/2 + 1 complex values
    T* samples = nullptr;  // size real values, for callers' buffers of another alignment
    const T* twiddles = nullptr; // the coefficients of the transform's own pass, shared by its size
    bool avx2Passes = false;
};

// The wisdom of the module's FFTW (the measured plans of both precisions) in its text form, so that
// a later process can plan at once what this one measured. Serialised with the planners; set-up path.
// Import returns false and keeps the wisdom as it was when either text is not wisdom this FFTW
// build reads.
bool ImportRealFftWisdom(const std::string& floatWisdom, const std::string& doubleWisdom);
void ExportRealFftWisdom(std::string& floatWisdom, std::string& doubleWisdom);
// The plans measured by trial runs in this process so far; plans taken from wisdom do not count.
uint64_t GetMeasuredRealFftPlanCount() noexcept;
// The sizes whose trials reached the time limit, one line each ("float 65536"), and reading such
// a text back into the process's record (added to it). Import returns false and records nothing
// for a text of any other form.
std::string ExportReachedRealFftSizes();
bool ImportReachedRealFftSizes(const std::string& text);
// Whether a size's trials reached the time limit in this process or a recorded one.
bool IsRealFftSizeReached(int32_t size, bool doublePrecision) noexcept;
// Replaces kRealFftPlanningSeconds for the plans measured from now on (0 or less restores it); for
// tests that need a measurement to run out of time.
void SetRealFftPlanningSecondsForTesting(double seconds) noexcept;
// Empties the record of reached sizes, for tests that measure a size again.
void ForgetReachedRealFftSizesForTesting() noexcept;
// FFTW's version text, which wisdom files record.
const char* GetRealFftVersion() noexcept;

using RealFftFloat = RealFft<float>;
using RealFftDouble = RealFft<double>;

// Products of two packed spectra of size values (size a power of two, 2 or more): the DC and
// Nyquist values multiply as reals, the other bins as complex numbers. Any buffers may be the
// same. MultiplyAddPacked adds the product into srcDst. Audio-thread safe.
template <typename T>
void MultiplyPacked(const T* a, const T* b, T* dst, int32_t size) noexcept;
template <typename T>
void MultiplyAddPacked(const T* a, const T* b, T* srcDst, int32_t size) noexcept;

extern template class RealFft<float>;
extern template class RealFft<double>;
extern template void MultiplyPacked<float>(const float*, const float*, float*, int32_t) noexcept;
extern template void MultiplyPacked<double>(const double*, const double*, double*, int32_t) noexcept;
extern template void MultiplyAddPacked<float>(const float*, const float*, float*, int32_t) noexcept;
extern template void MultiplyAddPacked<double>(const double*, const double*, double*, int32_t) noexcept;

} // namespace corvale::platform
