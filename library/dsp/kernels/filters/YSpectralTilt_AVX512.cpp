// The spectral tilt kernel compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/filters/YSpectralTiltBodies.inl"
