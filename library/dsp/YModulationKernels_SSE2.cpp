// The modulation combining kernels compiled for the SSE2 level.
#include "dsp/YExtraLanes_SSE2.h"

#include "dsp/YModulationKernelBodies.inl"
