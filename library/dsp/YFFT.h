#pragma once

#include "core/YArray.h"
#include "dsp/YSignalWindow.h"
#include "platform/RealFft.h"

#include <cstdint>

namespace corvale
{

// A real single-precision FFT of a power-of-two size, transforming in place in the packed layout
// (element 0 the DC value, element 1 the Nyquist value, then real and imaginary parts of bins 1 to
// N/2 - 1). The inverse divides by N when the scaled-inverse flag is set; the scale is a gain that
// spectral processors apply after the inverse. Owned by the framers, spectra, splitters and FIR
// filters. SetSize plans and allocates: call it from the set-up path (on the audio thread it is
// free only while size and flag are unchanged). The transforms allocate nothing; one object runs
// one transform at a time.
class YFFT
{
public:
    explicit YFFT(bool scaledInverse = true, float scale = 1.0f) noexcept
        : scaledInverse(scaledInverse), scale(scale)
    {
    }
    // A copy has the same size, flag and scale and its own plan.
    YFFT(const YFFT& other);
    YFFT& operator=(const YFFT& other);
    // A moved-from transform is left without a size.
    YFFT(YFFT&& other) noexcept;
    YFFT& operator=(YFFT&& other) noexcept;

    // Sets the transform up for n points. Does nothing when n and the scaled-inverse flag match the
    // current set-up; 0 releases it. Throws YException (code 2) for a negative n or one that is not
    // a power of two, and YException (code 257) when the transform cannot be created; the
    // previous set-up stays in place in both cases.
    void SetSize(int32_t n);

    int32_t GetSize() const noexcept { return size; }
    int32_t GetOrder() const noexcept { return order; }

    // The flag takes effect at the next SetSize.
    bool IsScaledInverse() const noexcept { return scaledInverse; }
    void SetScaledInverse(bool divideBySize) noexcept { scaledInverse = divideBySize; }
    float GetScale() const noexcept { return scale; }
    void SetScale(float gain) noexcept { scale = gain; }

    // Forward transform of N samples into the packed spectrum, in place or from src to dst (which
    // may be the same). Nothing happens while no size is set. Audio-thread safe.
    void Forward(float* data) noexcept { transform.Forward(data, data); }
    void Forward(const float* src, float* dst) noexcept { transform.Forward(src, dst); }
    // Inverse transform of a packed spectrum into N samples, divided by N when the set-up had the
    // scaled-inverse flag. Audio-thread safe.
    void Inverse(float* data) noexcept { transform.Inverse(data, data, builtScaledInverse); }
    void Inverse(const float* src, float* dst) noexcept { transform.Inverse(src, dst, builtScaledInverse); }

    // dst = a x b and srcDst += a x b for packed spectra of n values (DC and Nyquist as reals,
    // the other bins complex). Audio-thread safe.
    static void MultiplyPacked(const float* a, const float* b, float* dst, int32_t n) noexcept
    {
        platform::MultiplyPacked(a, b, dst, n);
    }
    static void MultiplyAddPacked(const float* a, const float* b, float* srcDst, int32_t n) noexcept
    {
        platform::MultiplyAddPacked(a, b, srcDst, n);
    }

private:
    int32_t size = 0;
    int32_t order = 0;
    bool scaledInverse = true;
    bool builtScaledInverse = true;
    float scale = 1.0f;
    platform::RealFftFloat transform;
};

// The frame geometry shared by the overlapped FFT framers: frame length N and the overlap between
// consecutive frames. Owners set size and overlap, then call Setup; Reset clears the history.
// Set-up and processing run under the owner's serialisation (in the plug-in, its processing lock).
class YFFTFrameGeometry
{
public:
    virtual ~YFFTFrameGeometry() = default;

    // (Re)configures for the current size and overlap. Throws YException (code 2) when the size is
    // not a power of two.
    virtual void Setup();
    // Clears the history.
    virtual void Reset();

    // Stores the frame length; takes effect at the next Setup.
    void SetSize(int32_t n) noexcept { size = n; }
    // Stores the requested overlap as a fraction of N; takes effect at the next Setup.
    void SetOverlap(double fraction) noexcept { overlap = fraction; }

    int32_t GetSize() const noexcept { return size; }
    double GetOverlap() const noexcept { return overlap; }
    double GetActualOverlap() const noexcept { return actualOverlap; }
    double GetStepFraction() const noexcept { return stepFraction; }
    // Samples kept from one frame to the next; the hop is N minus this.
    int32_t GetOverlapCount() const noexcept { return overlapCount; }
    int32_t GetHop() const noexcept { return size - overlapCount; }

protected:
    // Computes the overlap count, actual overlap and step fraction from size and overlap.
    void UpdateOverlap() noexcept;
    // Throws unless the size is 0 or a power of two.
    void CheckSize() const;

    int32_t size = 0;
    double overlap = 0.0;
    double actualOverlap = 0.0;
    double stepFraction = 1.0;
    int32_t overlapCount = 0;
};

// An analysis framer: collects samples into overlapping frames of N, windows each full frame with
// a Hann window, transforms it forward and hands frame, windowed frame and spectrum to the
// subclass. Setup allocates; Push runs on the audio or analysis thread and allocates nothing.
class YFFTFrameBuffer : public YFFTFrameGeometry
{
public:
    YFFTFrameBuffer() noexcept : fft(false) {}

    void Setup() override;
    void Reset() override;

    // Feeds count samples; every completed frame runs the three steps. Does nothing until Setup
    // has prepared the current size.
    void Push(const float* input, int32_t count);

    const YSignalWindow& GetWindow() const noexcept { return window; }
    YFFT& GetFFT() noexcept { return fft; }
    int32_t GetFillPosition() const noexcept { return fillPosition; }

protected:
    // The full frame before windowing.
    virtual void ProcessFrame(int32_t count, const float* frame);
    // The windowed frame, just before the forward transform.
    virtual void ProcessWindowedFrame(int32_t count, float* work);
    // The spectrum in the packed layout.
    virtual void ProcessSpectrum(int32_t count, const float* spectrum);

    YArray<float, 0, YHeapKind::Aligned32> frame;
    YArray<float, 0, YHeapKind::Aligned32> work;
    int32_t fillPosition = 0;
    YSignalWindow window;
    YFFT fft;

private:
    int32_t preparedSize = 0;
};

// An analysis-and-resynthesis framer: frames and windows like YFFTFrameBuffer, hands the spectrum
// to the subclass for editing, transforms back and overlap-adds into an output ring. The output
// lags the input by exactly N samples. Setup allocates; Process runs on the audio thread and
// allocates nothing.
class YSpectralProcessor : public YFFTFrameGeometry
{
public:
    YSpectralProcessor() noexcept : fft(false) {}

    void Setup() override;
    void Reset() override;

    // Processes count samples from input into output (which may be the same buffer). Writes
    // silence until Setup has prepared the current size.
    void Process(const float* input, float* output, int32_t count);

    // With the synthesis window each inverse frame is multiplied by the window again before the
    // overlap-add (normalised by the window's sum of squares instead of its sum).
    void SetSynthesisWindow(bool enabled) noexcept { synthesisWindow = enabled; }
    bool HasSynthesisWindow() const noexcept { return synthesisWindow; }

    const YSignalWindow& GetWindow() const noexcept { return window; }
    YFFT& GetFFT() noexcept { return fft; }

protected:
    // The full input frame before windowing.
    virtual void ProcessFrame(int32_t count, const float* frame);
    // The windowed frame, just before the forward transform.
    virtual void ProcessWindowedFrame(int32_t count, float* work);
    // The spectrum in the packed layout; a subclass edits it in place.
    virtual void ProcessSpectrum(int32_t count, float* spectrum);

    int32_t outputPosition = 0;
    int32_t fillPosition = 0;
    YFFT fft;
    YSignalWindow window;
    bool synthesisWindow = false;
    YArray<float, 0, YHeapKind::Aligned32> inputFrame;
    YArray<float, 0, YHeapKind::Aligned32> outputRing;
    YArray<float, 0, YHeapKind::Aligned32> work;

private:
    void RunFrame();

    int32_t preparedSize = 0;
};

} // namespace corvale
