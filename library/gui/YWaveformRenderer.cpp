#include "gui/YWaveformRenderer.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/threads/YProcessorInfo.h"
#include "dsp/kernels/YVectorKernels.h"
#include "gui/YBitmap.h"
#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

namespace
{

// Transforms up to this size keep their scratch on the worker's stack.
constexpr int32_t kWaveformStackFFT = 31744;
constexpr int32_t kWaveformDisplayPoints = 1024;

[[noreturn]] void RaiseWaveformBitmapError()
{
    throw YException("Bitmap is not initialized.");
}

// The sample value after the value law.
double WaveformLawValue(double v, int32_t law)
{
    switch (law)
    {
    case 1:
        return std::abs(v);
    case 2:
        return v * v;
    case 3:
        return std::abs(v) >= 1e-4f ? 1.0 + std::log(std::abs(v)) * 0.10857362047581297 : 0.0;
    case 4:
        return std::abs(v) >= 1e-6f ? 1.0 + std::log(std::abs(v)) * 0.07238241365054197 : 0.0;
    default:
        return v;
    }
}

// The pixel of a placed value along the value axis: top at 0, bottom at size.
int32_t WaveformValuePixel(double placed, double bottom, double top, int32_t size)
{
    const double pixel = std::trunc((top - placed) * size / (top - bottom));
    if (!(pixel == pixel))
        return 0;
    return static_cast<int32_t>(std::clamp(pixel, -1073741824.0, 1073741824.0));
}

} // namespace

int32_t YWaveformRenderer::GetFFTSize(double rate)
{
    const double g = std::nearbyint(0.08533333333333333 * rate);
    if (g < 3.0)
        return static_cast<int32_t>(std::max(g, 0.0));
    double b = 1.0;
    while (b < g)
        b *= 2.0;
    return static_cast<int32_t>(std::abs(b - g) < std::abs(b / 2.0 - g) ? b : b / 2.0);
}

namespace
{

uint32_t WaveformMapColour(const uint32_t (&colors)[5], float level)
{
    float t = level * 5.0f;
    if (!(t >= 0.0f))
        t = 0.0f;
    t = std::min(t, 4.0f);
    const int32_t s = std::min(static_cast<int32_t>(t), 3);
    const int32_t f = static_cast<int32_t>(std::nearbyint((t - static_cast<float>(s)) * 255.0f));
    if (f >= 255)
        return colors[s + 1];
    if (f <= 0)
        return colors[s];
    uint32_t colour = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
    {
        const uint32_t high = (colors[s + 1] >> shift) & 0xFF;
        const uint32_t low = (colors[s] >> shift) & 0xFF;
        colour |= (((high * static_cast<uint32_t>(f) + low * static_cast<uint32_t>(255 - f)) >> 8) & 0xFF) << shift;
    }
    return colour;
}

} // namespace

void DrawWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t firstSample,
                  int32_t lastSample, double bottom, double top, uint32_t evenColour, uint32_t oddColour, int32_t law)
{
    const int32_t width = bitmap.GetWidth();
    const int32_t height = bitmap.GetHeight();
    if (width <= 0 || height <= 0)
        RaiseWaveformBitmapError();
    uint32_t* pixels = bitmap.GetPixels();
    const int32_t channels = buffer.GetStoredChannelCount();
    if (buffer.GetLength() <= 0 || channels == 0 || pixels == nullptr)
        return;
    const int64_t n = int64_t{lastSample} - firstSample;
    const int64_t count = n + 1;
    const int32_t timeExtent = vertical ? height : width;
    const int32_t valueExtent = vertical ? width : height;
    const auto place = [&](float v) { return WaveformValuePixel(WaveformLawValue(v, law), bottom, top, valueExtent); };
    if (n < timeExtent)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            const uint32_t colour = c % 2 == 0 ? evenColour : oddColour;
            YPoint pen = vertical ? YPoint{width / 2, height - 1} : YPoint{0, height / 2};
            if (n < 0)
                continue;
            const float* samples = buffer.GetChannel(c) + firstSample;
            if (n == 0)
            {
                const int32_t at = place(samples[0]);
                if (vertical)
                    bitmap.DrawWaveformLine({at, 0}, {at, height}, colour, 240);
                else
                    bitmap.DrawWaveformLine({0, at}, {width, at}, colour, 240);
                continue;
            }
            for (int64_t i = 0; i <= n; ++i)
            {
                const int32_t value = place(samples[i]);
                const YPoint point = vertical ? YPoint{value, static_cast<int32_t>((n - i) * height / n)}
                                              : YPoint{static_cast<int32_t>(i * width / n), value};
                if (point != pen)
                {
                    bitmap.DrawWaveformLine(pen, point, colour, 240);
                    pen = point;
                }
            }
        }
        bitmap.SetChanged(true);
        return;
    }
    const YRect clip = bitmap.GetClipRect();
    const int32_t valueLow = vertical ? clip.left : clip.top;
    const int32_t valueHigh = vertical ? clip.right : clip.bottom;
    for (int32_t c = 0; c < channels; ++c)
    {
        const uint32_t colour = c % 2 == 0 ? evenColour : oddColour;
        const float* samples = buffer.GetChannel(c) + firstSample;
        float previousMin = 0.0f;
        float previousMax = 0.0f;
        int64_t begin = 0;
        for (int32_t column = 0; column < timeExtent; ++column)
        {
            const int64_t end = (column + 1) * count / timeExtent;
            const int32_t samplesInColumn = static_cast<int32_t>(end - begin);
            float minimum = 0.0f;
            float maximum = 0.0f;
            if (samplesInColumn > 0)
            {
                minimum = platform::FindMinimum(samples + begin, samplesInColumn, nullptr);
                maximum = platform::FindMaximum(samples + begin, samplesInColumn, nullptr);
            }
            begin = end;
            minimum = std::max(minimum, -1.0f);
            maximum = std::min(maximum, 1.0f);
            const float spanMax = std::max(maximum, previousMin);
            const float spanMin = std::min(minimum, previousMax);
            previousMin = spanMin;
            previousMax = spanMax;
            int32_t from;
            int32_t to;
            if (law != 0 && spanMin < 0.0f && spanMax > 0.0f)
            {
                from = place(std::max(-spanMin, spanMax));
                to = valueExtent - 1;
            }
            else
            {
                from = place(spanMax);
                to = place(spanMin);
            }
            const int32_t at = vertical ? height - 1 - column : column;
            if (vertical ? (at < clip.top || at > clip.bottom) : (at < clip.left || at > clip.right))
                continue;
            if (from > to)
                std::swap(from, to);
            from = std::max(from, valueLow);
            to = std::min(to, valueHigh);
            for (int32_t v = from; v <= to; ++v)
            {
                const size_t index = vertical ? static_cast<size_t>(at) * width + static_cast<size_t>(v)
                                              : static_cast<size_t>(v) * width + static_cast<size_t>(at);
                BlendWaveformPixel(pixels[index], colour, 255, 240);
            }
        }
    }
    bitmap.SetChanged(true);
}

YWaveformRenderer::~YWaveformRenderer()
{
    for (const auto& task : tasks)
        task->WaitUntilIdle();
}

void YWaveformRenderer::Render(const YSampleBuffer& buffer, YBitmap& bitmap)
{
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        RaiseWaveformBitmapError();
    if (buffer.GetLength() <= 0 || buffer.GetStoredChannelCount() == 0 || !(buffer.sampleRate >= 1.0) ||
        bitmap.GetPixels() == nullptr)
    {
        bitmap.Fill(0x00000000);
        return;
    }
    const int32_t columns = vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    YTaskScheduler& scheduler = YSharedResources::Get().GetMainScheduler();
    if (tasks.empty())
    {
        // The workers are shared with the convolution engine: only start them when there are
        // none, never replace running ones.
        if (scheduler.GetThreadCount() == 0)
            scheduler.SetThreadCount(-1);
        const int32_t hardware = GetHardwareThreadCount();
        const int32_t count = hardware >= 3 ? hardware - 1 : 1;
        for (int32_t i = 0; i < count; ++i)
            tasks.push_back(std::make_unique<YWaveformTask>(*this));
    }
    const int32_t k = std::min(static_cast<int32_t>(tasks.size()), columns);
    for (int32_t i = 0; i < k; ++i)
    {
        tasks[static_cast<size_t>(i)]->SetRange(&buffer, &bitmap, static_cast<int32_t>(int64_t{i} * columns / k),
                                                static_cast<int32_t>(int64_t{i + 1} * columns / k));
        scheduler.AddTask(tasks[static_cast<size_t>(i)].get(), 0, true);
    }
    for (int32_t i = 0; i < k; ++i)
        tasks[static_cast<size_t>(i)]->WaitUntilIdle();
    bitmap.SetChanged(true);
}

void YWaveformTask::Execute(YTaskScheduler&, YThread&)
{
    const int32_t fftSize = YWaveformRenderer::GetFFTSize(buffer->sampleRate);
    if (fftSize < 4)
    {
        // Too few samples per transform for a spectrum: the columns stay empty.
        RenderColumns(nullptr, fftSize);
        return;
    }
    mapping.Setup(fftSize, kWaveformDisplayPoints, buffer->sampleRate, 20.0, 20000.0);
    window.Update(fftSize, YSignalWindow::kHann, false);
    if (fft.GetSize() != fftSize)
        fft.SetSize(fftSize, platform::RealFftPlanning::kEstimated);
    if (fftSize <= kWaveformStackFFT)
    {
        alignas(32) float stackScratch[kWaveformStackFFT + kWaveformDisplayPoints];
        RenderColumns(stackScratch, fftSize);
    }
    else
    {
        scratch.SetCount(fftSize + kWaveformDisplayPoints);
        RenderColumns(scratch.Data(), fftSize);
    }
}

void YWaveformTask::RenderColumns(float* work, int32_t fftSize)
{
    YBitmap& target = *bitmap;
    const bool vertical = renderer.vertical;
    const int32_t width = target.GetWidth();
    const int32_t height = target.GetHeight();
    uint32_t* pixels = target.GetPixels();
    const int32_t columns = vertical ? height : width;
    const int32_t frequencyPixels = vertical ? width : height;
    const auto put = [&](int32_t column, int32_t j, uint32_t colour) {
        if (vertical)
            pixels[static_cast<size_t>(height - 1 - column) * width + static_cast<size_t>(j)] = colour;
        else
            pixels[static_cast<size_t>(height - 1 - j) * width + static_cast<size_t>(column)] = colour;
    };
    if (work == nullptr)
    {
        for (int32_t c = firstColumn; c < endColumn; ++c)
        {
            for (int32_t j = 0; j < frequencyPixels; ++j)
                put(c, j, 0x00000000);
        }
        return;
    }
    const double low = renderer.levelLow;
    const double high = std::max(low + 1.0, renderer.levelHigh);
    const float lowMagnitude = static_cast<float>(std::exp(low * 0.11512925464970228));
    const float highMagnitude = static_cast<float>(std::exp(high * 0.11512925464970228));
    const float windowScale = 1.0f / window.GetSum();
    const bool scaled = std::abs(windowScale - 1.0f) >= 1e-10f;
    const int32_t half = fftSize / 2;
    const int32_t length = buffer->GetLength();
    const float* samples = buffer->GetChannel(0);
    float* display = work + fftSize;
    float* magnitudes = mapping.GetScratch();
    const int64_t first = renderer.firstSample;
    const int64_t span = int64_t{renderer.lastSample} - first;
    const double bandLow = renderer.frequencyLow * kWaveformDisplayPoints;
    const double bandWidth = (renderer.frequencyHigh - renderer.frequencyLow) * kWaveformDisplayPoints;
    for (int32_t c = firstColumn; c < endColumn; ++c)
    {
        platform::ZeroFloats(work, fftSize);
        // A view one column long shows the first sample.
        const int64_t centre =
            (columns > 1 ? static_cast<int64_t>(std::nearbyint(static_cast<double>(c) * span / (columns - 1))) : 0) +
            first;
        const int64_t start = centre - half;
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t to = std::min<int64_t>(centre + half, length);
        if (to > from)
            platform::CopyFloats(samples + from, work + (from - start), static_cast<int32_t>(to - from));
        platform::Multiply(work, window.Data(), work, fftSize);
        fft.Forward(work);
        for (int32_t k = 0; k < half; ++k)
            magnitudes[k] = std::sqrt(work[2 * k] * work[2 * k] + work[2 * k + 1] * work[2 * k + 1]);
        if (scaled)
            platform::MultiplyByConstantInPlace(windowScale, magnitudes, half);
        mapping.Map(magnitudes, display, false, false);
        YVectorKernels::Clamp(display, display, kWaveformDisplayPoints, lowMagnitude, highMagnitude);
        platform::LowerThresholdInPlace(display, kWaveformDisplayPoints, 1e-15f);
        platform::NaturalLogarithm(display, display, kWaveformDisplayPoints);
        platform::MultiplyByConstantInPlace(8.6858892f, display, kWaveformDisplayPoints);
        YVectorKernels::OffsetThenScale(display, display, kWaveformDisplayPoints, static_cast<float>(-low),
                                        static_cast<float>(1.0 / (high - low)));
        for (int32_t j = 0; j < frequencyPixels; ++j)
        {
            const double u = std::clamp(bandLow + static_cast<double>(j) / frequencyPixels * bandWidth, 0.0,
                                        static_cast<double>(kWaveformDisplayPoints - 1));
            const int32_t index = static_cast<int32_t>(u);
            float level = display[index];
            if (index < kWaveformDisplayPoints - 1)
                level += static_cast<float>(u - index) * (display[index + 1] - level);
            put(c, j, WaveformMapColour(renderer.colors, level));
        }
    }
}

} // namespace corvale
