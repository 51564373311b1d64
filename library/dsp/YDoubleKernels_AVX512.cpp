// The double-precision elementwise kernels compiled for the AVX512 level.
#include "dsp/YExtraLanes_AVX512.h"

#include "dsp/YDoubleKernelBodies.inl"
