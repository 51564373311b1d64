// The gain and mix kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/stereo/YMixKernelBodies.inl"
