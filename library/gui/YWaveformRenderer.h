#pragma once

#include "core/strings/YString.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YSignalWindow.h"
#include "dsp/spectral/YSpectrumMapping.h"
#include "module/YTask.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YBitmap;
class YSampleBuffer;
class YWaveformRenderer;

// Blends one pixel (0xAARRGGBB) with a waveform colour at a weight of 0 to 255: the colour's
// alpha scales the weight to m; a transparent pixel takes the colour with alpha m, any other
// moves by m towards the average of colour and pixel (the plain average at 255, unchanged at 0);
// the pixel's alpha then rises to at least (level + 1) x weight / 256.
void BlendWaveformPixel(uint32_t& pixel, uint32_t colour, int32_t weight, int32_t level) noexcept;

// Draws samples first to last (both included, within the buffer) of every channel over the
// bitmap's pixels: as anti-aliased lines when there are fewer samples than pixels along the time
// axis (x, or y from the bottom when vertical), else as one span from minimum to maximum per
// pixel column. Even channels in the first colour, odd ones in the second (0xAARRGGBB), blended
// by averaging. The value axis maps top to pixel 0 and bottom to the bitmap's extent, after the
// law: 0 (and above 4) the value, 1 its magnitude, 2 its square, 3 80 dB and 4 120 dB of
// magnitude onto 0 .. 1. Throws YException "Bitmap is not initialized." for a bitmap without
// pixels; an empty buffer draws nothing. GUI thread.
void DrawWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t firstSample,
                  int32_t lastSample, double bottom, double top, uint32_t evenColour, uint32_t oddColour, int32_t law);

// One worker of the spectrogram: renders a range of columns of the renderer's bitmap from
// channel 0 of its buffer, with its own transform, window, mapping and scratch.
class YWaveformTask : public YTask
{
public:
    explicit YWaveformTask(YWaveformRenderer& renderer) : renderer(renderer) {}
    void Execute(YTaskScheduler& scheduler, YThread& worker) override;
    bool IsReady() override { return true; }

    void SetRange(const YSampleBuffer* newBuffer, YBitmap* newBitmap, int32_t first, int32_t end) noexcept
    {
        buffer = newBuffer;
        bitmap = newBitmap;
        firstColumn = first;
        endColumn = end;
    }

private:
    void RenderColumns(float* scratch, int32_t fftSize);

    YWaveformRenderer& renderer;
    const YSampleBuffer* buffer = nullptr;
    YBitmap* bitmap = nullptr;
    int32_t firstColumn = 0;
    int32_t endColumn = 0;
    YFFT fft;
    YSignalWindow window;
    YArray<float, 0, YHeapKind::Aligned32> scratch;
    YSpectrumMapping mapping;
};

// The spectrogram of a sample buffer: time along the bitmap's x axis (y from the bottom when
// vertical), the display's logarithmic frequency points along the other, levels from levelLow to
// levelHigh (dB) through the five colours. The columns are split over worker tasks on the main
// task scheduler, one per hardware thread but one, made at the first render; the calling thread
// waits until all are done. GUI thread.
class YWaveformRenderer
{
public:
    YWaveformRenderer() = default;
    // Waits for the tasks and deletes them.
    ~YWaveformRenderer();
    YWaveformRenderer(const YWaveformRenderer&) = delete;
    YWaveformRenderer& operator=(const YWaveformRenderer&) = delete;

    // Fills the whole bitmap with the spectrogram of channel 0; returns when every task has
    // finished. Throws YException "Bitmap is not initialized." for a bitmap without pixels; an
    // empty buffer, or one at a rate below 1, leaves every pixel 0x00000000.
    void Render(const YSampleBuffer& buffer, YBitmap& bitmap);

    int32_t GetTaskCount() const noexcept { return static_cast<int32_t>(tasks.size()); }
    // The transform size at a sample rate: the power of two nearest to 85.3 ms of samples (the
    // smaller on a tie; 4,096 at 44.1 and 48 kHz), or that sample count itself below 3.
    static int32_t GetFFTSize(double sampleRate);

    bool vertical = false;
    int32_t firstSample = 0;
    int32_t lastSample = 2147483647;
    double frequencyLow = 0.0;
    double frequencyHigh = 1.0;
    double levelLow = -120.0;
    double levelHigh = 0.0;
    uint32_t colors[5] = {0x00000000, 0xFF143C78, 0xFFBE6E00, 0xFFFFBE00, 0xFFFFFFFF};

private:
    std::vector<std::unique_ptr<YWaveformTask>> tasks;
};

} // namespace corvale
