/*
 * Validates the size of a real FFT, then builds, rebuilds or releases the kit's transform for it.
 * SetSize compares the wanted size and flag with what was last built and records the flag only
 * after everything else has succeeded. Copying goes through SetSize, so a copy makes its own plan,
 * and assignment is a copy followed by a move.
 */
#include "dsp/spectral/YRealFFT.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YProcessorInfo.h"
#include "dsp/spectral/YFFTWisdom.h"

#include <utility>

namespace corvale
{

void CheckFFTSize(int32_t n)
{
    // The sign test must come first, because the lowest int32_t cast to unsigned has a single bit
    // set and would pass as a power of two.
    if (n < 0 || (n > 0 && !std::has_single_bit(static_cast<uint32_t>(n))))
        throw YException(YFormatter("Invalid FFT size {0}: the size must be a power of two.").AddInteger(n).GetResult(),
                         kErrorInvalidArgument);
}

template <typename T>
YRealFFT<T>::YRealFFT(const YRealFFT& other) : scaledInverse(other.builtScaledInverse)
{
    // SetSize runs under the source's built flag, and only then is its pending flag taken over. A
    // source built with true and since switched to false yields the same two states here.
    SetSize(other.GetSize());
    scaledInverse = other.scaledInverse;
}

template <typename T>
YRealFFT<T>& YRealFFT<T>::operator=(const YRealFFT& other)
{
    if (this != &other)
    {
        // Building the copy first means that a set-up that throws leaves this object untouched.
        YRealFFT copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <typename T>
void YRealFFT<T>::SetSize(int32_t n, platform::RealFftPlanning planning)
{
    // A changed scaled-inverse flag needs a new set-up as much as a changed size does.
    const int32_t size = GetSize();
    if (n == size && scaledInverse == builtScaledInverse)
        return;
    CheckFFTSize(n);
    if (n == 0)
    {
        transform.Destroy();
    }
    else if (n != size)
    {
        const bool measured = planning == platform::RealFftPlanning::kMeasured;
        if (measured)
            YFFTWisdom::LoadOnce();
        // The transform's own pass runs its AVX2 body at that level and above.
        if (!transform.Create(n, planning, GetInstructionSetLevel() >= kInstructionSetAVX2))
            throw YException(YFormatter("Could not initialize the FFT of {0} points.").AddInteger(n).GetResult(),
                             kErrorOpen);
        if (measured)
            YFFTWisdom::SaveIfChanged();
    }
    // When only the flag changed, this assignment is the whole rebuild and the existing plan
    // stays.
    builtScaledInverse = scaledInverse;
}

template class YRealFFT<float>;
template class YRealFFT<double>;

} // namespace corvale
