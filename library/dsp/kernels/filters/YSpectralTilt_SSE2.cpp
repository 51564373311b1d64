// The spectral tilt kernel compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/filters/YSpectralTiltBodies.inl"
