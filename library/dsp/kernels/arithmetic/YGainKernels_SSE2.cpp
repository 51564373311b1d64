// The gain, product and two-destination kernels compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/arithmetic/YGainKernelBodies.inl"
