/*
 * Times decoding into a bitmap: a YIMG image and a PNG read from memory, and row deltas decoded on
 * a strip. The two image benchmarks encode the same generated picture once before the timed loop;
 * a pass then attaches a new stream to those bytes, so encoding stays out of the measurement. The
 * target bitmap is made outside the loop and reused. Rates count decoded bytes, four per pixel,
 * whatever the packed size.
 */
#include "gui/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bitmap_bench
{

using namespace corvale;

namespace
{

// A 256 x 256 skin-like picture: smooth gradients with a soft alpha edge.
YBitmap MakePicture()
{
    YBitmap bitmap(256, 256);
    uint32_t* pixels = bitmap.GetPixels();
    // Alpha is twice x + y capped at 255: 0 in the top left corner, 254 where x + y is 127, and
    // 255 from 128 on.
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            pixels[y * 256 + x] = (std::min(255u, (x + y) * 2) << 24) | (x << 16) | (y << 8) | ((x ^ y) & 0xFF);
    return bitmap;
}

std::vector<uint8_t> MakeYimgType0(const YBitmap& picture)
{
    YMemoryStream packed;
    YZlibStream deflater;
    deflater.Init(&packed, true, YZlibStream::kBestQuality);
    deflater.Write(picture.GetPixels(), int64_t(picture.GetWidth()) * picture.GetHeight() * 4);
    // The header below stores the packed size, so the deflater has to flush its last bytes first.
    deflater.Finish();
    deflater.Terminate();
    std::vector<uint8_t> image = {'Y', 'I', 'M', 'G'};
    // Writes the low byte first: 256 becomes 0, 1, 0, 0 and -1 becomes four bytes of 255.
    auto append = [&](int32_t value) {
        for (int i = 0; i < 4; ++i)
            image.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    for (int32_t value : {picture.GetWidth(), picture.GetHeight(), 0, 0, int32_t(packed.GetSize()), 0, -1, -1})
        append(value);
    image.insert(image.end(), packed.GetData(), packed.GetData() + packed.GetSize());
    return image;
}

void BM_LoadYIMGType0_256x256(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeYimgType0(MakePicture());
    YBitmap bitmap;
    for (auto _ : state)
    {
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(image.data()), int64_t(image.size()));
        bitmap.LoadYIMG(stream);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_LoadYIMGType0_256x256);

void BM_ReadPNG_256x256(benchmark::State& state)
{
    YMemoryStream png;
    MakePicture().WritePNG(png);
    YBitmap bitmap;
    for (auto _ : state)
    {
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(png.GetData()), png.GetSize());
        bitmap.ReadPNG(stream);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_ReadPNG_256x256);

// A knob film strip: 128 square frames of 64 x 64, decoded frame against frame.
void BM_DecodeRowDeltas_64x8192(benchmark::State& state)
{
    YBitmap strip(64, 64 * 128);
    for (auto _ : state)
    {
        // The strip is not refilled, so a pass works on what the pass before left in it.
        strip.DecodeRowDeltas(64);
        benchmark::DoNotOptimize(strip.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64 * 64 * 128 * 4);
}
BENCHMARK(BM_DecodeRowDeltas_64x8192);

} // namespace

} // namespace bitmap_bench
