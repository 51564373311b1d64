// The waveshaper block functions and their selector compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/shaping/YWaveshaperLanes.inl"

#include "dsp/kernels/shaping/YWaveshaperKernelBodies.inl"
