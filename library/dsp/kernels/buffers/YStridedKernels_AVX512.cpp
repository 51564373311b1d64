// The pair-splitting and strided kernels compiled for the AVX-512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/buffers/YStridedKernelBodies.inl"
