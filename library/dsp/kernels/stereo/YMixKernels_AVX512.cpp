// The gain and mix kernels compiled for the AVX-512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/stereo/YMixKernelBodies.inl"
