/*
 * Times bitmap stretching, rotation, halving and colour adjustment on one generated 512 x 512
 * picture. A row kind selects the target size, our transform and, where pixman is built in, the
 * matching pixman job, so the three choices have to agree. Our rows time the transform in the
 * loop, then time both sides again for the ratio in the label; the pixman rows run the same job
 * alone. The adjustment is set beside a memcpy of the same number of bytes.
 */
#include "gui/YBitmap.h"
#include "gui/YImageAdjustment.h"
#include "gui/raster/YBitmapScaling.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(CORVALE_HAVE_PIXMAN)
#include <pixman.h>

#endif

namespace bitmap_transforms_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kTransformSide = 512;

// Red is the low byte of x, green that of y and blue that of x * y: x = 300, y = 2 gives
// 0xFF2C0258. Alpha is 255 throughout, where straight and premultiplied colours are the same, so
// pixman reads the pixels as we do.
YBitmap MakeTransformPicture()
{
    YBitmap bitmap(kTransformSide, kTransformSide);
    uint32_t* pixels = bitmap.GetPixels();
    for (int32_t y = 0; y < kTransformSide; ++y)
        for (int32_t x = 0; x < kTransformSide; ++x)
            pixels[y * kTransformSide + x] =
                0xFF000000u | (uint32_t(x) & 0xFF) << 16 | (uint32_t(y) & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
    return bitmap;
}

#if defined(CORVALE_HAVE_PIXMAN)
enum class PixmanTransform
{
    Bilinear,
    Cubic,
    Rotate,
    Halve,
};

// pixman doing the same transform between images over the same pixel memory.
struct PixmanJob
{
    // The images wrap the bitmaps' own pixels without copying, with rows of width * 4 bytes and no
    // padding. Both bitmaps therefore have to outlive the job.
    PixmanJob(YBitmap& source, YBitmap& target, PixmanTransform kind, float angle)
    {
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, source.GetWidth(), source.GetHeight(), source.GetPixels(),
                                       source.GetWidth() * 4);
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.GetWidth(), target.GetHeight(), target.GetPixels(),
                                       target.GetWidth() * 4);
        width = target.GetWidth();
        height = target.GetHeight();
        // A pixman transform maps target coordinates to source coordinates, so the factor is
        // source over target: 512 / 768 = 0.667 enlarges, 512 / 256 = 2 halves.
        const double sx = double(source.GetWidth()) / target.GetWidth();
        const double sy = double(source.GetHeight()) / target.GetHeight();
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        if (kind == PixmanTransform::Rotate)
        {
            const double half = kTransformSide / 2.0;
            // The steps apply to a target point in this order: the centre (256, 256) moves to the
            // origin, the point is rotated, and the centre moves back. Without the two
            // translations the picture would turn about its top left corner. The null argument is
            // the inverse matrix, which is not needed.
            pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(-half), pixman_double_to_fixed(-half));
            pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(angle)),
                                    pixman_double_to_fixed(std::sin(angle)));
            pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(half), pixman_double_to_fixed(half));
        }
        else
        {
            pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
        }
        // pixman keeps its own copy of the matrix, so the local one may go out of scope.
        pixman_image_set_transform(src, &transform);
        if (kind == PixmanTransform::Cubic || kind == PixmanTransform::Halve)
        {
            int count = 0;
            const bool cubic = kind == PixmanTransform::Cubic;
            // The kernels come in the order reconstruction x and y, then sampling x and y. Cubic
            // has the cubic kernel as its sampling pair, halving has the box as its reconstruction
            // pair, and the impulse fills the other pair.
            pixman_fixed_t* params = pixman_filter_create_separable_convolution(
                &count, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy),
                cubic ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_BOX, cubic ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_BOX,
                cubic ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_IMPULSE,
                cubic ? PIXMAN_KERNEL_CUBIC : PIXMAN_KERNEL_IMPULSE, 1, 1);
            pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
            // The caller owns the parameter array, and pixman has copied it by now.
            free(params);
        }
        else
        {
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        }
    }
    // Releases the image objects only; the pixel memory stays with the bitmaps.
    ~PixmanJob()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    // SRC overwrites the target, so each run does the same work whatever the last one left.
    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height); }

    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
#endif

// Exists without pixman too, unlike PixmanTransform, because our own rows are always registered.
enum TransformRowKind : int
{
    kStretchBilinear,
    kStretchCubic,
    kRotate,
    kHalve,
};

// std::cos and std::sin take this as radians, about 28.6 degrees.
constexpr float kTransformAngle = 0.5f;

// The target of a row: stretches enlarge by 1.5, the rotation keeps the size, halving halves.
YBitmap MakeTransformTarget(int kind)
{
    if (kind == kHalve)
        return YBitmap(kTransformSide / 2, kTransformSide / 2);
    if (kind == kRotate)
        return YBitmap(kTransformSide, kTransformSide);
    // Multiplied before dividing: 512 * 3 / 2 is 768, whereas 3 / 2 on its own would be 1 in
    // integers.
    return YBitmap(kTransformSide * 3 / 2, kTransformSide * 3 / 2);
}

void RunOurTransform(int kind, const YBitmap& source, YBitmap& target)
{
    const uint32_t opaque = 0xFFFFFFFFu;
    const float last = float(kTransformSide - 1);
    // Rectangles include their last row and column, hence the - 1 here and the 511 in last.
    YRect whole{0, 0, target.GetWidth() - 1, target.GetHeight() - 1};
    switch (kind)
    {
    case kStretchBilinear:
        StretchCopy(target, whole, source, 0, 0, last, last, &opaque, 1);
        break;
    case kStretchCubic:
        StretchCopy(target, whole, source, 0, 0, last, last, &opaque, 2);
        break;
    case kRotate:
        RotateFrom(target, whole, source, 0, 0, last, last, kTransformAngle, &opaque);
        break;
    default:
        target.HalveFrom(source);
        break;
    }
}

#if defined(CORVALE_HAVE_PIXMAN)
// A new row kind needs its own case here, in RunOurTransform and in MakeTransformTarget. Without
// one the first two fall back to halving, while the target is still made 768 x 768.
PixmanTransform PixmanKindOf(int kind)
{
    switch (kind)
    {
    case kStretchBilinear: return PixmanTransform::Bilinear;
    case kStretchCubic: return PixmanTransform::Cubic;
    case kRotate: return PixmanTransform::Rotate;
    default: return PixmanTransform::Halve;
    }
}
#endif

// Ours: one transform of the 512 x 512 picture; the label gives the time against pixman's.
void BitmapTransformRow(benchmark::State& state, int kind)
{
    const YBitmap source = MakeTransformPicture();
    YBitmap target = MakeTransformTarget(kind);
    for (auto _ : state)
    {
        RunOurTransform(kind, source, target);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    // Items are target pixels: 589,824 for a stretch, 262,144 for the rotation, 65,536 for
    // halving.
    state.SetItemsProcessed(int64_t(state.iterations()) * target.GetWidth() * target.GetHeight());
#if defined(CORVALE_HAVE_PIXMAN)
    // pixman gets its own pair of bitmaps: the job takes a source that is not const, and it must
    // not write into our target.
    YBitmap pixmanSource = MakeTransformPicture();
    YBitmap pixmanTarget = MakeTransformTarget(kind);
    PixmanJob job(pixmanSource, pixmanTarget, PixmanKindOf(kind), kTransformAngle);
    const double ours = bench::TimedNanoseconds([&] { RunOurTransform(kind, source, target); }, 20);
    const double theirs = bench::TimedNanoseconds([&] { job.Run(); }, 20);
    state.SetLabel(bench::RatioLabel(ours, theirs, "pixman"));
#else
    state.SetLabel("pixman not available");
#endif
}
BENCHMARK_CAPTURE(BitmapTransformRow, StretchCopyBilinear_512_to_768, int(kStretchBilinear))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BitmapTransformRow, StretchCopyCubic_512_to_768, int(kStretchCubic))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BitmapTransformRow, RotateFrom_512, int(kRotate))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BitmapTransformRow, HalveFrom_512, int(kHalve))->Unit(benchmark::kMicrosecond);

#if defined(CORVALE_HAVE_PIXMAN)
// The yardstick alone: pixman's composite doing the same transform.
void PixmanTransformRow(benchmark::State& state, int kind)
{
    YBitmap source = MakeTransformPicture();
    YBitmap target = MakeTransformTarget(kind);
    PixmanJob job(source, target, PixmanKindOf(kind), kTransformAngle);
    for (auto _ : state)
    {
        job.Run();
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * target.GetWidth() * target.GetHeight());
}
BENCHMARK_CAPTURE(PixmanTransformRow, Bilinear_512_to_768, int(kStretchBilinear))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanTransformRow, CatmullRom_512_to_768, int(kStretchCubic))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanTransformRow, Rotate_512, int(kRotate))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PixmanTransformRow, BoxHalve_512, int(kHalve))->Unit(benchmark::kMicrosecond);
#endif

// A skin image recoloured: colourise, brightness and contrast, hue and saturation, in MPix/s
// beside a plain copy of the same bytes.
void BM_ApplyAdjustment_512(benchmark::State& state)
{
    const YBitmap picture = MakeTransformPicture();
    YBitmap bitmap(picture);
    YImageAdjustment adjustment;
    adjustment.enabled = true;
    adjustment.color = 0x80FF8000u;
    adjustment.brightness = 0.1;
    adjustment.contrast = 1.2;
    adjustment.saturation = 0.3;
    adjustment.hue = 0.1;
    for (auto _ : state)
    {
        // Works in place, so each pass adjusts the result of the one before; picture keeps the
        // original for the memcpy.
        bitmap.ApplyAdjustment(adjustment);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    const int64_t pixels = int64_t(kTransformSide) * kTransformSide;
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    std::vector<uint32_t> copy(static_cast<size_t>(pixels));
    const double ours = bench::TimedNanoseconds([&] { bitmap.ApplyAdjustment(adjustment); }, 5);
    const double plain = bench::TimedNanoseconds(
        [&] {
            std::memcpy(copy.data(), picture.GetPixels(), size_t(pixels) * 4);
            benchmark::DoNotOptimize(copy.data());
        },
        50);
    char label[96];
    // Pixels per nanosecond times 1,000 are millions of pixels per second: 262,144 pixels in 1 ms
    // read as 262 MPix/s.
    std::snprintf(label, sizeof label, "%.1f MPix/s, memcpy %.0f MPix/s", pixels / ours * 1e3, pixels / plain * 1e3);
    state.SetLabel(label);
}
BENCHMARK(BM_ApplyAdjustment_512)->Unit(benchmark::kMicrosecond);

// The yardstick of the adjustment as a row of its own: 512 * 512 * 4 bytes, 1 MiB in each pass.
void BM_MemcpySameBytes_512(benchmark::State& state)
{
    const YBitmap picture = MakeTransformPicture();
    std::vector<uint32_t> copy(size_t(kTransformSide) * kTransformSide);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), picture.GetPixels(), copy.size() * 4);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_MemcpySameBytes_512)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace bitmap_transforms_bench
