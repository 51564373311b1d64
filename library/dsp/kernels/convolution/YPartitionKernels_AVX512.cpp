// The frequency-domain delay line's accumulation compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/convolution/YPartitionKernelBodies.inl"
