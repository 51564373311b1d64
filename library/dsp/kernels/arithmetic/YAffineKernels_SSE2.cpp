// The threshold test, sign flip, fractional part, clamp and affine-map kernels compiled for the SSE2 level.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/arithmetic/YAffineKernelBodies.inl"
