#include "dsp/delay/YDelayBuffer.h"

#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

namespace
{

// Taps on each side of the centre sample.
constexpr int32_t kSideTaps = kDelayInterpolationHalfTaps - 1;
constexpr int32_t kTaps = 2 * kSideTaps + 1;

} // namespace

bool YDelayBuffer::SetLength(int32_t newLength)
{
    // A new buffer (length 0) always takes its first length.
    if (length > 0 && newLength == length)
        return false;
    const int32_t ringLength = newLength > 1 ? newLength : 1;
    // Storage a clear kept serves only the same size again.
    if (length == 0 && storage.Count() != ringLength)
        storage.Clear();
    storage.SetCount(ringLength);
    requestedLength = newLength;
    length = ringLength;
    position = 0;
    return true;
}

void YDelayBuffer::Clear() noexcept
{
    platform::ZeroFloats(storage.Data(), storage.Count());
    length = 0;
    requestedLength = 0;
    position = 0;
}

double YDelayBuffer::Kernel(double t) noexcept
{
    const double u = t * kDelayInterpolationSteps;
    const int32_t m = static_cast<int32_t>(u);
    // 18 + a fraction just below 1 may round to exactly 19, the last table point.
    if (m >= kDelayInterpolationTableSize - 1)
        return kDelayInterpolationTable[kDelayInterpolationTableSize - 1];
    const double* table = kDelayInterpolationTable;
    return table[m] + (table[m + 1] - table[m]) * (u - m);
}

float YDelayBuffer::ReadInterpolated(int32_t index, double fraction) const noexcept
{
    if (length <= 0)
        return 0.0f;
    if (!(fraction >= 0.0 && fraction < 1.0))
    {
        // Outside its range the fraction would read outside the kernel table.
        if (!std::isfinite(fraction))
        {
            fraction = 0.0;
        }
        else
        {
            const double whole = std::floor(fraction);
            fraction -= whole;
            index += static_cast<int32_t>(std::fmod(whole, static_cast<double>(length)));
            if (fraction >= 1.0)
            {
                fraction = 0.0;
                ++index;
            }
        }
    }

    const uint32_t mask = static_cast<uint32_t>(length - 1);
    const int32_t c = static_cast<int32_t>((static_cast<uint32_t>(index) + static_cast<uint32_t>(length)) & mask);
    const float* ring = storage.Data();
    const float* window;
    float gathered[kTaps];
    if (length > 2 * kSideTaps && c >= kSideTaps && c < length - kSideTaps)
    {
        window = ring + c - kSideTaps;
    }
    else
    {
        for (int32_t k = -kSideTaps; k <= kSideTaps; ++k)
            gathered[k + kSideTaps] = ring[static_cast<uint32_t>(c + k) & mask];
        window = gathered;
    }
    const float* centre = window + kSideTaps;

    double sum = centre[0] * Kernel(fraction);
    for (int32_t k = 1; k <= kSideTaps; ++k)
        sum += centre[-k] * Kernel(k + fraction) + centre[k] * Kernel(k - fraction);
    return static_cast<float>(sum);
}

} // namespace corvale
