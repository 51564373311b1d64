// The threshold test, sign flip, fractional part, clamp and affine-map kernels compiled for the AVX2 level.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/arithmetic/YAffineKernelBodies.inl"
