// The gain and mix kernels compiled for the AVX2 level.
#include "dsp/YKernelLevel_AVX2.h"

#include "dsp/YMixKernelBodies.inl"
