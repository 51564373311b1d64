// The pair-splitting and strided kernels compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/buffers/YStridedKernelBodies.inl"
