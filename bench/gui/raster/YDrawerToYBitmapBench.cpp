/*
 * Times the software drawer's fills, blits, masks, patterns, text, lines and stretches on bitmaps
 * in memory. Most rows wrap one drawing call in a lambda and give it to RasterRow, which runs it
 * in the benchmark loop and then times it against a yardstick, if there is one, for the label.
 * With pixman built in, the yardstick usually composites into the same target pixels through an
 * image wrapped around the bitmap. PixmanCompositeRow also takes over the images it is given and
 * releases them.
 */
#include "RasterBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/raster/YBitmapStretchBlt.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(CORVALE_HAVE_PIXMAN)
#include <pixman.h>
#endif

// The software drawer beside pixman on the same sizes: fills, blits, masks and patterns, with the
// time against pixman (or memset / memcpy) in each row's label; text, lines and the fill of every
// blend mode alone.
namespace drawer_to_bitmap_bench
{

using namespace corvale;

namespace
{

using bench::MakeRasterPicture;

#if defined(CORVALE_HAVE_PIXMAN)
// Wraps the bitmap's pixels without copying them, so the bitmap has to outlive the image and both
// sides draw into the same memory. The stride of width * 4 bytes assumes rows without padding. The
// caller releases the image, directly or through PixmanCompositeRow.
pixman_image_t* RasterPixmanImage(YBitmap& bitmap)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.GetWidth(), bitmap.GetHeight(),
                                    bitmap.GetPixels(), bitmap.GetWidth() * 4);
}

// pixman colours have 16 bits for a channel. Multiplying by 257 repeats the byte, so 0x33 becomes
// 0x3333 and 0xFF becomes 0xFFFF, the full value; a shift by 8 would stop at 0xFF00.
pixman_image_t* RasterPixmanSolid(uint32_t color)
{
    const pixman_color_t c{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                           uint16_t((color & 0xFF) * 257), uint16_t((color >> 24) * 257)};
    return pixman_image_create_solid_fill(&c);
}
#endif

// Runs ours in the benchmark loop, then times ours and the yardstick on the same work for the label.
void RasterRow(benchmark::State& state, int64_t pixels, const std::function<void()>& ours,
               const std::function<void()>& yardstick, const char* yardstickName)
{
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    // A nullptr argument arrives as an empty function. Then no label is set, and the caller may
    // set its own afterwards.
    if (yardstick)
        state.SetLabel(bench::RatioLabel(bench::TimedNanoseconds(ours, 20),
                                         bench::TimedNanoseconds(yardstick, 20), yardstickName));
}

#if defined(CORVALE_HAVE_PIXMAN)
// Ours beside pixman compositing src (through mask when there is one) onto dst over the whole
// width x height; the images are released afterwards.
void PixmanCompositeRow(benchmark::State& state, int32_t width, int32_t height, const std::function<void()>& ours,
                        pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst,
                        const char* name)
{
    // The composite runs only inside this call, so the images can be released as soon as it
    // returns. Callers may therefore create them right in the argument list and must not release
    // them again.
    RasterRow(
        state, int64_t(width) * height, ours,
        [&] { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, width, height); }, name);
    for (pixman_image_t* image : {src, mask, dst})
        if (image != nullptr)
            pixman_image_unref(image);
}
#endif

void RasterFillCopy(benchmark::State& state)
{
    YBitmap target(1920, 1080);
    YDrawerToYBitmap drawer(&target);
    // The rectangle includes its last row and column, so 1919 and 1079 cover all of 1920 x 1080.
    const YRect whole{0, 0, 1919, 1079};
    auto ours = [&]
    {
        drawer.FillRectangle(whole, 0xFF336699u, kBlendCopy);
        // Makes the compiler treat the pixels as read, so the writes cannot be dropped as unused.
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    pixman_image_t* dst = RasterPixmanImage(target);
    // The same colour as 0xFF336699, each byte doubled to 16 bits.
    const pixman_color_t color{0x3333, 0x6666, 0x9999, 0xFFFF};
    const pixman_rectangle16_t box{0, 0, 1920, 1080};
    RasterRow(
        state, 1920 * 1080, ours, [&] { pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &color, 1, &box); },
        "pixman SRC");
    pixman_image_unref(dst);
#else
    RasterRow(state, 1920 * 1080, ours, nullptr, "");
#endif
}
BENCHMARK(RasterFillCopy)->Name("RasterFill/Copy_1920x1080")->Unit(benchmark::kMicrosecond);

// memset can only repeat one byte, so the comparison uses colour 0, where both sides leave the
// same 8,294,400 zero bytes.
void RasterFillMemset(benchmark::State& state)
{
    YBitmap target(1920, 1080);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 1919, 1079};
    RasterRow(
        state, 1920 * 1080,
        [&]
        {
            drawer.FillRectangle(whole, 0u, kBlendCopy);
            benchmark::ClobberMemory();
        },
        [&]
        {
            std::memset(target.GetPixels(), 0, size_t(1920) * 1080 * 4);
            benchmark::ClobberMemory();
        },
        "memset");
}
BENCHMARK(RasterFillMemset)->Name("RasterFill/CopyZero_1920x1080_vs_memset")->Unit(benchmark::kMicrosecond);

void RasterFillAlphaBlend(benchmark::State& state)
{
    YBitmap target = MakeRasterPicture(1920, 1080, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 1919, 1079};
    // Alpha 0x80 is the 128 in the row's name. Each pass blends over the result of the one before,
    // so the target moves towards the fill colour during the run.
    const uint32_t color = 0x80336699u;
    auto ours = [&]
    {
        drawer.FillRectangle(whole, color, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    pixman_image_t* dst = RasterPixmanImage(target);
    pixman_image_t* src = RasterPixmanSolid(color);
    RasterRow(
        state, 1920 * 1080, ours,
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 1920, 1080); },
        "pixman OVER");
    pixman_image_unref(src);
    pixman_image_unref(dst);
#else
    RasterRow(state, 1920 * 1080, ours, nullptr, "");
#endif
}
BENCHMARK(RasterFillAlphaBlend)->Name("RasterFill/AlphaBlend128_1920x1080")->Unit(benchmark::kMicrosecond);

// A translucent picture blended onto an opaque one of the same size, beside pixman OVER.
void RasterBitBltAlphaBlend(benchmark::State& state, int32_t width, int32_t height)
{
    YBitmap source = MakeRasterPicture(width, height, true);
    YBitmap target = MakeRasterPicture(width, height, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, width - 1, height - 1};
    auto ours = [&]
    {
        drawer.BitBlt(whole, source, YPoint{0, 0}, 255, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    PixmanCompositeRow(state, width, height, ours, PIXMAN_OP_OVER, RasterPixmanImage(source), nullptr,
                       RasterPixmanImage(target), "pixman OVER");
#else
    RasterRow(state, int64_t(width) * height, ours, nullptr, "");
#endif
}
BENCHMARK_CAPTURE(RasterBitBltAlphaBlend, AlphaBlend_512x512, 512, 512)
    ->Name("RasterBitBlt/AlphaBlend_512x512")
    ->Unit(benchmark::kMicrosecond);
// Name replaces the name that the macro would form, which puts this row among the other
// BlitWorkers rows when filtering. With no Unit given, the library reports nanoseconds, which
// suits 4,096 pixels.
BENCHMARK_CAPTURE(RasterBitBltAlphaBlend, AlphaBlend_64x64, 64, 64)->Name("BlitWorkers/BitBltAlphaBlend_64x64");
BENCHMARK_CAPTURE(RasterBitBltAlphaBlend, AlphaBlend_1024x768, 1024, 768)
    ->Name("BlitWorkers/BitBltAlphaBlend_1024x768")
    ->Unit(benchmark::kMicrosecond);

void RasterBitBltCopy(benchmark::State& state)
{
    YBitmap source = MakeRasterPicture(512, 512, true);
    YBitmap target(512, 512);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 511, 511};
    RasterRow(
        state, 512 * 512,
        [&]
        {
            drawer.BitBlt(whole, source, YPoint{0, 0}, 255, kBlendCopy);
            benchmark::ClobberMemory();
        },
        [&]
        {
            // One memcpy is enough because both bitmaps are 512 wide and their rows follow each
            // other without gaps.
            std::memcpy(target.GetPixels(), source.GetPixels(), size_t(512) * 512 * 4);
            benchmark::ClobberMemory();
        },
        "memcpy");
}
BENCHMARK(RasterBitBltCopy)->Name("RasterBitBlt/Copy_512x512_vs_memcpy")->Unit(benchmark::kMicrosecond);

// One colour through a coverage mask of width x height in the mode (AlphaBlend or Copy), beside
// pixman OVER or SRC through an a8 mask.
void RasterAlphaMaskRow(benchmark::State& state, int32_t width, int32_t height, int32_t mode)
{
    YAlphaMask mask;
    mask.SetSize(width, height);
    // i / width is the row, so each row starts 3 further on than a plain run of sevens would. For
    // width 256, i = 300 gives 2100 + 3 = 2103, whose low byte is 55. The coverage thus varies
    // from pixel to pixel instead of being all clear or all full.
    for (int32_t i = 0; i < width * height; ++i)
        mask.GetCoverage()[i] = uint8_t((i * 7 + i / width * 3) & 0xFF);
    YBitmap target = MakeRasterPicture(width, height, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, width - 1, height - 1};
    const uint32_t color = 0xFF336699u;
    auto ours = [&]
    {
        drawer.AlphaMask(whole, mask, YPoint{0, 0}, color, mode);
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    const bool copy = mode == kBlendCopy;
    // An a8 row takes width bytes, and pixman accepts only strides that are a multiple of 4. The
    // registered widths 16, 64, 256 and 1024 all are; a width of 10 would yield no image.
    PixmanCompositeRow(
        state, width, height, ours, copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, RasterPixmanSolid(color),
        pixman_image_create_bits(PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(mask.GetCoverage()), width),
        RasterPixmanImage(target), copy ? "pixman SRC through a8" : "pixman OVER through a8");
#else
    RasterRow(state, int64_t(width) * height, ours, nullptr, "");
#endif
}
BENCHMARK_CAPTURE(RasterAlphaMaskRow, AlphaBlend_256x256, 256, 256, kBlendAlphaBlend)
    ->Name("RasterAlphaMask/AlphaBlend_256x256");
BENCHMARK_CAPTURE(RasterAlphaMaskRow, AlphaBlend_16x16, 16, 16, kBlendAlphaBlend)
    ->Name("RasterAlphaMask/AlphaBlend_16x16_glyph");

void RasterPatBlt(benchmark::State& state)
{
    YBitmap pattern = MakeRasterPicture(16, 16, true);
    YBitmap target = MakeRasterPicture(1024, 1024, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 1023, 1023};
    auto ours = [&]
    {
        drawer.PatBlt(whole, pattern, YRect{0, 0, 15, 15}, 255, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    pixman_image_t* dst = RasterPixmanImage(target);
    pixman_image_t* src = RasterPixmanImage(pattern);
    // Makes pixman tile the 16 x 16 source, 64 times in each direction. By default everything
    // outside the source is transparent, and only the top left tile would be drawn.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
    RasterRow(
        state, 1024 * 1024, ours,
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 1024, 1024); },
        "pixman repeating OVER");
    pixman_image_unref(src);
    pixman_image_unref(dst);
#else
    RasterRow(state, 1024 * 1024, ours, nullptr, "");
#endif
}
BENCHMARK(RasterPatBlt)->Name("RasterPatBlt/AlphaBlend_1024x1024_of_16x16")->Unit(benchmark::kMicrosecond);

void RasterText(benchmark::State& state)
{
    const YString path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Leaves before the library is started, so the skipped run needs no Release.
    if (!YFile::Exists(path))
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    // Start and Release enclose an inner block, so the font and its stream are destroyed before
    // the FreeType library is released.
    YFreeTypeLibrary::Start();
    {
        YFont font;
        YFileStream stream(path, YFileStream::kRead);
        font.LoadFromStream(stream, false, false, -14, 0);
        std::string words;
        // The phrase has 12 characters, so 17 copies make 204 and the resize cuts them to exactly
        // the 200 counted as items. Spaces count as glyphs too.
        while (words.size() < 200)
            words += "Reverb tail ";
        words.resize(200);
        const YString text(words.c_str());
        YBitmap target(1600, 40);
        YDrawerToYBitmap drawer(&target);
        for (auto _ : state)
        {
            drawer.AlignedTextOut(font, YRect{0, 0, 1599, 39}, text, 0x10, 0xFF202020u, kBlendAlphaBlend);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * 200);
        state.SetLabel("items = glyphs");
    }
    YFreeTypeLibrary::Release();
}
BENCHMARK(RasterText)->Name("RasterText/AlignedTextOut_200_characters")->Unit(benchmark::kMicrosecond);

void RasterLines(benchmark::State& state, bool subPixel)
{
    YBitmap target = MakeRasterPicture(512, 512, false);
    YDrawerToYBitmap drawer(&target);
    const YPen pen{0xC0336699u, 1, kBlendAlphaBlend};
    for (auto _ : state)
    {
        // The bound is inclusive: 10,001 points join into 10,000 segments, because the first point
        // only starts the line.
        for (int32_t i = 0; i <= 10000; ++i)
        {
            // The remainder keeps both coordinates within 5 to 504, inside the 512 x 512 target,
            // while the steps of 37 and 91 scatter the points: i = 1 gives (42, 96).
            const int32_t x = (i * 37) % 500 + 5;
            const int32_t y = (i * 91) % 500 + 5;
            if (subPixel)
                drawer.LineToF(YPointF{x + 0.25, y + 0.75}, pen);
            else
                drawer.LineTo(YPoint{x, y}, pen);
        }
        // Ends the connected line, so the next pass starts a new one instead of joining on to the
        // last point of this one.
        drawer.EndLineTo();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    state.SetLabel("items = segments");
}
BENCHMARK_CAPTURE(RasterLines, LineTo_10000, false)
    ->Name("RasterLines/LineTo_10000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RasterLines, LineToF_10000, true)
    ->Name("RasterLines/LineToF_10000")
    ->Unit(benchmark::kMillisecond);

// FillRectangle of 256 x 256 in each mode at alpha 200, in nanoseconds per pixel.
void RasterFillMode(benchmark::State& state)
{
    // The mode comes from DenseRange and also indexes kBlendModeNames, so the table needs an entry
    // for each number from 1 to 26.
    const int32_t mode = int32_t(state.range(0));
    YBitmap target = MakeRasterPicture(256, 256, true);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, 255, 255};
    for (auto _ : state)
    {
        drawer.FillRectangle(whole, 0xC8336699u, mode);
        benchmark::ClobberMemory();
    }
    // A rate turned upside down: elapsed seconds divided by pixels. A pass of 65.536 microseconds
    // over 65,536 pixels gives 1 ns, which the library prints with its own unit prefix.
    state.counters["s/pixel"] = benchmark::Counter(double(state.iterations()) * 256 * 256,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(kBlendModeNames[mode]);
}
BENCHMARK(RasterFillMode)->Name("RasterFillMode/256x256")->DenseRange(1, 26)->Unit(benchmark::kMicrosecond);

// The Copy mask worker and the AlphaBlend bit-block and stretched-block workers, and fitted
// bitmaps, at an icon's size and a window's, beside pixman compositing the same: SRC of a solid
// colour through an a8 mask, OVER, OVER with a bilinear scale.
constexpr int32_t kWorkerSizes[2][2] = {{64, 64}, {1024, 768}};

// The same row function as the AlphaBlend masks above, here in Copy mode, which also switches the
// pixman side from OVER to SRC.
BENCHMARK_CAPTURE(RasterAlphaMaskRow, Copy_64x64, 64, 64, kBlendCopy)->Name("BlitWorkers/AlphaMaskCopy_64x64");
BENCHMARK_CAPTURE(RasterAlphaMaskRow, Copy_1024x768, 1024, 768, kBlendCopy)
    ->Name("BlitWorkers/AlphaMaskCopy_1024x768")
    ->Unit(benchmark::kMicrosecond);

// A sparse mask (one covered run of 16 pixels in every eighth row, as glyph rows are) with its
// run list: only the run pixels are written (pixels per second counts those); the label compares
// it with the same mask without one.
void WorkerAlphaMaskCopyRuns(benchmark::State& state)
{
    const int32_t width = 1024;
    const int32_t height = 768;
    YAlphaMask mask;
    mask.SetSize(width, height);
    mask.Fill(0);
    std::vector<YAlphaMaskRun> runs;
    for (int32_t y = 0; y < height; y += 8)
    {
        // The remainder by width - 16 keeps a whole run inside the row: first is at most 1007 and
        // the last pixel at most 1022. Row 80 gives 1040 % 1008 = 32, a run from 32 to 47, both
        // ends included.
        const int32_t first = (y * 13) % (width - 16);
        runs.push_back(YAlphaMaskRun{y, first, first + 15});
        // Writes the same 16 pixels that the run names, so the list and the coverage agree.
        std::memset(mask.GetCoverage() + int64_t(y) * width + first, 200, 16);
    }
    // A second mask with the same coverage but no run list, so the two timings differ only in how
    // the covered pixels are found.
    YAlphaMask plain;
    plain.SetSize(width, height);
    std::memcpy(plain.GetCoverage(), mask.GetCoverage(), size_t(width) * height);
    mask.SetRuns(std::move(runs));
    YBitmap target = MakeRasterPicture(width, height, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, width - 1, height - 1};
    auto sparse = [&]
    {
        drawer.AlphaMask(whole, mask, YPoint{0, 0}, 0xFF336699u, kBlendCopy);
        benchmark::ClobberMemory();
    };
    // 768 / 8 = 96 runs of 16 pixels make 1,536 items, out of 786,432 pixels in the box. No
    // yardstick is passed, which leaves the label free for the text below.
    RasterRow(state, int64_t(height / 8) * 16, sparse, nullptr, "");
    const double box = bench::TimedNanoseconds(
        [&]
        {
            drawer.AlphaMask(whole, plain, YPoint{0, 0}, 0xFF336699u, kBlendCopy);
            benchmark::ClobberMemory();
        },
        20);
    char label[64];
    // Whole box over sparse: 100 microseconds against 2 read as "1/50 of the time of the whole
    // box".
    std::snprintf(label, sizeof label, "1/%.0f of the time of the whole box", box / bench::TimedNanoseconds(sparse, 20));
    state.SetLabel(label);
}
BENCHMARK(WorkerAlphaMaskCopyRuns)->Name("BlitWorkers/AlphaMaskCopyRuns_1024x768_sparse")->Unit(benchmark::kMicrosecond);

// A half-size source scaled up bilinearly onto the whole target: the stretched-block worker
// itself or through DrawBitmapFitted stretched to the full width and height.
void WorkerStretch(benchmark::State& state, int32_t size, bool fitted)
{
    // size is an index into kWorkerSizes: 0 for 64 x 64, 1 for 1024 x 768.
    const int32_t width = kWorkerSizes[size][0];
    const int32_t height = kWorkerSizes[size][1];
    YBitmap source = MakeRasterPicture(width / 2, height / 2, true);
    YBitmap target = MakeRasterPicture(width, height, false);
    YDrawerToYBitmap drawer(&target);
    const YRect whole{0, 0, width - 1, height - 1};
    // Both paths read the same part of the source: this rectangle ends at width / 2 - 1, as do the
    // float corners passed to the worker. For width 64 that is 31.
    const YRect sourceArea{0, 0, width / 2 - 1, height / 2 - 1};
    auto ours = [&]
    {
        if (fitted)
            drawer.DrawBitmapFitted(whole, source, sourceArea, 0x04 | 0x20, 255, kBlendAlphaBlend, YPoint{-1, -1});
        else
        {
            // A fresh copy for each pass, so nothing done to the rectangle in the call can carry
            // over to the next one.
            YRect area = whole;
            StretchBlt_AlphaBlend(target, area, source, 0.0f, 0.0f, float(width / 2 - 1), float(height / 2 - 1),
                                  0xFF000000u, 1);
        }
        benchmark::ClobberMemory();
    };
#if defined(CORVALE_HAVE_PIXMAN)
    pixman_image_t* src = RasterPixmanImage(source);
    pixman_transform_t scale;
    // The matrix maps target to source, so enlarging to double size takes the factor 32 / 64 =
    // 0.5.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(width / 2) / width),
                                pixman_double_to_fixed(double(height / 2) / height));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Takes over src together with the target image, so neither is released here.
    PixmanCompositeRow(state, width, height, ours, PIXMAN_OP_OVER, src, nullptr, RasterPixmanImage(target),
                       "pixman OVER bilinear scale");
#else
    RasterRow(state, int64_t(width) * height, ours, nullptr, "");
#endif
}
BENCHMARK_CAPTURE(WorkerStretch, small, 0, false)->Name("BlitWorkers/StretchBltAlphaBlend_64x64");
BENCHMARK_CAPTURE(WorkerStretch, large, 1, false)
    ->Name("BlitWorkers/StretchBltAlphaBlend_1024x768")
    ->Unit(benchmark::kMicrosecond);
// The fitted rows use the sizes of the two rows above, so the difference between them is the cost
// of going through DrawBitmapFitted.
BENCHMARK_CAPTURE(WorkerStretch, fittedSmall, 0, true)->Name("BlitWorkers/DrawBitmapFitted_64x64");
BENCHMARK_CAPTURE(WorkerStretch, fittedLarge, 1, true)
    ->Name("BlitWorkers/DrawBitmapFitted_1024x768")
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace drawer_to_bitmap_bench
