#pragma once

#include "dsp/spectral/YRealFFT.h"

namespace corvale
{

// The double-precision twin of YFFT: a real FFT of a power-of-two size transforming in place in
// the packed layout (DC, Nyquist, then real and imaginary parts of bins 1 to N/2 - 1), used by the
// reverb engine's double-precision block convolvers and the crossover's band filters. SetSize
// plans and allocates (set-up path); the transforms allocate nothing and may run on the audio
// thread, one at a time per object.
class YFFTDouble : public YRealFFT<double>
{
public:
    using YRealFFT<double>::YRealFFT;
};

} // namespace corvale
