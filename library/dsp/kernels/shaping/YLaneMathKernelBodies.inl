// Body of MapLaneFunction, compiled once per instruction-set level: the AVX levels run the lane
// math of YLaneMath.h on groups of 16 (AVX-512), 8 and 4 values, every level calls the standard
// functions for the values left over; the SSE2 level calls them for every value.

#include "dsp/kernels/YLaneMath.h"
#include "dsp/kernels/YVectorKernels.h"

#include <cmath>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

inline float StandardFunction(YLaneFunction function, float x, float exponent)
{
    switch (function)
    {
    case YLaneFunction::Sine:
        return ::sinf(x);
    case YLaneFunction::Cosine:
        return ::cosf(x);
    case YLaneFunction::Exponential:
        return ::expf(x);
    case YLaneFunction::Logarithm:
        return ::logf(x);
    case YLaneFunction::Power:
        return ::powf(x, exponent);
    case YLaneFunction::HyperbolicTangent:
        return ::tanhf(x);
    case YLaneFunction::ArcTangent:
        return ::atanf(x);
    }
    return x;
}

#if defined(__FMA__)
template <YLaneFunction function, class L>
inline void MapGroup(L, const float* in, const float* exponents, float* out)
{
    const auto x = L::Load(in);
    if constexpr (function == YLaneFunction::Sine)
        L::Store(out, lanes::LaneSin<L>(x));
    else if constexpr (function == YLaneFunction::Cosine)
        L::Store(out, lanes::LaneCos<L>(x));
    else if constexpr (function == YLaneFunction::Exponential)
        L::Store(out, lanes::LaneExp<L>(x));
    else if constexpr (function == YLaneFunction::Logarithm)
        L::Store(out, lanes::LaneLog<L>(x));
    else if constexpr (function == YLaneFunction::Power)
        L::Store(out, lanes::LanePow<L>(x, L::Load(exponents)));
    else if constexpr (function == YLaneFunction::HyperbolicTangent)
        L::Store(out, lanes::LaneTanh<L>(x));
    else
        L::Store(out, lanes::LaneAtan<L>(x));
}

template <YLaneFunction function>
void MapWith(const float* in, const float* exponents, float* out, int32_t count)
{
    auto op = [&](auto group, int32_t i)
    {
        if constexpr (decltype(group)::kWidth == 1)
            out[i] =
                StandardFunction(function, in[i], function == YLaneFunction::Power ? exponents[i] : 0.0f);
        else
            MapGroup<function>(group, in + i, function == YLaneFunction::Power ? exponents + i : nullptr,
                               out + i);
    };
#if defined(__AVX512F__)
    lanes::ForEachLaneGroup<Lane, Wide, Half, Quad>(count, op);
#else
    lanes::ForEachLaneGroup<Lane, Wide, Quad>(count, op);
#endif
}
#endif

} // namespace

void MapLaneFunction(YLaneFunction function, const float* in, const float* exponents, float* out,
                     int32_t count)
{
#if defined(__FMA__)
    switch (function)
    {
    case YLaneFunction::Sine:
        return MapWith<YLaneFunction::Sine>(in, exponents, out, count);
    case YLaneFunction::Cosine:
        return MapWith<YLaneFunction::Cosine>(in, exponents, out, count);
    case YLaneFunction::Exponential:
        return MapWith<YLaneFunction::Exponential>(in, exponents, out, count);
    case YLaneFunction::Logarithm:
        return MapWith<YLaneFunction::Logarithm>(in, exponents, out, count);
    case YLaneFunction::Power:
        return MapWith<YLaneFunction::Power>(in, exponents, out, count);
    case YLaneFunction::HyperbolicTangent:
        return MapWith<YLaneFunction::HyperbolicTangent>(in, exponents, out, count);
    case YLaneFunction::ArcTangent:
        return MapWith<YLaneFunction::ArcTangent>(in, exponents, out, count);
    }
#else
    for (int32_t i = 0; i < count; ++i)
        out[i] = StandardFunction(function, in[i], function == YLaneFunction::Power ? exponents[i] : 0.0f);
#endif
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
