// The stereo width kernels compiled for the AVX512 level.
#include "dsp/YExtraLanes_AVX512.h"

#include "dsp/YWidthKernelBodies.inl"
