// The buffer form of the lane math compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/shaping/YLaneMathKernelBodies.inl"
