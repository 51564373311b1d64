#pragma once

// Measures of a reverb's impulse-response tail that tell ringing and graininess apart from a
// smooth, dense tail:
// - the narrowband peak excess: how far the strongest spectral line of the tail stands above the
//   median level of the third octave around it (a dense tail gives about 12 dB, the spread of a
//   noise spectrum's bins; a ringing line stands out far above that);
// - the time to an echo density of 0.9: when the normalised echo density (the share of samples
//   in a 20 ms window that lie beyond the window's standard deviation, over the share a Gaussian
//   noise would give) first reaches 0.9, counted from the impulse;
// - the decay: the energy decay curve by Schroeder's backward integration and the straight line
//   through a stretch of it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace corvale::tools
{

namespace tail_detail
{

// In-place radix-2 FFT; the size is a power of two.
inline void Transform(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * 3.141592653589793 / double(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

} // namespace tail_detail

// The narrowband peak excess in dB of the response from `from` seconds on, over 65,536 samples
// (Hann window), looking at lines from 50 Hz to 15 kHz. 0 when the response is too short.
inline double NarrowbandPeakExcessDb(const std::vector<float>& response, double rate, double from = 0.5)
{
    constexpr size_t kSize = 65536;
    const size_t start = size_t(from * rate);
    if (response.size() < start + kSize)
        return 0.0;
    std::vector<std::complex<double>> spectrum(kSize);
    for (size_t i = 0; i < kSize; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * double(i) / double(kSize));
        spectrum[i] = response[start + i] * window;
    }
    tail_detail::Transform(spectrum);
    std::vector<double> power(kSize / 2);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = std::norm(spectrum[i]) + 1e-300;
    const double binHz = rate / double(kSize);
    const size_t first = size_t(50.0 / binHz);
    const size_t last = std::min(power.size() - 1, size_t(15000.0 / binHz));
    double worst = 0.0;
    std::vector<double> band;
    for (size_t i = first; i <= last; ++i)
    {
        // The third octave centred on the line.
        const size_t low = size_t(double(i) / std::pow(2.0, 1.0 / 6.0));
        const size_t high = std::min(power.size() - 1, size_t(double(i) * std::pow(2.0, 1.0 / 6.0)));
        band.assign(power.begin() + std::ptrdiff_t(low), power.begin() + std::ptrdiff_t(high) + 1);
        std::nth_element(band.begin(), band.begin() + std::ptrdiff_t(band.size() / 2), band.end());
        const double median = band[band.size() / 2];
        worst = std::max(worst, power[i] / median);
    }
    return 10.0 * std::log10(std::max(worst, 1e-30));
}

// Seconds from the impulse until the normalised echo density first reaches 0.9 (a Hann-weighted
// 20 ms window, moved a millisecond at a time); -1 when it never does.
inline double EchoDensityTime(const std::vector<float>& response, double rate, double threshold = 0.9)
{
    const size_t window = size_t(0.02 * rate);
    const size_t hop = std::max<size_t>(1, size_t(0.001 * rate));
    if (window < 2 || response.size() < window)
        return -1.0;
    std::vector<double> weights(window);
    double total = 0.0;
    for (size_t i = 0; i < window; ++i)
    {
        weights[i] = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (double(i) + 0.5) / double(window));
        total += weights[i];
    }
    for (double& w : weights)
        w /= total;
    const double gaussianShare = std::erfc(1.0 / std::sqrt(2.0));
    for (size_t start = 0; start + window <= response.size(); start += hop)
    {
        double variance = 0.0;
        for (size_t i = 0; i < window; ++i)
            variance += weights[i] * double(response[start + i]) * response[start + i];
        if (!(variance > 0.0))
            continue;
        const double sigma = std::sqrt(variance);
        double share = 0.0;
        for (size_t i = 0; i < window; ++i)
            share += std::fabs(response[start + i]) > sigma ? weights[i] : 0.0;
        if (share / gaussianShare >= threshold)
            return (double(start) + 0.5 * double(window)) / rate;
    }
    return -1.0;
}

// The energy decay curve in dB (0 at the start) of a response's energy per sample (summed over
// its channels): what is left from each sample on, by backward integration.
inline std::vector<double> EnergyDecayCurveDb(const std::vector<double>& energy)
{
    std::vector<double> curve(energy.size());
    double sum = 0.0;
    for (size_t k = energy.size(); k-- > 0;)
    {
        sum += energy[k];
        curve[k] = sum;
    }
    const double first = curve.empty() ? 1.0 : curve[0];
    for (double& v : curve)
        v = 10.0 * std::log10(std::max(v, 1e-300) / first);
    return curve;
}

// Seconds per dB of the least-squares line through the curve's samples between two levels
// (from > to); 0 when fewer than two samples lie there.
inline double DecaySecondsPerDb(const std::vector<double>& curve, double rate, double from, double to)
{
    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    for (size_t k = 0; k < curve.size(); ++k)
    {
        if (curve[k] > from || curve[k] < to)
            continue;
        const double t = double(k) / rate;
        n += 1.0;
        st += t;
        sl += curve[k];
        stt += t * t;
        stl += t * curve[k];
    }
    const double denominator = n * stt - st * st;
    if (n < 2.0 || !(std::fabs(denominator) > 0.0))
        return 0.0;
    const double slope = (n * stl - st * sl) / denominator;
    return slope < 0.0 ? -1.0 / slope : 0.0;
}

} // namespace corvale::tools
