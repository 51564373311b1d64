#pragma once

#include "dsp/kernels/YVectorKernels.h"

#include <cstdint>

namespace corvale
{

// The frequency-domain delay line of the partitioned convolution (YConvolution): the sum of the
// products of its input spectra with the response's partition spectra. The spectra are held in
// the grouped form below, in which the products run on whole vectors without shuffles. Each entry
// is bound at its first call to the body for the processor; the bodies allocate nothing and run on
// any thread (the audio thread and the convolution's workers).
//
// Grouped form of a packed real spectrum of size values (size a multiple of 32): the size / 2
// complex values of the packed layout (value 0 the pair DC, Nyquist; then bins 1 to size / 2 - 1
// as real/imaginary pairs) in groups of 16, each group stored as its 16 real parts followed by its
// 16 imaginary parts. The form is the same at every level, so spectra made at one level serve
// another.
class YPartitionKernels
{
public:
    static constexpr int32_t kGroupValues = 16;

    // sum = the sum over k of inputs[(first + k) mod count] x partitions[k], k from 0 to count - 1,
    // spectra of size values in the grouped form: DC and Nyquist multiply as reals, the bins as
    // complex numbers; each value sums its products in the order of k (fused at the levels with
    // FMA). size is a multiple of 32 and count at least 1; first lies in 0 .. count - 1. sum must
    // not overlap any input or partition.
    using AccumulatePartitionsKernel = void(float* sum, const float* const* inputs, int32_t first,
                                            const float* const* partitions, int32_t count, int32_t size);

    static YKernelEntry<AccumulatePartitionsKernel> AccumulatePartitions;

    // In place between the packed layout and the grouped form (size a multiple of 32); the
    // same at every level, exchanging values only.
    static void GroupSpectrum(float* spectrum, int32_t size) noexcept;
    static void UngroupSpectrum(float* spectrum, int32_t size) noexcept;
};

} // namespace corvale
