// Speed of the vector kernels: time per sample of the SSE2 and AVX2 bodies beside a plain scalar
// loop and memcpy, at 64, 512 and 8,192 samples. Each row also reports the bytes it moves per
// second, to set against the memcpy rows.
#include "core/threads/YProcessorInfo.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <iterator>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace vector_kernels_bench
{
namespace
{

using bench::Measure;
using bench::RegisterKernel;

// Every buffer holds this many samples plus 64 spare. A larger row size in
// bench::kKernelBenchSizes needs this raised first, because neither the loops nor the kernels are
// given the buffers' length to check against.
constexpr int32_t kMaxSamples = 8192;
// Six is the least that works: the rows use indices 0 to 5, and the channel pointers reach
// data[5].
constexpr int32_t kBufferCount = 6;

// Buffers shared by every row; values in [-1, 1] so that no row slows down on denormals.
struct Buffers
{
    // The alignment applies to the start of the whole array. The later buffers share it because
    // each is 8,256 floats, or 33,024 bytes, which is 516 times 64. A spare that is not a multiple
    // of 16 floats would put data[1] and the rest off the 64-byte boundary.
    alignas(64) float data[kBufferCount][kMaxSamples + 64];
    // These point into this object's own data, so a copied Buffers would still refer to the
    // original's samples.
    const float* channels[4];

    Buffers()
    {
        // The fixed seed starts every run from the same generator state, so that timings from two
        // runs compare like with like.
        std::mt19937 generator(7);
        // The reference keeps the array type, so std::size yields 8,256 and the spare samples are
        // filled too. A plain auto would decay to a pointer and not compile.
        for (auto& buffer : data)
            bench::FillNoise(generator, buffer, std::size(buffer));
        // Channels 0 to 3 are b[2] to b[5], which leaves b[0] free as the destination of the
        // channel sums.
        for (int32_t c = 0; c < 4; ++c)
            channels[c] = data[2 + c];
    }
    // There is no range check: i must lie in 0 to kBufferCount - 1.
    float* operator[](int32_t i) { return data[i]; }
};

// Source of the strided rows: room for the largest row at the largest stride.
const float* StridedSource()
{
    // Filled once, on the first call, and never changed afterwards, so the returned pointer stays
    // valid and the strided rows read the same values.
    static const std::vector<float> source = [] {
        // At 8,192 samples and stride 4 the last index read is 8191 * 4 = 32,764, within the
        // 32,832 values held. A stride above 4 needs a larger factor here.
        std::vector<float> values(static_cast<size_t>(kMaxSamples) * 4 + 64);
        std::mt19937 generator(11);
        bench::FillNoise(generator, values.data(), values.size());
        return values;
    }();
    return source.data();
}

// Built on the first call and then reused. Rows write into these buffers and nothing refills them,
// so a row starts from what earlier rows left in d, y, u and v; no scalar loop here writes x. Two
// rows must not run at the same time on different threads.
Buffers& Shared()
{
    static Buffers buffers;
    return buffers;
}

void RegisterMemcpy()
{
    for (int32_t count : bench::kKernelBenchSizes)
    {
        // The count is captured by value because the row runs long after this loop has ended; a
        // captured reference would dangle.
        benchmark::RegisterBenchmark(("Memcpy/" + std::to_string(count)).c_str(), [=](benchmark::State& state) {
            // Fetched before Measure, so that filling the buffers on first use stays out of the
            // function handed over for timing.
            Buffers& b = Shared();
            // Each sample counts 8 bytes, 4 read and 4 written: a 512-sample row copies 2,048
            // bytes and reports 4,096 per pass. Source and destination are separate buffers, as
            // memcpy requires.
            Measure(state, count, 2 * sizeof(float), [&] { std::memcpy(b[0], b[1], sizeof(float) * count); });
        });
    }
}

// Matched by position to the sources x, y, u and v. With sources in [-1, 1], one pass moves a
// destination sample by at most 0.0065, the sum of the magnitudes.
const float kFourGains[4] = {1e-3f, -2e-3f, 3e-3f, 5e-4f};

// Makes one full pass over d for each source, so d is loaded and stored four times per sample,
// where the kernel gets all four sources in a single call.
void AddFourScaledLoops(float* d, const float* x, const float* y, const float* u, const float* v, int32_t n)
{
    const float* sources[4] = {x, y, u, v};
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < n; ++i)
            d[i] += sources[j][i] * kFourGains[j];
}

// A function of its own because the macro could not take this body: the commas in the braced
// source list would split the macro argument.
void AddFourScaledSources(int32_t level, float* d, const float* x, const float* y, const float* u, const float* v,
                          int32_t n)
{
    // Keep this order the same as in AddFourScaledLoops, since kFourGains pairs with it by index.
    const float* sources[4] = {x, y, u, v};
    YVectorKernels::AddScaledSources.BodyForLevel(level)(d, sources, kFourGains, 4, n);
}

// b[0] is the destination, b[1] to b[5] sources; per-sample weights come from b[4] and b[5].
#define CORVALE_BENCH_KERNEL(name, bytes, scalarLoop, bodyCall)                                              \
    RegisterKernel(                                                                                          \
        name, bytes,                                                                                         \
        [](int32_t n) {                                                                                      \
            Buffers& b = Shared();                                                                           \
            float *d = b[0], *x = b[1], *y = b[2], *u = b[4], *v = b[5];                                     \
            (void)d, (void)x, (void)y, (void)u, (void)v;                                                     \
            scalarLoop;                                                                                      \
        },                                                                                                   \
        [](int32_t level, int32_t n) {                                                                       \
            Buffers& b = Shared();                                                                           \
            float *d = b[0], *x = b[1], *y = b[2], *u = b[4], *v = b[5];                                     \
            (void)d, (void)x, (void)y, (void)u, (void)v;                                                     \
            bodyCall;                                                                                        \
        })

// The second macro argument is bytes per sample: 4 for each float read or written, so an updated
// destination counts 8. Constants appear twice, in the scalar loop and in the kernel call, and
// must change together or the two time different work. Commas outside parentheses split a macro
// argument even within braces, so the bodies declare one variable per statement. The threshold of
// 2.0 lies above the noise in x, which keeps the first row's loop from stopping early.
void RegisterKernels()
{
    using K = YVectorKernels;
    // Threshold test, sign flip, clamps and affine maps. The threshold test scans a quiet block
    // to the end.
    CORVALE_BENCH_KERNEL("AnyAbsAtLeast", 4, {
        bool found = false;
        for (int32_t i = 0; i < n && !found; ++i)
            found = std::fabs(x[i]) >= 2.0f;
        benchmark::DoNotOptimize(found);
    }, benchmark::DoNotOptimize(K::AnyAbsAtLeast.BodyForLevel(level)(x, n, 2.0f)));
    // Repeated passes only flip the sign, so the magnitudes in d stay as they were however often
    // the row runs.
    CORVALE_BENCH_KERNEL("NegateInPlace", 8, for (int32_t i = 0; i < n; ++i) d[i] = -d[i],
                         K::NegateInPlace.BodyForLevel(level)(d, n));
    // floor rounds towards minus infinity, so negative input also lands at or above zero: -0.25
    // gives -0.25 - (-1) = 0.75, where truncation would give -0.25.
    CORVALE_BENCH_KERNEL("FractionalPart", 8, for (int32_t i = 0; i < n; ++i) d[i] = x[i] - std::floor(x[i]),
                         K::FractionalPart.BodyForLevel(level)(d, x, n));
    CORVALE_BENCH_KERNEL("SubtractFromConstant", 8, for (int32_t i = 0; i < n; ++i) d[i] = 1.0f - x[i],
                         K::SubtractFromConstant.BodyForLevel(level)(d, x, n, 1.0f));
    CORVALE_BENCH_KERNEL("Clamp", 8, for (int32_t i = 0; i < n; ++i) d[i] = std::max(std::min(x[i], 0.5f), -0.5f),
                         K::Clamp.BodyForLevel(level)(d, x, n, -0.5f, 0.5f));
    CORVALE_BENCH_KERNEL("OffsetThenScale", 8, for (int32_t i = 0; i < n; ++i) d[i] = (x[i] + 0.5f) * 0.25f,
                         K::OffsetThenScale.BodyForLevel(level)(d, x, n, 0.5f, 0.25f));
    // Inputs from -0.5 to 0 pass through unclamped: -0.25 gives 0.5, while 0.25 gives 1.5 and is
    // cut to 1. The kernel takes offset, scale, low and high in that order.
    CORVALE_BENCH_KERNEL("OffsetScaleClamp", 8,
                         for (int32_t i = 0; i < n; ++i) d[i] = std::max(std::min((x[i] + 0.5f) * 2.0f, 1.0f), 0.0f),
                         K::OffsetScaleClamp.BodyForLevel(level)(d, x, n, 0.5f, 2.0f, 0.0f, 1.0f));
    // The scale comes first here, in the formula and in the arguments, the reverse of
    // OffsetThenScale: an input of 0.5 gives 0.625 here and 0.25 there.
    CORVALE_BENCH_KERNEL("ScaleThenOffset", 8, for (int32_t i = 0; i < n; ++i) d[i] = x[i] * 0.25f + 0.5f,
                         K::ScaleThenOffset.BodyForLevel(level)(d, x, n, 0.25f, 0.5f));

    // Ramps.
    CORVALE_BENCH_KERNEL("FillRamp", 4, {
        double r = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The ramp runs in double and is narrowed per sample, so that thousands of small steps
            // do not pile up float rounding. The value is stored before the step: d[0] is 0 and
            // d[8191] about 0.8191.
            d[i] = static_cast<float>(r);
            r += 1e-4;
        }
    }, K::FillRamp.BodyForLevel(level)(d, n, 0.0, 1e-4));
    CORVALE_BENCH_KERNEL("MultiplyByRamp", 8, {
        double r = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            d[i] = static_cast<float>(r) * x[i];
            r += 1e-4;
        }
    }, K::MultiplyByRamp.BodyForLevel(level)(d, x, n, 0.0, 1e-4));
    CORVALE_BENCH_KERNEL("AddScaledByRamp", 12, {
        double r = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The destination is y, which is why it comes first in the kernel call. It is read,
            // added to and written back, hence 12 bytes with x.
            y[i] += static_cast<float>(r) * x[i];
            r += 1e-4;
        }
    }, K::AddScaledByRamp.BodyForLevel(level)(y, x, n, 0.0, 1e-4));

    // Gains, products and two destinations.
    CORVALE_BENCH_KERNEL("AddScaled", 12, for (int32_t i = 0; i < n; ++i) y[i] += x[i] * 1e-3f,
                         K::AddScaled.BodyForLevel(level)(y, x, n, 1e-3f));
    // Four sources at once (the early taps' pass), against four AddScaled loops.
    CORVALE_BENCH_KERNEL("AddScaledSources4", 24, AddFourScaledLoops(d, x, y, u, v, n),
                         AddFourScaledSources(level, d, x, y, u, v, n));
    // One product stored twice: one read and two writes make 12 bytes. This overwrites u, which
    // later rows read as weights.
    CORVALE_BENCH_KERNEL("ScaleIntoTwo", 12, for (int32_t i = 0; i < n; ++i) d[i] = u[i] = x[i] * 0.5f,
                         K::ScaleIntoTwo.BodyForLevel(level)(d, u, x, n, 0.5f));
    CORVALE_BENCH_KERNEL("AddScaledIntoTwo", 20, {
        for (int32_t i = 0; i < n; ++i)
        {
            // The product is formed once and added to both destinations. With x read and y and u
            // each read and written, that is five floats, or 20 bytes.
            const float p = x[i] * 1e-3f;
            y[i] += p;
            u[i] += p;
        }
    }, K::AddScaledIntoTwo.BodyForLevel(level)(y, u, x, n, 1e-3f));
    CORVALE_BENCH_KERNEL("MultiplyIntoTwo", 16, for (int32_t i = 0; i < n; ++i) d[i] = v[i] = x[i] * y[i],
                         K::MultiplyIntoTwo.BodyForLevel(level)(d, v, x, y, n));
    CORVALE_BENCH_KERNEL("AddProductIntoTwo", 24, {
        for (int32_t i = 0; i < n; ++i)
        {
            // Six floats per sample: x and u are read, d and v are read and written.
            const float p = x[i] * u[i];
            d[i] += p;
            v[i] += p;
        }
    }, K::AddProductIntoTwo.BodyForLevel(level)(d, v, x, u, n));
    CORVALE_BENCH_KERNEL("MultiplyScaled", 12, for (int32_t i = 0; i < n; ++i) d[i] = (x[i] * 0.5f) * y[i],
                         K::MultiplyScaled.BodyForLevel(level)(d, x, y, n, 0.5f));

    // Mixes.
    CORVALE_BENCH_KERNEL("AddScaledProduct", 16, for (int32_t i = 0; i < n; ++i) d[i] += (x[i] * 1e-3f) * y[i],
                         K::AddScaledProduct.BodyForLevel(level)(d, x, y, n, 1e-3f));
    CORVALE_BENCH_KERNEL("WeightedSum", 12, for (int32_t i = 0; i < n; ++i) d[i] = x[i] * 0.3f + y[i] * 0.7f,
                         K::WeightedSum.BodyForLevel(level)(d, x, y, n, 0.3f, 0.7f));
    // The weights add up to 1, so repeated passes draw d towards x instead of letting it grow: the
    // gap between them halves each time.
    CORVALE_BENCH_KERNEL("WeightedSumInPlace", 12, for (int32_t i = 0; i < n; ++i) d[i] = d[i] * 0.5f + x[i] * 0.5f,
                         K::WeightedSumInPlace.BodyForLevel(level)(d, x, n, 0.5f, 0.5f));
    CORVALE_BENCH_KERNEL("WeightedSumPerSample", 20, for (int32_t i = 0; i < n; ++i) d[i] = x[i] * u[i] + y[i] * v[i],
                         K::WeightedSumPerSample.BodyForLevel(level)(d, x, y, n, u, v));
    CORVALE_BENCH_KERNEL("WeightedSumPerSampleInPlace", 20,
                         for (int32_t i = 0; i < n; ++i) d[i] = d[i] * u[i] + x[i] * v[i],
                         K::WeightedSumPerSampleInPlace.BodyForLevel(level)(d, x, n, u, v));
    CORVALE_BENCH_KERNEL("WeightedSumRamped", 12, {
        double ga = 1.0;
        double gb = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The two gains sum to 1 at each sample, a crossfade from x to y. At sample 8,191 they
            // are about 0.1809 and 0.8191. The kernel takes each gain as a start followed by its
            // step.
            d[i] = x[i] * static_cast<float>(ga) + y[i] * static_cast<float>(gb);
            ga -= 1e-4;
            gb += 1e-4;
        }
    }, K::WeightedSumRamped.BodyForLevel(level)(d, x, y, n, 1.0, -1e-4, 0.0, 1e-4));
    // A weight of 0 gives x and a weight of 1 gives y: x = 0.2, y = 0.6 and u = 0.25 give 0.3.
    CORVALE_BENCH_KERNEL("InterpolatePerSample", 16, for (int32_t i = 0; i < n; ++i) d[i] = x[i] + (y[i] - x[i]) * u[i],
                         K::InterpolatePerSample.BodyForLevel(level)(d, x, y, n, u));
    // The reverb allpass's step over its line (v the line, y the input, d the output).
    CORVALE_BENCH_KERNEL("AllpassLine", 16, {
        for (int32_t i = 0; i < n; ++i)
        {
            // The old line value has to be read before v[i] is overwritten below. With v = 0.4 and
            // y = 0.5, delayed is 0.2, h is 0.38, the output is 0.428 and the line keeps 0.38.
            const float delayed = v[i] * 0.5f;
            const float h = y[i] - 0.6f * delayed;
            d[i] = 0.6f * h + delayed;
            // Over repeated passes the line follows v = y - 0.3 * v, whose factor is below 1 in
            // magnitude, so it settles instead of growing.
            v[i] = h;
        }
    }, K::AllpassLine.BodyForLevel(level)(v, y, d, n, 0.6f, 0.5f));
    CORVALE_BENCH_KERNEL("AddInPlace", 12, for (int32_t i = 0; i < n; ++i) d[i] += x[i],
                         K::AddInPlace.BodyForLevel(level)(d, x, n));

    // Powers, channel sums, mid/side and complex products (n counts samples; n / 2 pairs).
    CORVALE_BENCH_KERNEL("MultiplyConjugate", 12, {
        for (int32_t k = 0; k < n / 2; ++k)
        {
            // Multiplies x by the conjugate of y, with real parts at even and imaginary parts at
            // odd indices. For x = 1 + 2i and y = 3 + 4i the result is 11 + 2i. Swapping x and y
            // would flip the sign of the imaginary part.
            const float re = y[2 * k] * x[2 * k] + y[2 * k + 1] * x[2 * k + 1];
            const float im = y[2 * k] * x[2 * k + 1] - y[2 * k + 1] * x[2 * k];
            d[2 * k] = re;
            d[2 * k + 1] = im;
        }
    }, K::MultiplyConjugate.BodyForLevel(level)(d, x, y, n / 2));
    CORVALE_BENCH_KERNEL("FourthPower", 8, for (int32_t i = 0; i < n; ++i) d[i] = (x[i] * x[i]) * (x[i] * x[i]),
                         K::FourthPower.BodyForLevel(level)(d, x, n));
    CORVALE_BENCH_KERNEL("ChannelPowerSum2", 12, for (int32_t i = 0; i < n; ++i) d[i] = x[i] * x[i] + y[i] * y[i],
                         K::ChannelPowerSum.BodyForLevel(level)(d, b.channels, 2, n));
    CORVALE_BENCH_KERNEL("ChannelPowerSumScaled4", 20, {
        for (int32_t i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int32_t c = 0; c < 4; ++c)
                sum += b.channels[c][i] * b.channels[c][i];
            // Scaling by a quarter after the sum gives the mean power of the four channels:
            // squares of 1, 1, 0 and 0 give 0.5.
            d[i] = sum * 0.25f;
        }
    }, K::ChannelPowerSumScaled.BodyForLevel(level)(d, b.channels, 4, n, 0.25f));
    CORVALE_BENCH_KERNEL("MidSideEncode", 16, {
        for (int32_t i = 0; i < n; ++i)
        {
            const float l = x[i];
            const float r = y[i];
            // The half is applied here and not in MidSideDecode, so that the two undo each other:
            // 0.8 and 0.2 encode to 0.5 and 0.3, whose sum and difference are 0.8 and 0.2 again.
            d[i] = (l + r) * 0.5f;
            u[i] = (l - r) * 0.5f;
        }
    }, K::MidSideEncode.BodyForLevel(level)(d, u, x, y, n));
    CORVALE_BENCH_KERNEL("MidSideDecode", 16, {
        for (int32_t i = 0; i < n; ++i)
        {
            const float l = x[i];
            const float r = y[i];
            d[i] = l + r;
            u[i] = l - r;
        }
    }, K::MidSideDecode.BodyForLevel(level)(d, u, x, y, n));

    // Pair splitting and strided moves (n counts destination samples).
    CORVALE_BENCH_KERNEL("DeinterleavePairs", 8, {
        for (int32_t i = 0; i < n / 2; ++i)
        {
            // Here n counts the floats of x, and d and u receive n / 2 each: at n = 64, d takes
            // x[0] to x[62] by twos and u the odd ones. The kernel is passed n itself, unlike
            // MultiplyConjugate, which is passed the pair count.
            d[i] = x[2 * i];
            u[i] = x[2 * i + 1];
        }
    }, K::DeinterleavePairs.BodyForLevel(level)(d, u, x, n));
    // Strided rows: n destination samples from n x stride source samples, so that the time per
    // sample and the bytes (stride source values read and one destination value written, also
    // read when accumulating) count what each output costs.
    for (int32_t stride : {2, 4})
    {
        const std::string suffix = "x" + std::to_string(stride);
        // Registered directly because the macro's lambdas capture nothing and these need the
        // stride. It is captured by value, since the loop variable is gone when the rows run.
        // Stride 2 reports 12 bytes per sample and stride 4 reports 20.
        RegisterKernel(
            "GatherStrided" + suffix, 4 * (stride + 1),
            [stride](int32_t n) {
                // The shared buffers hold 8,256 samples each, too few for 8,192 outputs at stride
                // 2 or 4, so these rows read the longer source.
                const float* src = StridedSource();
                float* dst = Shared()[0];
                for (int32_t i = 0; i < n; ++i)
                    dst[i] = src[i * stride];
            },
            [stride](int32_t level, int32_t n) {
                K::GatherStrided.BodyForLevel(level)(Shared()[0], StridedSource(), n, stride);
            });
        // One more float than the gather, for reading the destination back: 16 bytes at stride 2
        // and 24 at stride 4.
        RegisterKernel(
            "AccumulateStrided" + suffix, 4 * (stride + 2),
            [stride](int32_t n) {
                const float* src = StridedSource();
                float* dst = Shared()[0];
                for (int32_t i = 0; i < n; ++i)
                    dst[i] += src[i * stride];
            },
            [stride](int32_t level, int32_t n) {
                K::AccumulateStrided.BodyForLevel(level)(Shared()[0], StridedSource(), n, stride);
            });
    }
}

#undef CORVALE_BENCH_KERNEL

// The initialiser runs during static initialisation, which registers the rows before main starts,
// the memcpy rows first. The value itself carries no information; the variable exists for that
// side effect.
const bool registered = [] {
    RegisterMemcpy();
    RegisterKernels();
    return true;
}();

} // namespace
} // namespace vector_kernels_bench
} // namespace corvale
