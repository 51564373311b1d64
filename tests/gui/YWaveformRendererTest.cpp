#include "gui/YWaveformRenderer.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/threads/YProcessorInfo.h"
#include "gui/YBitmap.h"
#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace corvale
{
namespace
{

std::string MessageOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const YException& e)
    {
        return std::string(e.GetMessage() == YString("Bitmap is not initialized.") ? "not initialized" : "other");
    }
    return "";
}

YBitmap Transparent(int32_t width, int32_t height)
{
    YBitmap bitmap(width, height);
    bitmap.Fill(0x00000000);
    return bitmap;
}

uint32_t Pixel(const YBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.GetPixels()[static_cast<size_t>(y) * bitmap.GetWidth() + static_cast<size_t>(x)];
}

TEST(YWaveformRendererTest, WaveformLineBlendsTowardsTheAverage)
{
    YBitmap bitmap(5, 3);
    bitmap.Fill(0xFF000000);
    bitmap.DrawWaveformLine({0, 0}, {4, 2}, 0xFFFFFFFF, 240);
    // x-major: full weight on the line's own pixels, 127 and 128 split between two rows between.
    const uint32_t full = 0xFF7F7F7F, split = 0xFF3F3F3F, none = 0xFF000000;
    const uint32_t expected[3][5] = {{full, split, none, none, none},
                                     {none, split, full, split, none},
                                     {none, none, none, split, full}};
    for (int32_t y = 0; y < 3; ++y)
    {
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(bitmap, x, y), expected[y][x]) << x << "," << y;
    }

    // Clipped to the bitmap; a transparent pixel takes the colour, a faint one has its alpha raised.
    YBitmap clipped = Transparent(5, 3);
    clipped.GetPixels()[5 + 2] = 0x0A000000 | 0x102030;
    clipped.DrawWaveformLine({-10, 1}, {10, 1}, 0xFF00FF00, 240);
    EXPECT_EQ(Pixel(clipped, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(clipped, 4, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(clipped, 2, 1), 0xF0088F18u); // averaged with the pixel, alpha raised to 240
    EXPECT_EQ(Pixel(clipped, 2, 0), 0x00000000u);
    // A colour of alpha 0 leaves the colour channels but still raises the alpha.
    YBitmap faint(1, 1);
    faint.Fill(0x80102030);
    faint.DrawWaveformLine({0, 0}, {0, 0}, 0x00FFFFFF, 240);
    EXPECT_EQ(Pixel(faint, 0, 0), 0xF0102030u);
}

TEST(YWaveformRendererTest, LinePathPlacesValuesByTheLaw)
{
    YSampleBuffer buffer;
    buffer.SetFormat(1, 48000.0, 1, false);
    struct Case
    {
        int32_t law;
        float value;
        int32_t row; // of 101 rows, bottom 0 and top 1: the placed value 0.5 lands at 50.5
    };
    for (const Case c : {Case{3, 1.0f, 0}, Case{3, 0.01f, 50}, Case{4, 0.001f, 50}, Case{0, -0.5f, 151},
                         Case{1, -0.5f, 50}, Case{2, -0.5f, 75}, Case{7, 0.25f, 75}})
    {
        SCOPED_TRACE(c.law);
        buffer.GetChannel(0)[0] = c.value;
        YBitmap bitmap = Transparent(8, 101);
        DrawWaveform(buffer, bitmap, false, 0, 0, 0.0, 1.0, 0xFF00FF00, 0xFFFF0000, c.law);
        for (int32_t y = 0; y < 101; ++y)
        {
            // A single sample is one line across the whole time axis.
            EXPECT_EQ(Pixel(bitmap, 0, y), y == c.row ? 0xFF00FF00u : 0u) << y;
            EXPECT_EQ(Pixel(bitmap, 7, y), y == c.row ? 0xFF00FF00u : 0u) << y;
        }
    }
    // Below 1e-4 law 3 places 0, the bottom, which lies just outside the bitmap.
    buffer.GetChannel(0)[0] = 5e-5f;
    YBitmap below = Transparent(8, 100);
    DrawWaveform(buffer, below, false, 0, 0, 0.0, 1.0, 0xFF00FF00, 0xFFFF0000, 3);
    for (int32_t y = 0; y < 100; ++y)
        EXPECT_EQ(Pixel(below, 3, y), 0u);

    // Vertical: a single sample is one full-height line.
    buffer.GetChannel(0)[0] = 0.5f;
    YBitmap vertical = Transparent(10, 6);
    DrawWaveform(buffer, vertical, true, 0, 0, 0.0, 1.0, 0xFF00FF00, 0xFFFF0000, 0);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(Pixel(vertical, 5, y), 0xFF00FF00u) << y;
    EXPECT_EQ(Pixel(vertical, 4, 3), 0u);

    // 100 samples in 200 columns: lines through x = trunc(i x 200 / 99).
    YSampleBuffer ramp;
    ramp.SetFormat(1, 48000.0, 100, false);
    for (int32_t i = 0; i < 100; ++i)
        ramp.GetChannel(0)[i] = i % 2 == 0 ? 0.5f : 1.0f;
    YBitmap lines = Transparent(200, 10);
    DrawWaveform(ramp, lines, false, 0, 99, 0.0, 1.0, 0xFF00FF00, 0xFFFF0000, 0);
    EXPECT_EQ(Pixel(lines, 101, 5), 0xFF00FF00u); // sample 50 (0.5) at x = 101
    EXPECT_EQ(Pixel(lines, 103, 0), 0xFF00FF00u); // sample 51 (1.0) at x = 103
    EXPECT_EQ(Pixel(lines, 102, 9), 0u);
}

TEST(YWaveformRendererTest, SpanPathJoinsColumnsAndAveragesChannels)
{
    // 1,000 samples in 200 columns: 5 per column.
    YSampleBuffer buffer;
    buffer.SetFormat(2, 48000.0, 1000, false);
    for (int32_t i = 0; i < 1000; ++i)
    {
        buffer.GetChannel(0)[i] = (i / 5) % 2 == 0 ? -0.5f : 0.5f;
        buffer.GetChannel(1)[i] = (i / 5) % 2 == 0 ? -0.5f : 0.5f;
    }
    YBitmap bitmap = Transparent(200, 20);
    DrawWaveform(buffer, bitmap, false, 0, 999, -1.0, 1.0, 0xFF00FF00, 0xFFFF0000, 0);
    // Column 0 holds -0.5 only, yet reaches 0 (rows 10 to 15); column 1 (0.5) joins it from 0
    // (rows 5 to 10). Both channels were drawn: the average of their colours.
    for (int32_t y = 0; y < 20; ++y)
    {
        EXPECT_EQ(Pixel(bitmap, 0, y), y >= 10 && y <= 15 ? 0xFF7F7F00u : 0u) << y;
        EXPECT_EQ(Pixel(bitmap, 1, y), y >= 5 && y <= 10 ? 0xFF7F7F00u : 0u) << y;
    }

    // Law 1: a column from -0.5 to 0.25 spans from the placed 0.5 to the bottom row.
    YSampleBuffer mixed;
    mixed.SetFormat(1, 48000.0, 4, false);
    const float values[4] = {-0.5f, 0.25f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i)
        mixed.GetChannel(0)[i] = values[i];
    YBitmap magnitude = Transparent(2, 10);
    DrawWaveform(mixed, magnitude, false, 0, 3, 0.0, 1.0, 0xFF00FF00, 0xFFFF0000, 1);
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_EQ(Pixel(magnitude, 0, y), y >= 5 ? 0xFF00FF00u : 0u) << y;

    // Vertical spans run along rows from the bottom.
    YBitmap vertical = Transparent(20, 200);
    DrawWaveform(buffer, vertical, true, 0, 999, -1.0, 1.0, 0xFF00FF00, 0xFFFF0000, 0);
    EXPECT_EQ(Pixel(vertical, 12, 199), 0xFF7F7F00u);
    EXPECT_EQ(Pixel(vertical, 8, 199), 0u);

    YBitmap empty;
    EXPECT_EQ(MessageOf([&] { DrawWaveform(buffer, empty, false, 0, 999, -1.0, 1.0, 0, 0, 0); }), "not initialized");
    YSampleBuffer none;
    YBitmap untouched = Transparent(4, 4);
    DrawWaveform(none, untouched, false, 0, 0, -1.0, 1.0, 0xFF00FF00, 0, 0);
    EXPECT_EQ(Pixel(untouched, 2, 2), 0u);
}

void ToneAt(YSampleBuffer& buffer, double frequency, int32_t length, double rate)
{
    buffer.SetFormat(1, rate, length, false);
    for (int32_t i = 0; i < length; ++i)
        buffer.GetChannel(0)[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / rate));
}

TEST(YWaveformRendererTest, SpectrogramColoursLevelsAcrossTasks)
{
    EXPECT_EQ(YWaveformRenderer::GetFFTSize(48000.0), 4096);
    EXPECT_EQ(YWaveformRenderer::GetFFTSize(44100.0), 4096);
    EXPECT_EQ(YWaveformRenderer::GetFFTSize(22050.0), 2048);
    EXPECT_EQ(YWaveformRenderer::GetFFTSize(96000.0), 8192);
    EXPECT_EQ(YWaveformRenderer::GetFFTSize(192000.0), 16384);

    // A full-scale 1 kHz tone: about -6 dB at its display point (579 of 1,024 rows), nothing
    // near 40 Hz.
    YSampleBuffer tone;
    ToneAt(tone, 1000.0, 48000, 48000.0);
    // The workers are shared with the convolution engine: a running pool is kept as it is.
    YTaskScheduler& scheduler = YSharedResources::Get().GetMainScheduler();
    if (scheduler.GetThreadCount() == 0)
        scheduler.SetThreadCount(3);
    const int32_t workers = scheduler.GetThreadCount();
    SetHardwareThreadCountForTesting(8);
    YWaveformRenderer threaded;
    threaded.lastSample = tone.GetLength() - 1;
    YBitmap many(16, 1024);
    threaded.Render(tone, many);
    EXPECT_EQ(threaded.GetTaskCount(), 7);
    EXPECT_EQ(scheduler.GetThreadCount(), workers);
    EXPECT_EQ(Pixel(many, 8, 1023 - 579), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(many, 8, 1023 - 100), 0x00000000u);

    SetHardwareThreadCountForTesting(2);
    YWaveformRenderer single;
    single.lastSample = tone.GetLength() - 1;
    YBitmap one(16, 1024);
    single.Render(tone, one);
    EXPECT_EQ(single.GetTaskCount(), 1);
    SetHardwareThreadCountForTesting(0);
    for (int32_t i = 0; i < 16 * 1024; ++i)
        ASSERT_EQ(many.GetPixels()[i], one.GetPixels()[i]) << i;

    // Fewer columns than tasks; vertical; a view one column long shows the first sample.
    YBitmap narrow(5, 64);
    threaded.Render(tone, narrow);
    threaded.vertical = true;
    YBitmap rotated(64, 5);
    threaded.Render(tone, rotated);
    for (int32_t c = 0; c < 5; ++c)
    {
        for (int32_t j = 0; j < 64; ++j)
            ASSERT_EQ(Pixel(rotated, j, 4 - c), Pixel(narrow, c, 63 - j)) << c << "," << j;
    }
    YSampleBuffer late;
    ToneAt(late, 1000.0, 48000, 48000.0);
    for (int32_t i = 0; i < 24000; ++i)
        late.GetChannel(0)[i] = 0.0f;
    single.firstSample = 36000;
    YBitmap column(1, 1024);
    single.Render(late, column);
    EXPECT_EQ(Pixel(column, 0, 1023 - 579), 0xFFFFFFFFu);
    single.firstSample = 0;
    single.Render(late, column);
    EXPECT_EQ(Pixel(column, 0, 1023 - 579), 0x00000000u);

    // Empty buffers and rates below 1 clear the bitmap; a bitmap without pixels is refused.
    YSampleBuffer empty;
    single.Render(empty, column);
    EXPECT_EQ(Pixel(column, 0, 500), 0u);
    tone.sampleRate = 0.5;
    single.Render(tone, column);
    EXPECT_EQ(Pixel(column, 0, 1023 - 579), 0u);
    YBitmap none;
    EXPECT_EQ(MessageOf([&] { single.Render(tone, none); }), "not initialized");
}

} // namespace
} // namespace corvale
