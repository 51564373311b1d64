// The threshold test, sign flip, fractional part, clamp and affine-map kernels compiled for the AVX-512 level.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/arithmetic/YAffineKernelBodies.inl"
