// The complex-conjugate product, fourth power, channel power sum and mid/side kernels compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/stereo/YPowerKernelBodies.inl"
