// The ramp kernels compiled for the SSE2 level.
#include "dsp/YKernelLevel_SSE2.h"

#include "dsp/YRampKernelBodies.inl"
