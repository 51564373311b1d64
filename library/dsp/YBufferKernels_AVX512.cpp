// The buffer utility kernels compiled for the AVX512 level.
#include "dsp/YExtraLanes_AVX512.h"

#include "dsp/YBufferKernelBodies.inl"
