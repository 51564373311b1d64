// The buffer form of the lane math compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/shaping/YLaneMathKernelBodies.inl"
