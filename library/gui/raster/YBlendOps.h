#pragma once

#include "dsp/colors/YColor.h"
#include "gui/YBlendMode.h"

#include <algorithm>
#include <cstdint>

// The 26 pixel operations of the software drawer, one functor per blend mode. Every drawing worker
// is a template over one of them, so the formula of its mode is compiled into its pixel loop and
// the mode is chosen once per call.
//
// Each functor has Blend(pixel, source, m): pixel the target pixel 0xAARRGGBB, changed in place;
// source a pixel whose blue, green and red are the drawn colour's (colour form) or the source
// image pixel's (image form), its alpha byte not read; m the effective weight 0 to 255, that is
// ((source alpha + 1) x weight) >> 8 with the weight the coverage (colour form) or the global alpha
// (image form). Integer arithmetic on 8-bit channels, shifts by 8 in place of divisions by 255,
// quotients truncated toward zero, nothing rounded to nearest.
namespace corvale::blend
{

constexpr uint32_t Channel(uint32_t pixel, int shift) noexcept
{
    return (pixel >> shift) & 0xFFu;
}

// The effective weight of a source alpha (or colour alpha) and a weight.
constexpr uint32_t Weight(uint32_t alpha, uint32_t weight) noexcept
{
    return ((alpha + 1) * (weight & 0xFFu)) >> 8;
}

constexpr uint32_t LargestChannel(uint32_t pixel) noexcept
{
    return std::max({Channel(pixel, 0), Channel(pixel, 8), Channel(pixel, 16)});
}

// The mix step of most modes: the target itself at m = 0, the mode's value at m = 255, else
// (t x (255 - m) + c x m) >> 8. Rule::Target(t, s) gives the value c of one channel.
template <typename Rule> struct MixMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        if (m == 0)
            return;
        const uint32_t d = pixel;
        uint32_t result = d & 0xFF000000u;
        if (m == 255)
        {
            for (int shift = 0; shift < 24; shift += 8)
                result |= Rule::Target(Channel(d, shift), Channel(source, shift)) << shift;
        }
        else
        {
            for (int shift = 0; shift < 24; shift += 8)
            {
                const uint32_t t = Channel(d, shift);
                result |= ((t * (255 - m) + Rule::Target(t, Channel(source, shift)) * m) >> 8) << shift;
            }
        }
        pixel = result;
    }
};

// Mixes the blue, green and red of value into the pixel by m; the pixel's alpha stays.
inline void MixWhole(uint32_t& pixel, uint32_t value, uint32_t m) noexcept
{
    if (m == 0)
        return;
    if (m == 255)
    {
        pixel = (pixel & 0xFF000000u) | (value & 0x00FFFFFFu);
        return;
    }
    const uint32_t d = pixel;
    uint32_t result = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((Channel(d, shift) * (255 - m) + Channel(value, shift) * m) >> 8) << shift;
    pixel = result;
}

struct AlphaBlendRule
{
    static constexpr uint32_t Target(uint32_t, uint32_t s) noexcept { return s; }
};

struct CombineRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        return t < 128 ? 2 * (((t + 1) * s) >> 8) : 255 - (((255 - s) * (512 - 2 * t)) >> 8);
    }
};

struct ModulateRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept { return ((t + 1) * s) >> 8; }
};

struct ScreenRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        return 255 - (((256 - t) * (255 - s)) >> 8);
    }
};

struct ModulateScreenRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        const uint32_t mul = ModulateRule::Target(t, s);
        const uint32_t scr = ScreenRule::Target(t, s);
        if (t == 255)
            return scr;
        if (t == 0)
            return mul;
        return (mul * (255 - t) + scr * t) >> 8;
    }
};

struct ScreenModulateRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        const uint32_t mul = ModulateRule::Target(t, s);
        const uint32_t scr = ScreenRule::Target(t, s);
        if (t == 0)
            return scr;
        if (t == 255)
            return mul;
        return (mul * t + scr * (255 - t)) >> 8;
    }
};

struct InvertRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t) noexcept { return 255 - t; }
};

struct AverageRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept { return (s + t) >> 1; }
};

struct MinRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept { return std::min(s, t); }
};

struct MaxRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept { return std::max(s, t); }
};

struct DifferenceRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept { return s >= t ? s - t : 0; }
};

struct IncContrastRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        const int32_t q = ((4335 - 16 * int32_t(s)) * (int32_t(t) - 127)) / 255;
        return uint32_t(127 + std::clamp(q, -127, 128));
    }
};

struct DecContrastRule
{
    static constexpr uint32_t Target(uint32_t t, uint32_t s) noexcept
    {
        return uint32_t(127 + ((int32_t(t) - 127) * int32_t(s)) / 255);
    }
};

// The HSV-based modes: the temporary (source blue, green, red, alpha m) is rebuilt by HSVToRGB from
// the components Rule::Rebuild picks, then mixed into the target by m.
template <typename Rule> struct HsvMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        if (m == 0)
            return;
        uint32_t value = (source & 0x00FFFFFFu) | (m << 24);
        Rule::Rebuild(pixel, value);
        MixWhole(pixel, value, m);
    }
};

struct ColorRule
{
    static void Rebuild(uint32_t target, uint32_t& value) noexcept
    {
        uint8_t th, ts, tv, sh, ss, sv;
        RGBToHSV(target, th, ts, tv);
        RGBToHSV(value, sh, ss, sv);
        HSVToRGB(value, sh, ts, tv);
    }
};

struct ColorWithSaturationRule
{
    static void Rebuild(uint32_t target, uint32_t& value) noexcept
    {
        uint8_t sh, ss, sv;
        RGBToHSV(value, sh, ss, sv);
        HSVToRGB(value, sh, ss, uint8_t(LargestChannel(target)));
    }
};

struct ColorMulSaturationRule
{
    static void Rebuild(uint32_t target, uint32_t& value) noexcept
    {
        uint8_t th, ts, tv, sh, ss, sv;
        RGBToHSV(target, th, ts, tv);
        RGBToHSV(value, sh, ss, sv);
        HSVToRGB(value, sh, uint8_t(((uint32_t(ss) + 1) * ts) >> 8), tv);
    }
};

struct CopySRule
{
    static void Rebuild(uint32_t target, uint32_t& value) noexcept
    {
        uint8_t th, ts, tv, sh, ss, sv;
        RGBToHSV(target, th, ts, tv);
        RGBToHSV(value, sh, ss, sv);
        HSVToRGB(value, th, ss, tv);
    }
};

struct CopyVRule
{
    static void Rebuild(uint32_t target, uint32_t& value) noexcept
    {
        uint8_t th, ts, tv, sh, ss, sv;
        RGBToHSV(target, th, ts, tv);
        RGBToHSV(value, sh, ss, sv);
        HSVToRGB(value, th, ts, sv);
    }
};

// Copy: the whole pixel becomes the source with alpha m, whatever the target held.
struct CopyMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        pixel = (source & 0x00FFFFFFu) | (m << 24);
    }
};

// Overlay builds up alpha; a fully transparent target takes the source with alpha m.
struct OverlayMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        const uint32_t alpha = pixel >> 24;
        if (alpha == 0)
        {
            pixel = (source & 0x00FFFFFFu) | (m << 24);
            return;
        }
        uint32_t result = pixel;
        MixWhole(result, source, m);
        pixel = (result & 0x00FFFFFFu) | (std::min<uint32_t>(alpha + m, 255) << 24);
    }
};

// Average: a fully transparent target takes the source with alpha m; any other is mixed toward the
// mean of source and target and keeps its alpha.
struct AverageMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        if ((pixel >> 24) == 0)
        {
            pixel = (source & 0x00FFFFFFu) | (m << 24);
            return;
        }
        MixMode<AverageRule>::Blend(pixel, source, m);
    }
};

// The modes that scale the source channel by m themselves and have no final mix. Rule::Apply(t, s,
// m) gives the new channel.
template <typename Rule> struct DirectMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        const uint32_t d = pixel;
        uint32_t result = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            result |= Rule::Apply(Channel(d, shift), Channel(source, shift), m) << shift;
        pixel = result;
    }
};

struct AddRule
{
    static constexpr uint32_t Apply(uint32_t t, uint32_t s, uint32_t m) noexcept
    {
        return std::min<uint32_t>(t + (((s + 1) * m) >> 8), 255);
    }
};

struct SubtractRule
{
    static constexpr uint32_t Apply(uint32_t t, uint32_t s, uint32_t m) noexcept
    {
        const uint32_t a = ((s + 1) * m) >> 8;
        return a > t ? 0 : t - a;
    }
};

struct LightenByContrastRule
{
    static constexpr uint32_t Apply(uint32_t t, uint32_t s, uint32_t m) noexcept
    {
        const uint32_t a = ((s + 1) * m) >> 8;
        if (a == 255)
            return 255;
        return std::min<uint32_t>((t * 255) / (255 - a), 255);
    }
};

struct DarkenByContrastRule
{
    static constexpr uint32_t Apply(uint32_t t, uint32_t s, uint32_t m) noexcept
    {
        const int32_t k = int32_t(((256 - s) * m) >> 8);
        if (k == 255)
            return 0;
        return uint32_t(std::clamp((int32_t(t) - k) * 255 / (255 - k), 0, 255));
    }
};

// Lighten and Darken move the target's largest channel to L or D and scale the other two with it.
template <bool kLighten> struct BrightnessMode
{
    static void Blend(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
    {
        const uint32_t d = pixel;
        const uint32_t vs = LargestChannel(source);
        const uint32_t vt = LargestChannel(d);
        uint32_t level;
        if constexpr (kLighten)
        {
            level = std::min<uint32_t>(vt + (((vs + 1) * m) >> 8), 255);
        }
        else
        {
            const uint32_t a = ((256 - vs) * m) >> 8;
            level = a > vt ? 0 : vt - a;
        }
        uint32_t result = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            result |= (vt == 0 ? level : (Channel(d, shift) * level) / vt) << shift;
        pixel = result;
    }
};

// The mode's blend as a plain function, for the workers whose geometry is compiled once and reaches
// pixels from many places (arcs, line steps, splats): the geometry takes the mode's function,
// chosen once per call, instead of being compiled 26 times.
using BlendFunction = void (*)(uint32_t& pixel, uint32_t source, uint32_t m) noexcept;

template <typename Mode> void BlendOutOfLine(uint32_t& pixel, uint32_t source, uint32_t m) noexcept
{
    Mode::Blend(pixel, source, m);
}

// The functor of each mode, by name, for the declarations driven by the mode list.
using AlphaBlend = MixMode<AlphaBlendRule>;
using Combine = MixMode<CombineRule>;
using Modulate = MixMode<ModulateRule>;
using Screen = MixMode<ScreenRule>;
using ModulateScreen = MixMode<ModulateScreenRule>;
using ScreenModulate = MixMode<ScreenModulateRule>;
using Color = HsvMode<ColorRule>;
using ColorWithSaturation = HsvMode<ColorWithSaturationRule>;
using ColorMulSaturation = HsvMode<ColorMulSaturationRule>;
using CopyS = HsvMode<CopySRule>;
using CopyV = HsvMode<CopyVRule>;
using Copy = CopyMode;
using Overlay = OverlayMode;
using Invert = MixMode<InvertRule>;
using Add = DirectMode<AddRule>;
using Subtract = DirectMode<SubtractRule>;
using Average = AverageMode;
using Min = MixMode<MinRule>;
using Max = MixMode<MaxRule>;
using Lighten = BrightnessMode<true>;
using Darken = BrightnessMode<false>;
using Difference = MixMode<DifferenceRule>;
using IncContrast = MixMode<IncContrastRule>;
using DecContrast = MixMode<DecContrastRule>;
using LightenByContrast = DirectMode<LightenByContrastRule>;
using DarkenByContrast = DirectMode<DarkenByContrastRule>;

// Calls body.template operator()<Functor>() with the functor of the mode; false for a mode outside
// 1 to 26. Tests and benchmarks use it to walk the modes; workers are chosen by the dispatchers.
template <typename Body> bool WithMode(int32_t mode, Body&& body)
{
    switch (mode)
    {
#define CORVALE_BLEND_WITH_MODE(value, name)                                                                 \
    case value:                                                                                              \
        body.template operator()<name>();                                                                    \
        return true;
        CORVALE_BLEND_MODES(CORVALE_BLEND_WITH_MODE)
#undef CORVALE_BLEND_WITH_MODE
    default:
        return false;
    }
}

} // namespace corvale::blend
