// The buffer utility kernels compiled for the AVX512 level.
#include "dsp/kernels/YExtraLanes_AVX512.h"

#include "dsp/kernels/buffers/YBufferKernelBodies.inl"
