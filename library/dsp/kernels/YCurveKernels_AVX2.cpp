// The curve segment kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"
#include "dsp/kernels/YCurveLanes.h"

#include "dsp/kernels/YCurveKernelBodies.inl"
