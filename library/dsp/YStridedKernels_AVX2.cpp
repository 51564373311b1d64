// The pair-splitting and strided kernels compiled for the AVX2 level.
#include "dsp/YKernelLevel_AVX2.h"

#include "dsp/YStridedKernelBodies.inl"
