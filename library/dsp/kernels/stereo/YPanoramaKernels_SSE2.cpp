// The stereo panorama kernels compiled for the SSE2 level.
#include "dsp/kernels/YExtraLanes_SSE2.h"

#include "dsp/kernels/stereo/YPanoramaKernelBodies.inl"
