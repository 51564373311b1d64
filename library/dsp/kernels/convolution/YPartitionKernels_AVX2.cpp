// The frequency-domain delay line's accumulation compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/convolution/YPartitionKernelBodies.inl"
