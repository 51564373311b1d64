// The gain, product and two-destination kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/arithmetic/YGainKernelBodies.inl"
