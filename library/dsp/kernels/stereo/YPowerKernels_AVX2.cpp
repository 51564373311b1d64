// The complex-conjugate product, fourth power, channel power sum and mid/side kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/stereo/YPowerKernelBodies.inl"
