// The gain and mix kernels compiled for the SSE2 level.
#include "dsp/YKernelLevel_SSE2.h"

#include "dsp/YMixKernelBodies.inl"
