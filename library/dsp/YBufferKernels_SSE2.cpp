// The buffer utility kernels compiled for the SSE2 level.
#include "dsp/YExtraLanes_SSE2.h"

#include "dsp/YBufferKernelBodies.inl"
