// The stereo panorama kernels compiled for the AVX512 level.
#include "dsp/kernels/YExtraLanes_AVX512.h"

#include "dsp/kernels/stereo/YPanoramaKernelBodies.inl"
