// The complex-conjugate product, fourth power, channel power sum and mid/side kernels compiled for the AVX-512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/stereo/YPowerKernelBodies.inl"
