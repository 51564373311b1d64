#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YRealFFT.h"
#include "dsp/spectral/YSignalWindow.h"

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
class YFFT : public YRealFFT<float>
{
public:
    explicit YFFT(bool scaledInverse = true, float scale = 1.0f) noexcept
        : YRealFFT<float>(scaledInverse), scale(scale)
    {
    }

    float GetScale() const noexcept { return scale; }
    void SetScale(float gain) noexcept { scale = gain; }

private:
    float scale = 1.0f;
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

// The part the overlap-add framers share, YSpectralProcessor and its multi-stream form
// YSpectralSplitter: the unscaled transform, the complementary Hann window, the synthesis-window
// flag, the fill and output positions, and the steps that resynthesise frames into output rings
// of 2N values. Set-up and processing run under the owner's serialisation.
class YOverlapAddFramer : public YFFTFrameGeometry
{
public:
    // With the synthesis window each inverse frame is multiplied by the window again before the
    // overlap-add (normalised by the window's sum of squares instead of its sum).
    void SetSynthesisWindow(bool enabled) noexcept { synthesisWindow = enabled; }
    bool HasSynthesisWindow() const noexcept { return synthesisWindow; }

    const YSignalWindow& GetWindow() const noexcept { return window; }
    YFFT& GetFFT() noexcept { return fft; }

protected:
    explicit YOverlapAddFramer(bool scaledInverse) noexcept : fft(scaledInverse) {}

    // The set-up steps for a size above 0: checks the size, updates the geometry and prepares the
    // unscaled transform and the window. True when the history must be reset: the window was
    // rebuilt for a new size, the overlap count changed or the last reset found the size
    // unprepared. Allocates.
    bool PrepareFrames();
    // Restarts the history's positions: the first frame begins with overlap-count zeros.
    void RestartFrames() noexcept;
    // The gain after the unscaled inverse: the overlap-add of windows at the actual hop sums to
    // (window sum / hop), and the inverse multiplies by N; the scale undoes both.
    double GetOverlapAddScale() const noexcept;
    // Transforms a packed spectrum back in place, applies the scale (unless it is 1) and the
    // synthesis window, and adds the frame into the output ring at N - overlap count. Audio thread.
    void OverlapAdd(float* data, float* ring, float scale) noexcept;
    // Shifts an output ring left by one hop and zeroes the hop values after what it keeps.
    // Audio thread.
    void AdvanceRing(float* ring) const noexcept;

    int32_t outputPosition = 0;
    int32_t fillPosition = 0;
    YFFT fft;
    YSignalWindow window;
    bool synthesisWindow = false;
    // The size the last reset found transform, window and arrays prepared for; 0 for none.
    int32_t preparedSize = 0;
};

// An analysis-and-resynthesis framer: frames and windows like YFFTFrameBuffer, hands the spectrum
// to the subclass for editing, transforms back and overlap-adds into an output ring. The output
// lags the input by exactly N samples. Setup allocates; Process runs on the audio thread and
// allocates nothing.
class YSpectralProcessor : public YOverlapAddFramer
{
public:
    YSpectralProcessor() noexcept : YOverlapAddFramer(false) {}

    void Setup() override;
    void Reset() override;

    // Processes count samples from input into output (which may be the same buffer). Writes
    // silence until Setup has prepared the current size.
    void Process(const float* input, float* output, int32_t count);

protected:
    // The full input frame before windowing.
    virtual void ProcessFrame(int32_t count, const float* frame);
    // The windowed frame, just before the forward transform.
    virtual void ProcessWindowedFrame(int32_t count, float* work);
    // The spectrum in the packed layout; a subclass edits it in place.
    virtual void ProcessSpectrum(int32_t count, float* spectrum);

    YArray<float, 0, YHeapKind::Aligned32> inputFrame;
    YArray<float, 0, YHeapKind::Aligned32> outputRing;
    YArray<float, 0, YHeapKind::Aligned32> work;

private:
    void RunFrame();
};

} // namespace corvale
