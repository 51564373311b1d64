// The stereo panorama kernels compiled for the AVX2 level.
#include "dsp/kernels/YExtraLanes_AVX2.h"

#include "dsp/kernels/stereo/YPanoramaKernelBodies.inl"
