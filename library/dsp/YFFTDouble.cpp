/*
 * Keeps the size, order and flags of a double-precision FFT around the platform transform that
 * does the work. Copying plans anew through SetSize, while moving hands the plan over and zeroes
 * the source's size. SetSize records its fields only after the steps that can throw.
 */
#include "dsp/YFFTDouble.h"

#include "core/YException.h"
#include "core/YFormatter.h"

#include <bit>
#include <utility>

namespace corvale
{

// Building with the flag in effect and then restoring the requested one keeps a pending flag
// change pending in the copy.
YFFTDouble::YFFTDouble(const YFFTDouble& other) : scaledInverse(other.builtScaledInverse)
{
    SetSize(other.size);
    scaledInverse = other.scaledInverse;
}

YFFTDouble& YFFTDouble::operator=(const YFFTDouble& other)
{
    if (this != &other)
    {
        YFFTDouble copy(other);
        *this = std::move(copy);
    }
    return *this;
}

YFFTDouble::YFFTDouble(YFFTDouble&& other) noexcept
    : size(std::exchange(other.size, 0)),
      order(std::exchange(other.order, 0)),
      scaledInverse(other.scaledInverse),
      builtScaledInverse(other.builtScaledInverse),
      transform(std::move(other.transform))
{
}

YFFTDouble& YFFTDouble::operator=(YFFTDouble&& other) noexcept
{
    if (this != &other)
    {
        size = std::exchange(other.size, 0);
        order = std::exchange(other.order, 0);
        scaledInverse = other.scaledInverse;
        builtScaledInverse = other.builtScaledInverse;
        transform = std::move(other.transform);
    }
    return *this;
}

void YFFTDouble::SetSize(int32_t n)
{
    // A changed scaled-inverse flag needs a new set-up as much as a changed size does.
    if (n == size && scaledInverse == builtScaledInverse)
        return;
    // The sign test is needed: the lowest int32_t, cast to unsigned, has a single bit set.
    if (n < 0 || (n > 0 && !std::has_single_bit(static_cast<uint32_t>(n))))
        throw YException(YFormatter("Invalid FFT size {0}: the size must be a power of two.").AddInteger(n).GetResult(),
                         kErrorInvalidArgument);
    // When only the flag changed, the plan is kept, since the flag is handed to each inverse call.
    if (n == 0)
        transform.Destroy();
    else if (n != size && !transform.Create(n))
        throw YException(YFormatter("Could not initialize the FFT of {0} points.").AddInteger(n).GetResult(), kErrorOpen);
    size = n;
    // 1024 has bit width 11, hence order 10; 0 would give -1 without the test.
    order = n < 2 ? 0 : std::bit_width(static_cast<uint32_t>(n)) - 1;
    builtScaledInverse = scaledInverse;
}

} // namespace corvale
