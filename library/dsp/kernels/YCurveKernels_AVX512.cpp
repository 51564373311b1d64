// The curve segment kernels compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"
#include "dsp/kernels/YCurveLanes.h"

#include "dsp/kernels/YCurveKernelBodies.inl"
