// The spectral tilt kernel compiled for the SSE2 level.
#include "dsp/YKernelLevel_SSE2.h"

#include "dsp/YSpectralTiltBodies.inl"
