// The buffer utility kernels compiled for the AVX2 level.
#include "dsp/YExtraLanes_AVX2.h"

#include "dsp/YBufferKernelBodies.inl"
