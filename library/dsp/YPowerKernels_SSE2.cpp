// The complex-conjugate product, fourth power, channel power sum and mid/side kernels compiled for the SSE2 level.
#include "dsp/YKernelLevel_SSE2.h"

#include "dsp/YPowerKernelBodies.inl"
