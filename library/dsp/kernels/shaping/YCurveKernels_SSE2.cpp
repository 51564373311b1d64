// The curve segment kernels compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"
#include "dsp/kernels/shaping/YCurveLanes.h"

#include "dsp/kernels/shaping/YCurveKernelBodies.inl"
