/*
 * Fills a float buffer with a chosen window shape and keeps its sum and sum of squares. Create
 * sizes the buffer, starts from ones, lets the shape overwrite them, optionally rewrites the first
 * half from the second, and sums last so that the totals match the final values. The Kaiser shape
 * takes its parameter from the stored attenuation and evaluates it through BesselI0. Update is a
 * guard in front of Create for callers that ask repeatedly.
 */
#include "dsp/spectral/YSignalWindow.h"

#include "core/YException.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The Kaiser shape parameter for a stop-band attenuation in dB.
double KaiserBeta(double attenuationDb)
{
    // The default 170 dB gives 0.1102 * 170 - 0.95874, about 17.78. Below 20 dB the parameter is
    // 0, which makes every Kaiser value 1.
    return attenuationDb < 20.0 ? 0.0 : 0.1102 * attenuationDb - 0.9587399999999999;
}

} // namespace

double BesselI0(double x)
{
    // term holds (x / 2)^k / k! and its square is what joins the sum. For x = 2 this gives 1 + 1 +
    // 1/4 + 1/36 and so on, about 2.28. The loop stops once a square falls below 1e-8 of the sum;
    // x = 0 returns 1 at the first test.
    const double half = x * 0.5;
    double term = half;
    double sum = 1.0 + term * term;
    if (1e-8 * sum > term * term)
        return sum;
    for (int k = 2; k <= 25; ++k)
    {
        term = term * half / k;
        const double squared = term * term;
        sum += squared;
        if (1e-8 * sum > squared)
            break;
    }
    return sum;
}

void YSignalWindow::Create(int32_t newLength, int32_t newType, bool complementary)
{
    // An unknown type is refused before anything changes, so the previous window stays usable
    // and a later Update with the same bad type still reports it.
    if (newLength >= 1 && static_cast<uint32_t>(newType) >= static_cast<uint32_t>(kTypeCount))
        throw YException(YString::Literal("Unknown signal window type."), kErrorGeneral);

    sum = 0.0f;
    sumOfSquares = 0.0f;
    type = newType;
    length = newLength;
    values.SetCount(newLength < 0 ? 0 : newLength);
    if (newLength < 1)
        return;

    const int32_t n = newLength;
    float* data = values.Data();
    // One point is a one-point window whatever the shape (the step 1 / (n - 1) does not exist).
    const double step = n > 1 ? 1.0 / static_cast<double>(n - 1) : 0.0;
    // These ones are the rectangular window itself and the result for lengths that a shape's own
    // test skips.
    platform::FillFloats(1.0f, data, n);
    switch (newType)
    {
    case kRectangular:
        break;
    case kHamming:
        if (n > 1)
            for (int32_t i = 0; i < n; ++i)
                data[i] = static_cast<float>(std::cos(kTwoPi * i * step) * -0.46164 + 0.53836);
        break;
    case kHann:
        // Like the classic kit routine, lengths below 3 keep their ones.
        if (n >= 3)
            for (int32_t i = 0; i < n; ++i)
                data[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * i * step));
        break;
    case kBlackman:
        if (n >= 3)
            for (int32_t i = 0; i < n; ++i)
                data[i] = static_cast<float>(0.42 - 0.5 * std::cos(kTwoPi * i * step) + 0.08 * std::cos(2.0 * kTwoPi * i * step));
        break;
    case kCosine:
        if (n > 1)
            for (int32_t i = 0; i < n; ++i)
                data[i] = static_cast<float>(std::sin(std::numbers::pi * i * step));
        break;
    case kLanczos:
        if (n > 1)
            for (int32_t i = 0; i < n; ++i)
            {
                const double x = i * (2.0 * step) - 1.0;
                // The middle point of an odd length has x = 0, where the quotient would be 0 / 0;
                // its limit is 1.
                data[i] = std::abs(x) < 1e-10 ? 1.0f : static_cast<float>(std::sin(x) / x);
            }
        break;
    case kBartlett:
        if (n >= 3)
            for (int32_t i = 0; i < n; ++i)
            {
                // position runs from 0 to 2 and is folded at 1, so five points give 0, 0.5, 1,
                // 0.5, 0.
                const double position = 2.0 * i * step;
                data[i] = static_cast<float>(position <= 1.0 ? position : 2.0 - position);
            }
        break;
    case kGauss:
        if (n > 1)
        {
            const double centre = (n - 1) * 0.5;
            for (int32_t i = 0; i < n; ++i)
            {
                // x runs from -2.5 to 2.5 whatever the length, so both ends are exp(-3.125), about
                // 0.044.
                const double x = (i - centre) * 5.0 * step;
                data[i] = static_cast<float>(std::exp(-0.5 * x * x));
            }
        }
        break;
    case kKaiser:
    {
        const double beta = KaiserBeta(kaiserAttenuationDb);
        const double norm = 1.0 / BesselI0(beta);
        const double nn = static_cast<double>(n) * n;
        const int32_t middle = n / 2;
        for (int32_t i = 0; i < n; ++i)
        {
            // The peak sits at n / 2, so an even length is not mirrored end to end: with n = 8 the
            // offsets run from -4 to 3, and the radicand is 0 at the first point but 0.4375 at the
            // last.
            const double offset = static_cast<double>(i - middle);
            const double radicand = std::max(0.0, 1.0 - 4.0 * offset * offset / nn);
            data[i] = static_cast<float>(BesselI0(beta * std::sqrt(radicand)) * norm);
        }
        break;
    }
    default:
        break;
    }

    if (complementary)
    {
        const int32_t half = n / 2;
        // Only the first half is written and only the second is read, so the order of i does not
        // matter. With n = 8, value 0 becomes 1 minus value 4; with an odd length the last value
        // has no partner and stays as it was.
        for (int32_t i = 0; i < half; ++i)
            data[i] = 1.0f - data[i + half];
    }

    sum = platform::Sum(data, n);
    sumOfSquares = platform::DotProduct(data, data, n);
}

void YSignalWindow::Update(int32_t newLength, int32_t newType, bool complementary)
{
    // A new Kaiser attenuation does not trigger a rebuild either; it waits for a changed length or
    // type, or a direct call of Create.
    if (newLength != length || newType != type)
        Create(newLength, newType, complementary);
}

} // namespace corvale
