// The gain, product and two-destination kernels compiled for the AVX-512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/arithmetic/YGainKernelBodies.inl"
