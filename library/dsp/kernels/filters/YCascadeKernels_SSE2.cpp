// The second-order section kernels and cascade runners compiled for the SSE2 level.
#define CORVALE_CASCADE_LEVEL sse2
#define CORVALE_CASCADE_WIDE 0

#include "dsp/kernels/filters/YCascadeKernelBodies.inl"
