// The double-precision elementwise kernels compiled for the AVX2 level.
#include "dsp/YExtraLanes_AVX2.h"

#include "dsp/YDoubleKernelBodies.inl"
