#pragma once

#include "dsp/kernels/YVectorKernels.h"

namespace corvale::kernels::emulated
{
// The waveshaper selector over the emulated lanes (EmulatedWaveshaperKernels.cpp).
YVectorKernels::SelectWaveshaperKernelKernel SelectWaveshaperKernel;
} // namespace corvale::kernels::emulated
