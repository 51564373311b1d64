// Bodies of the stereo panorama kernels, compiled once per instruction-set level:
// YPanoramaKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then
// this file. Neither gain, position nor law is clamped: callers keep the position in [-1, 1].

#include "dsp/kernels/stereo/YStereoMix.inl"
#include "platform/BlockCode.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

CORVALE_BLOCK_CODE void PanStereo(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                                  float gain, float position, bool add, const float* gains)
{
    if (count <= 0)
        return;
    const StereoCoefficients<Lane> rows = PanRows(Lane{}, gain, position);
    MixStereoConstant(out1, out2, in1, in2, count, add, gains, rows);
}

void PanStereoRamp(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                   float gainStart, float gainStep, float positionStart, float positionStep, bool add,
                   const float* gains)
{
    if (count <= 0)
        return;
    WithStereoModes(add, gains, [&](auto addMode, auto gainsMode) {
        ForEachStage(count, [&](auto lanes, int32_t begin, int32_t end) {
            using L = decltype(lanes);
            FloatRamp<L> gain(gainStart, gainStep, begin);
            FloatRamp<L> position(positionStart, positionStep, begin);
            for (int32_t i = begin; i < end; i += L::kWidth)
            {
                const auto rows = PanRows(lanes, gain.Value(), position.Value());
                MixStereo<decltype(addMode)::value, decltype(gainsMode)::value>(lanes, out1, out2, in1, in2,
                                                                                gains, i, rows);
                gain.Advance();
                position.Advance();
            }
        });
    });
}

void PanStereoLaw(float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain,
                  float position, float law, bool add, const float* gains)
{
    if (count <= 0)
        return;
    const StereoCoefficients<Lane> rows = ApplyPanLaw(Lane{}, PanRows(Lane{}, gain, position), position, law);
    MixStereoConstant(out1, out2, in1, in2, count, add, gains, rows);
}

void PanStereoLawRamp(float* out1, float* out2, const float* in1, const float* in2, int32_t count,
                      float gainStart, float gainStep, float positionStart, float positionStep,
                      float lawStart, float lawStep, bool add, const float* gains)
{
    if (count <= 0)
        return;
    WithStereoModes(add, gains, [&](auto addMode, auto gainsMode) {
        ForEachStage(count, [&](auto lanes, int32_t begin, int32_t end) {
            using L = decltype(lanes);
            FloatRamp<L> gain(gainStart, gainStep, begin);
            FloatRamp<L> position(positionStart, positionStep, begin);
            FloatRamp<L> law(lawStart, lawStep, begin);
            for (int32_t i = begin; i < end; i += L::kWidth)
            {
                const auto rows = ApplyPanLaw(lanes, PanRows(lanes, gain.Value(), position.Value()),
                                              position.Value(), law.Value());
                MixStereo<decltype(addMode)::value, decltype(gainsMode)::value>(lanes, out1, out2, in1, in2,
                                                                                gains, i, rows);
                gain.Advance();
                position.Advance();
                law.Advance();
            }
        });
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
