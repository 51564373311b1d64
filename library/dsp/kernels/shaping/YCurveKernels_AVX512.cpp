// The curve segment kernels compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"
#include "dsp/kernels/shaping/YCurveLanes.h"

#include "dsp/kernels/shaping/YCurveKernelBodies.inl"
