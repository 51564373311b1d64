// The curve segment kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"
#include "dsp/kernels/shaping/YCurveLanes.h"

#include "dsp/kernels/shaping/YCurveKernelBodies.inl"
