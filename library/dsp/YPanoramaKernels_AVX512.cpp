// The stereo panorama kernels compiled for the AVX512 level.
#include "dsp/YExtraLanes_AVX512.h"

#include "dsp/YPanoramaKernelBodies.inl"
