// Speed of the double-precision, panorama, width, buffer, modulation and resampling kernels:
// time per sample of the SSE2 and AVX2 bodies beside a plain scalar loop, at 64, 512 and 8,192
// samples. Each row also reports the bytes it moves per second, to set against the Memcpy rows of
// YVectorKernelsBench.cpp.
#include "core/threads/YProcessorInfo.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace corvale
{
namespace vector_kernels2_bench
{
namespace
{

using bench::Measure;
using bench::RegisterKernel;

// The longest row length; the buffers below are sized from it.
constexpr int32_t kMaxSamples = 8192;

// Buffers shared by every row; values in [-1, 1] so that no row slows down on denormals. The
// double buffers hold interleaved pairs of kMaxSamples too.
struct Buffers
{
    // Each float buffer takes 8,256 * 4 = 33,024 bytes, a multiple of 64, so every one of them
    // starts on a 64-byte boundary and not just the first. The 64 spare values also give the cubic
    // reads room past the last sample. The double buffers keep the same alignment at 131,584 bytes
    // each.
    alignas(64) float floats[6][kMaxSamples + 64];
    alignas(64) double doubles[3][2 * kMaxSamples + 64];

    // One generator with a fixed seed runs through all buffers in turn, so their contents differ
    // from each other but repeat from run to run. The spare values at the end are filled too.
    Buffers()
    {
        std::mt19937 generator(11);
        for (auto& buffer : floats)
            bench::FillNoise(generator, buffer, std::size(buffer));
        for (auto& buffer : doubles)
            bench::FillNoise(generator, buffer, std::size(buffer));
    }
    float* operator[](int32_t i) { return floats[i]; }
    double* Doubles(int32_t i) { return doubles[i]; }
};

// Built on the first call and kept for the whole process, so what one row writes is what later
// rows find. Float buffers 2, 3 and 4 are only read by the loops here; 0 and 1 serve as outputs.
Buffers& Shared()
{
    static Buffers buffers;
    return buffers;
}

void RegisterDoubleKernels()
{
    // The number after each name is the bytes moved per sample, counting reads and writes: 8 here
    // for one double written, 16 where one is also read. The first lambda is the plain loop, the
    // second runs the body of a given level with the same constants.
    RegisterKernel(
        "FillRampDouble", 8,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            double value = 0.25;
            for (int32_t i = 0; i < n; ++i)
            {
                dst[i] = value;
                value += 1e-4;
            }
            // Keeps the running value alive, as the other lambda does with the value its kernel
            // returns.
            benchmark::DoNotOptimize(value);
        },
        [](int32_t level, int32_t n) {
            benchmark::DoNotOptimize(
                YVectorKernels::FillRampDouble.BodyForLevel(level)(Shared().Doubles(0), n, 0.25, 1e-4));
        });
    RegisterKernel(
        "ClampDouble", 16,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            const double* src = Shared().Doubles(1);
            // The inner min applies the upper limit and the outer max the lower one: 0.8 becomes
            // 0.5 and -0.9 becomes -0.5. The kernel takes the limits in the order low, high.
            for (int32_t i = 0; i < n; ++i)
                dst[i] = std::max(std::min(src[i], 0.5), -0.5);
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::ClampDouble.BodyForLevel(level)(Shared().Doubles(0), Shared().Doubles(1), n, -0.5,
                                                            0.5);
        });
    RegisterKernel(
        "ScaleThenOffsetDouble", 16,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            const double* src = Shared().Doubles(1);
            for (int32_t i = 0; i < n; ++i)
                dst[i] = src[i] * 0.5 + 0.25;
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::ScaleThenOffsetDouble.BodyForLevel(level)(Shared().Doubles(0),
                                                                      Shared().Doubles(1), n, 0.5, 0.25);
        });
    RegisterKernel(
        "FourthPowerDouble", 16,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            const double* src = Shared().Doubles(1);
            for (int32_t i = 0; i < n; ++i)
                dst[i] = (src[i] * src[i]) * (src[i] * src[i]);
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::FourthPowerDouble.BodyForLevel(level)(Shared().Doubles(0), Shared().Doubles(1),
                                                                  n);
        });
    // Two doubles read and two written make 32 bytes. The exchange is in place, so an odd number
    // of calls leaves buffers 0 and 1 trading contents for the rows that follow.
    RegisterKernel(
        "SwapDouble", 32,
        [](int32_t n) {
            double *a = Shared().Doubles(0), *b = Shared().Doubles(1);
            for (int32_t i = 0; i < n; ++i)
                std::swap(a[i], b[i]);
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::SwapDouble.BodyForLevel(level)(Shared().Doubles(0), Shared().Doubles(1), n);
        });
    // One sample is one (x, y) pair here.
    RegisterKernel(
        "Normalize2DDouble", 32,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            const double* src = Shared().Doubles(1);
            for (int32_t k = 0; k < n; ++k)
            {
                // n counts pairs, so 2 * n doubles are read and written; this is why the double
                // buffers hold twice kMaxSamples.
                const double x = src[2 * k], y = src[2 * k + 1];
                // The floor on the squared length prevents a division by zero: (0, 0) gets a scale
                // of 1e5 and stays (0, 0). An ordinary pair such as (0.3, 0.4) has length 0.5, so
                // a scale of 2 gives (0.6, 0.8).
                const double s = 1.0 / std::sqrt(std::max(x * x + y * y, 1e-10));
                dst[2 * k] = x * s;
                dst[2 * k + 1] = y * s;
            }
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::Normalize2DDouble.BodyForLevel(level)(Shared().Doubles(0), Shared().Doubles(1),
                                                                  n);
        });
    RegisterKernel(
        "Rotate90Double", 32,
        [](int32_t n) {
            double* dst = Shared().Doubles(0);
            const double* src = Shared().Doubles(1);
            for (int32_t k = 0; k < n; ++k)
            {
                const double x = src[2 * k], y = src[2 * k + 1];
                // A quarter turn counterclockwise: (1, 0) becomes (0, 1).
                dst[2 * k] = -y;
                dst[2 * k + 1] = x;
            }
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::Rotate90Double.BodyForLevel(level)(Shared().Doubles(0), Shared().Doubles(1), n);
        });
}

// The panorama mix of one sample in plain C++, for the scalar rows.
inline void ScalarPan(float& out1, float& out2, float a, float b, float gain, float position)
{
    // In c11 to c22 the first digit is the input and the second the output. Panning moves one
    // input across and leaves the other alone: gain 0.9 at position 0.3 gives c11 = 0.63, c12 =
    // 0.27, c21 = 0 and c22 = 0.9. At -0.5 the second input is split instead, 0.45 to each side.
    // Each input's two shares add up to gain, and position 0 passes both straight through.
    const float c11 = position >= 0.0f ? (1.0f - position) * gain : gain;
    const float c21 = position >= 0.0f ? 0.0f : -position * gain;
    const float c12 = position >= 0.0f ? position * gain : 0.0f;
    const float c22 = position >= 0.0f ? gain : (1.0f + position) * gain;
    out1 += a * c11 + b * c21;
    out2 += a * c12 + b * c22;
}

// The pan rows add into their outputs: each sample reads both inputs and both outputs (and the
// gain where there is one) and writes both outputs.
void RegisterStereoKernels()
{
    // Six floats per sample make the 24 bytes. Nothing clears the outputs between calls, so
    // buffers 0 and 1 go on accumulating.
    RegisterKernel(
        "PanStereo", 24,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
                ScalarPan(b[0][i], b[1][i], b[2][i], b[3][i], 0.9f, 0.3f);
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            // The last argument is the per-sample gain buffer: nullptr here, b[4] in the rows
            // whose plain loop multiplies by g.
            YVectorKernels::PanStereo.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.9f, 0.3f, true,
                                                          nullptr);
        });
    RegisterKernel(
        "PanStereoRamp", 24,
        [](int32_t n) {
            Buffers& b = Shared();
            float gain = 0.9f, position = -0.5f;
            // Scaling the step by the length makes every row sweep from -0.5 to 0.5 and cross zero
            // halfway, so both sides of ScalarPan's conditions are used equally. For 64 samples
            // the step is 0.015625 and sample 32 sits at 0.
            const float positionStep = 1.0f / static_cast<float>(n);
            for (int32_t i = 0; i < n; ++i)
            {
                ScalarPan(b[0][i], b[1][i], b[2][i], b[3][i], gain, position);
                gain += 1e-6f;
                position += positionStep;
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::PanStereoRamp.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.9f, 1e-6f, -0.5f,
                                                              1.0f / static_cast<float>(n), true, nullptr);
        });
    RegisterKernel(
        "PanStereoLawRamp", 28,
        [](int32_t n) {
            Buffers& b = Shared();
            float gain = 0.9f, position = -0.5f, law = 0.7f;
            const float positionStep = 1.0f / static_cast<float>(n);
            for (int32_t i = 0; i < n; ++i)
            {
                // The law factor is 1 in the centre and reaches law at either extreme. At the
                // start, with law 0.7 and position -0.5, it is 1 - 0.3 * 0.5 = 0.85.
                const float s = (law - 1.0f) * std::fabs(position) + 1.0f;
                // This extra read is the difference between 28 bytes here and 24 in the rows
                // without a gain buffer.
                const float g = b[4][i];
                ScalarPan(b[0][i], b[1][i], g * b[2][i], g * b[3][i], gain * s, position);
                gain += 1e-6f;
                position += positionStep;
                law += 1e-6f;
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::PanStereoLawRamp.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.9f, 1e-6f,
                                                                 -0.5f, 1.0f / static_cast<float>(n), 0.7f,
                                                                 1e-6f, true, b[4]);
        });
    // The outputs are overwritten, not added to, so a sample costs two reads and two writes: 16
    // bytes.
    RegisterKernel(
        "StereoWidth", 16,
        [](int32_t n) {
            Buffers& b = Shared();
            // These equal (1 + 0.8) / 2 and (1 - 0.8) / 2 for the width of 0.8 given to the
            // kernel. They add up to 1, so identical channels pass unchanged.
            const float direct = 0.9f, cross = 0.1f;
            for (int32_t i = 0; i < n; ++i)
            {
                const float x1 = b[2][i], x2 = b[3][i];
                b[0][i] = x1 * direct + x2 * cross;
                b[1][i] = x1 * cross + x2 * direct;
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::StereoWidth.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.8f, true);
        });
    RegisterKernel(
        "StereoWidthRamp", 16,
        [](int32_t n) {
            Buffers& b = Shared();
            double width = 0.5;
            for (int32_t i = 0; i < n; ++i)
            {
                // Normalises the pair so that direct² + cross² is 1 at any width. Width 1 gives 1
                // and 0, width 0 gives 0.707 for both, and the starting 0.5 gives about 0.949 and
                // 0.316. As the width moves with each sample, the root and the division cannot be
                // hoisted out of the loop.
                const double k = 0.5 / std::sqrt(width * width * 0.5 + 0.5);
                const float direct = static_cast<float>((width + 1.0) * k);
                const float cross = static_cast<float>((1.0 - width) * k);
                const float x1 = b[2][i], x2 = b[3][i];
                b[0][i] = x1 * direct + x2 * cross;
                b[1][i] = x1 * cross + x2 * direct;
                width += 1e-5;
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::StereoWidthRamp.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.5, 1e-5, true);
        });
    RegisterKernel(
        "PanStereoWidth", 28,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
            {
                // One gain value scales both inputs before the pan, so it changes the level
                // without shifting the balance.
                const float g = b[4][i];
                ScalarPan(b[0][i], b[1][i], g * b[2][i], g * b[3][i], 0.9f, 0.3f);
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::PanStereoWidth.BodyForLevel(level)(b[0], b[1], b[2], b[3], n, 0.9f, 0.3f, 0.7f,
                                                               true, b[4]);
        });
}

void RegisterBufferKernels()
{
    RegisterKernel(
        "Swap", 16,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
                std::swap(b[0][i], b[1][i]);
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::Swap.BodyForLevel(level)(b[0], b[1], n);
        });
    RegisterKernel(
        "CenteredMovingAverage", 8,
        [](int32_t n) {
            Buffers& b = Shared();
            const float* src = b[1];
            float* dst = b[0];
            // A running sum costs one addition and one subtraction per sample whatever the window
            // length. It is kept in double because rounding errors from values added and later
            // removed stay in the sum.
            double sum = 0.0;
            for (int32_t i = 0; i < n; ++i)
            {
                sum += src[i];
                // Drops the value that leaves the nine-sample window: at i = 9 the sum covers
                // src[1] to src[9]. The first eight outputs have fewer values but are still
                // divided by 9.
                if (i >= 9)
                    sum -= src[i - 9];
                dst[i] = static_cast<float>(sum) * (1.0f / 9.0f);
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::CenteredMovingAverage.BodyForLevel(level)(b[0], b[1], n, 9, true);
        });
    RegisterKernel(
        "MultiplyGeometricRamp", 8,
        [](int32_t n) {
            Buffers& b = Shared();
            // Held in double because each step multiplies the previous result and carries its
            // error on. Over 8,192 samples the factor falls only to about 0.44, so it stays far
            // from the denormal range.
            double power = 1.0;
            for (int32_t i = 0; i < n; ++i)
            {
                b[0][i] = static_cast<float>(b[1][i] * power);
                power *= 0.9999;
            }
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::MultiplyGeometricRamp.BodyForLevel(level)(b[0], b[1], n, 0.9999);
        });
}

void RegisterModulationKernels()
{
    RegisterKernel(
        "CombineAddConstant", 8,
        [](int32_t n) {
            float* x = Shared()[0];
            // The product is taken once outside the loop. At 5e-7 per call, the in-place buffer
            // drifts slowly over many iterations.
            const float product = 0.5f * 1e-6f;
            for (int32_t i = 0; i < n; ++i)
                x[i] += product;
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::CombineAddConstant.BodyForLevel(level)(Shared()[0], n, 0.5f, 1e-6f);
        });
    RegisterKernel(
        "CombineMaxConstant", 8,
        [](int32_t n) {
            float* x = Shared()[0];
            for (int32_t i = 0; i < n; ++i)
                x[i] += 0.3f * (std::max(0.1f, x[i]) - x[i]);
        },
        [](int32_t level, int32_t n) {
            YVectorKernels::CombineMaxConstant.BodyForLevel(level)(Shared()[0], n, 0.1f, 0.3f);
        });
    RegisterKernel(
        "CombineMultiplyBuffer", 12,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
                b[0][i] += 0.3f * (b[1][i] * b[0][i] - b[0][i]);
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::CombineMultiplyBuffer.BodyForLevel(level)(b[0], b[1], n, 0.3f);
        });
    RegisterKernel(
        "CombineSubtractBuffer", 12,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
                b[0][i] -= b[1][i] * 1e-6f;
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::CombineSubtractBuffer.BodyForLevel(level)(b[0], b[1], n, 1e-6f);
        });
    RegisterKernel(
        "CombineMinBuffer", 12,
        [](int32_t n) {
            Buffers& b = Shared();
            for (int32_t i = 0; i < n; ++i)
                b[0][i] += 0.3f * (std::min(b[1][i], b[0][i]) - b[0][i]);
        },
        [](int32_t level, int32_t n) {
            Buffers& b = Shared();
            YVectorKernels::CombineMinBuffer.BodyForLevel(level)(b[0], b[1], n, 0.3f);
        });
}

// The Catmull-Rom read of one position in plain C++, for the scalar rows (no clamping needed:
// the rows read well inside the source).
inline float ScalarCubic(const float* src, double position)
{
    // Truncation equals rounding down only for positions that are not negative, and src[k - 1]
    // needs a position of at least 1. Position 2.46 gives k = 2 and t = 0.46, and reads src[1] to
    // src[4].
    const auto k = static_cast<int64_t>(position);
    // The whole part is removed in double before narrowing. Near 8,000 a float resolves only steps
    // of 1/2048, so narrowing the position first would coarsen t.
    const float t = static_cast<float>(position - static_cast<double>(k));
    const float s0 = src[k - 1], s1 = src[k], s2 = src[k + 1], s3 = src[k + 2];
    // The cubic in nested form. It gives exactly s1 at t = 0 and, apart from rounding, s2 at t =
    // 1, so neighbouring segments join without a jump.
    return s1 + t * (0.5f * (s2 - s0) + t * ((s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3) +
                                             t * 0.5f * ((s3 - s0) + 3.0f * (s1 - s2))));
}

void RegisterResampleKernels()
{
    // With step 1 every position is whole and t stays 0; with 0.73 the fraction changes from
    // sample to sample and the reads advance unevenly.
    for (const double step : {1.0, 0.73})
    {
        const std::string name = step == 1.0 ? "ResampleReadCubic(step 1)" : "ResampleReadCubic(step 0.73)";
        RegisterKernel(
            name, 8,
            [step](int32_t n) {
                Buffers& b = Shared();
                // Starts at 1 so that the first read, src[k - 1], is src[0].
                double position = 1.0;
                for (int32_t i = 0; i < n; ++i)
                {
                    b[0][i] = ScalarCubic(b[1], position);
                    position += step;
                }
            },
            [step](int32_t level, int32_t n) {
                Buffers& b = Shared();
                // The source length passed is 8,252, inside the 8,256 values each buffer holds.
                // The furthest read, at step 1 and 8,192 samples, is index 8,194, so no row
                // reaches the end of the source.
                YVectorKernels::ResampleReadCubic.BodyForLevel(level)(b[0], n, b[1], kMaxSamples + 60, 1.0,
                                                                      step);
            });
    }
}

// Runs during static initialisation, so the rows exist before main starts the benchmarks.
// Registering only stores the lambdas; the shared buffers are first touched when a row runs.
const bool registered = [] {
    RegisterDoubleKernels();
    RegisterStereoKernels();
    RegisterBufferKernels();
    RegisterModulationKernels();
    RegisterResampleKernels();
    return true;
}();

} // namespace
} // namespace vector_kernels2_bench
} // namespace corvale
