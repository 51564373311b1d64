// The pair-splitting and strided kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/buffers/YStridedKernelBodies.inl"
