/*
 * Cuts a sample stream into overlapping frames of a power-of-two size and takes each through a
 * Hann window, a forward FFT and virtual hooks. One framer stops at the spectrum; the other
 * transforms it back and overlap-adds the result into an output ring. Setup derives overlap count,
 * window and transform from the stored size and overlap, and the processing calls run no frame
 * while the size differs from the prepared one. After each frame its last overlap-count samples
 * move to the front to open the next.
 */
#include "dsp/spectral/YFFT.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Grows an aligned array to at least n values, keeping what it holds.
void GrowTo(YArray<float, 0, YHeapKind::Aligned32>& values, int32_t n)
{
    // Arrays never shrink, so they may be longer than the frame; the processing code passes the
    // frame size instead of the array's count.
    if (values.Count() < n)
        values.SetCount(n);
}

} // namespace

// YFFTFrameGeometry ---------------------------------------------------------------------------

void YFFTFrameGeometry::UpdateOverlap() noexcept
{
    // Truncated toward zero in double first, so that absurd fractions cannot overflow the count.
    const double wanted = std::trunc(overlap * static_cast<double>(size));
    // The cap at size - 1 keeps the hop at 1 or more, so the framing loops advance with each
    // frame. Size 1024 with overlap 0.3 gives 307.2, cut to 307, and a hop of 717; overlap 1.0
    // gives 1023 and a hop of 1.
    const double limited = std::min(static_cast<double>(size - 1), wanted);
    overlapCount = limited > 0.0 ? static_cast<int32_t>(limited) : 0;
    actualOverlap = size > 0 ? static_cast<double>(overlapCount) / static_cast<double>(size) : 0.0;
    // Follows the requested fraction, not the whole-sample count: 0.3 of 1024 gives 0.7 here,
    // while the hop is 717 / 1024, about 0.7002.
    stepFraction = 1.0 - overlap;
}

void YFFTFrameGeometry::CheckSize() const
{
    CheckFFTSize(size);
}

void YFFTFrameGeometry::Setup()
{
    if (size == 0)
        return;
    CheckSize();
    UpdateOverlap();
}

void YFFTFrameGeometry::Reset()
{
    if (size == 0)
        return;
    UpdateOverlap();
}

// YFFTFrameBuffer -----------------------------------------------------------------------------

void YFFTFrameBuffer::Setup()
{
    CheckSize();
    // After a change to a smaller size the position may lie past the new end. Clamped to the size,
    // it makes the next Push take 0 samples first and complete a frame from those held.
    fillPosition = std::min(fillPosition, size);
    window.Update(size, YSignalWindow::kHann, false);
    UpdateOverlap();
    GrowTo(frame, size);
    GrowTo(work, size);
    // The transform is prepared here so that the first Push allocates nothing.
    fft.SetSize(size);
    // Set last, so a throw further up leaves Push idle for a size not yet prepared.
    preparedSize = size;
}

void YFFTFrameBuffer::Reset()
{
    if (size == 0)
        return;
    fillPosition = 0;
    platform::ZeroFloats(frame.Data(), frame.Count());
    platform::ZeroFloats(work.Data(), work.Count());
}

void YFFTFrameBuffer::Push(const float* input, int32_t count)
{
    // Without a set-up for the current size the arrays, window or transform may be too short.
    if (size < 1 || size != preparedSize || fft.GetSize() != size || window.Count() != size)
        return;
    const int32_t keep = overlapCount;
    while (count > 0)
    {
        const int32_t take = std::min(count, size - fillPosition);
        platform::CopyFloats(input, frame.Data() + fillPosition, take);
        input += take;
        count -= take;
        fillPosition += take;
        if (fillPosition < size)
            break;

        // The frame array itself stays unwindowed because its tail opens the next frame; window
        // and transform work on a copy.
        ProcessFrame(size, frame.Data());
        platform::Multiply(frame.Data(), window.Data(), work.Data(), size);
        ProcessWindowedFrame(size, work.Data());
        fft.Forward(work.Data());
        ProcessSpectrum(size, work.Data());
        // Source and destination overlap when keep exceeds half the size: with size 8 and keep 6,
        // values 2 to 7 move to 0 to 5.
        platform::MoveFloats(frame.Data() + size - keep, frame.Data(), keep);
        fillPosition = keep;
    }
}

void YFFTFrameBuffer::ProcessFrame(int32_t, const float*)
{
}

void YFFTFrameBuffer::ProcessWindowedFrame(int32_t, float*)
{
}

void YFFTFrameBuffer::ProcessSpectrum(int32_t, const float*)
{
}

// YOverlapAddFramer ---------------------------------------------------------------------------

bool YOverlapAddFramer::PrepareFrames()
{
    CheckSize();
    const int32_t previousOverlapCount = overlapCount;
    UpdateOverlap();
    // The overlap-add normalisation is applied as the scale, so the inverse itself is unscaled.
    fft.SetScaledInverse(false);
    fft.SetSize(size);
    if (size != window.GetLength())
    {
        window.Update(size, YSignalWindow::kHann, true);
        return true;
    }
    return overlapCount != previousOverlapCount || preparedSize != size;
}

void YOverlapAddFramer::RestartFrames() noexcept
{
    UpdateOverlap();
    // With the leading zeros counted as filled, the first frame completes after one hop of input.
    fillPosition = overlapCount;
    outputPosition = 0;
}

double YOverlapAddFramer::GetOverlapAddScale() const noexcept
{
    // Size 1024, overlap 0.75 and a window sum of 512 give 0.25 / 512 = 1 / 2048. A zero sum
    // yields 1 instead of a division by zero.
    const double windowTotal = synthesisWindow ? window.GetSumOfSquares() : window.GetSum();
    return windowTotal != 0.0 ? (1.0 - actualOverlap) / windowTotal : 1.0;
}

void YOverlapAddFramer::OverlapAdd(float* data, float* ring, float scale) noexcept
{
    fft.Inverse(data);
    if (std::abs(scale - 1.0) >= 1e-10)
        platform::MultiplyByConstantInPlace(scale, data, size);
    if (synthesisWindow)
        platform::MultiplyInPlace(window.Data(), data, size);
    // The frame covers ring values hop to hop + size - 1, which fits in 2 x size because the hop
    // is at most the size.
    platform::AddInPlace(data, ring + size - overlapCount, size);
}

void YOverlapAddFramer::AdvanceRing(float* ring) const noexcept
{
    const int32_t hop = size - overlapCount;
    platform::MoveFloats(ring + hop, ring, size + overlapCount);
    // Without the zeros, later frames would be added onto stale values.
    platform::ZeroFloats(ring + size + overlapCount, hop);
}

// YSpectralProcessor --------------------------------------------------------------------------

void YSpectralProcessor::Setup()
{
    if (size == 0)
        return;
    if (PrepareFrames())
        Reset();
}

void YSpectralProcessor::Reset()
{
    if (size == 0)
        return;
    RestartFrames();
    GrowTo(inputFrame, size);
    GrowTo(outputRing, 2 * size);
    GrowTo(work, size);
    platform::ZeroFloats(inputFrame.Data(), inputFrame.Count());
    platform::ZeroFloats(outputRing.Data(), outputRing.Count());
    platform::ZeroFloats(work.Data(), work.Count());
    // Reset builds neither window nor transform; if either is still for another size, 0 keeps
    // Process silent until Setup.
    preparedSize = (window.GetLength() == size && fft.GetSize() == size) ? size : 0;
}

void YSpectralProcessor::Process(const float* input, float* output, int32_t count)
{
    if (count < 1)
        return;
    if (size < 1 || size != preparedSize || fft.GetSize() != size || window.Count() != size)
    {
        platform::ZeroFloats(output, count);
        return;
    }

    fft.SetScale(static_cast<float>(GetOverlapAddScale()));

    const int32_t hop = size - overlapCount;
    float* ring = outputRing.Data();
    int32_t consumed = 0;
    int32_t written = 0;
    // Between calls outputPosition equals fillPosition - overlapCount. Size 1024, overlap count
    // 768, 300 samples after a reset: 256 complete a frame and are emitted, then 44 leave the fill
    // at 812 and the output position at 44.
    while (consumed < count)
    {
        const int32_t take = std::min(count - consumed, size - fillPosition);
        platform::CopyFloats(input + consumed, inputFrame.Data() + fillPosition, take);
        consumed += take;
        fillPosition += take;
        if (fillPosition < size)
            break;

        RunFrame();

        // The ring's first 2 x hop values are final now. Output is written only up to the input
        // consumed so far, so input and output may be one buffer.
        const int32_t emit = consumed - written;
        platform::CopyFloats(ring + outputPosition, output + written, emit);
        written += emit;
        outputPosition += emit - hop;

        AdvanceRing(ring);
        platform::MoveFloats(inputFrame.Data() + hop, inputFrame.Data(), overlapCount);
        fillPosition = overlapCount;
    }
    const int32_t rest = count - written;
    platform::CopyFloats(ring + outputPosition, output + written, rest);
    outputPosition += rest;
}

void YSpectralProcessor::RunFrame()
{
    float* data = work.Data();
    ProcessFrame(size, inputFrame.Data());
    platform::Multiply(inputFrame.Data(), window.Data(), data, size);
    ProcessWindowedFrame(size, data);
    fft.Forward(data);
    ProcessSpectrum(size, data);
    OverlapAdd(data, outputRing.Data(), fft.GetScale());
}

void YSpectralProcessor::ProcessFrame(int32_t, const float*)
{
}

void YSpectralProcessor::ProcessWindowedFrame(int32_t, float*)
{
}

// By default the spectrum goes to the inverse unedited.
void YSpectralProcessor::ProcessSpectrum(int32_t, float*)
{
}

} // namespace corvale
