// The gain, product and two-destination kernels compiled for the AVX-512 level.
#include "dsp/YKernelLevel_AVX512.h"

#include "dsp/YGainKernelBodies.inl"
