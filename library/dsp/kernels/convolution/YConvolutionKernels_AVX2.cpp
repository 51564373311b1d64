// The direct convolution kernel compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/convolution/YConvolutionKernelBodies.inl"
