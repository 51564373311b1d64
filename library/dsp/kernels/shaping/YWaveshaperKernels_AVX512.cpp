// The waveshaper block functions and their selector compiled for the AVX512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/shaping/YWaveshaperLanes.inl"

#include "dsp/kernels/shaping/YWaveshaperKernelBodies.inl"
