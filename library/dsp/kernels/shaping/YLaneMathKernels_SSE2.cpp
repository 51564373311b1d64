// The buffer form of the lane math compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/shaping/YLaneMathKernelBodies.inl"
