// The spectral tilt kernel compiled for the AVX512 level.
#include "dsp/YKernelLevel_AVX512.h"

#include "dsp/YSpectralTiltBodies.inl"
