// The waveshaper block functions and their selector compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/shaping/YWaveshaperLanes.inl"

#include "dsp/kernels/shaping/YWaveshaperKernelBodies.inl"
