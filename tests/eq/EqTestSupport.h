#pragma once

#include "dsp/filters/YBiquad.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace corvale::test
{

// The response of one section at a frequency, evaluated directly from its transfer function.
inline std::complex<double> SectionResponse(const YBiquad& section, double frequency, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    return (section.b0 + section.b1 * z1 + section.b2 * z2) / (1.0 - section.a1 * z1 - section.a2 * z2);
}

// The magnitude in dB of sections 0 .. count - 1 of an indexable list of sections.
template <typename Sections>
double ChainMagnitudeDb(Sections&& sectionAt, int32_t count, double frequency, double rate)
{
    std::complex<double> h = 1.0;
    for (int32_t i = 0; i < count; ++i)
        h *= SectionResponse(sectionAt(i), frequency, rate);
    return 20.0 * std::log10(std::abs(h));
}

} // namespace corvale::test
