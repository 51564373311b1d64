// The ramp kernels compiled for the AVX-512 level.
#include "dsp/YKernelLevel_AVX512.h"

#include "dsp/YRampKernelBodies.inl"
