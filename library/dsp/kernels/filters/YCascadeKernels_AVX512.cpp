// The second-order section kernels and cascade runners compiled for the AVX-512 level.
#define CORVALE_CASCADE_LEVEL avx512
#define CORVALE_CASCADE_WIDE 1

#include "dsp/kernels/filters/YCascadeKernelBodies.inl"
