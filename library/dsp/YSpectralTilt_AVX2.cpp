// The spectral tilt kernel compiled for the AVX2 level.
#include "dsp/YKernelLevel_AVX2.h"

#include "dsp/YSpectralTiltBodies.inl"
