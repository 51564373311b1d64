// The direct convolution kernel compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/convolution/YConvolutionKernelBodies.inl"
