// The double-precision elementwise kernels compiled for the AVX512 level.
#include "dsp/kernels/YExtraLanes_AVX512.h"

#include "dsp/kernels/arithmetic/YDoubleKernelBodies.inl"
