// The modulation combining kernels compiled for the SSE2 level.
#include "dsp/kernels/YExtraLanes_SSE2.h"

#include "dsp/kernels/modulation/YModulationKernelBodies.inl"
