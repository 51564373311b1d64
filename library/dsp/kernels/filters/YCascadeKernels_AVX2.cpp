// The second-order section kernels and cascade runners compiled for the AVX2 level (with fused multiply-add).
#define CORVALE_CASCADE_LEVEL avx2
#define CORVALE_CASCADE_WIDE 1

#include "dsp/kernels/filters/YCascadeKernelBodies.inl"
