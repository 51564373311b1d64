// Table entry of the frequency-domain delay line's accumulation, and the exchanges between the
// packed layout and the grouped form.
#include "dsp/kernels/convolution/YPartitionKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Ties three builds of the accumulation to one callable entry, and converts a spectrum in place
// between interleaved pairs and blocks of 16 real then 16 imaginary parts. Input and partition
// spectra must be grouped before they are accumulated, and the sum comes out grouped, so it needs
// ungrouping before packed use.
YPartitionKernels::AccumulatePartitionsKernel AccumulatePartitions;
} // namespace kernels::sse2

namespace kernels::avx2
{
YPartitionKernels::AccumulatePartitionsKernel AccumulatePartitions;
} // namespace kernels::avx2

namespace kernels::avx512
{
YPartitionKernels::AccumulatePartitionsKernel AccumulatePartitions;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YPartitionKernels::AccumulatePartitionsKernel> YPartitionKernels::AccumulatePartitions{
    YKernelDispatcher<AccumulatePartitions>::Call, kernels::sse2::AccumulatePartitions,
    kernels::avx2::AccumulatePartitions, kernels::avx512::AccumulatePartitions};

// A tail shorter than 32 values stays packed. In the first group the pair at 10 and 11 moves to 5
// and 21, and Nyquist moves from 1 to 16.
void YPartitionKernels::GroupSpectrum(float* spectrum, int32_t size) noexcept
{
    float group[2 * kGroupValues];
    for (int32_t at = 0; at + 2 * kGroupValues <= size; at += 2 * kGroupValues)
    {
        float* values = spectrum + at;
        for (int32_t i = 0; i < kGroupValues; ++i)
        {
            // Writing straight into values would overwrite imaginary parts not yet read, hence the
            // scratch copy.
            group[i] = values[2 * i];
            group[kGroupValues + i] = values[2 * i + 1];
        }
        for (int32_t i = 0; i < 2 * kGroupValues; ++i)
            values[i] = group[i];
    }
}

// Exact inverse of GroupSpectrum: 5 and 21 return to 10 and 11.
void YPartitionKernels::UngroupSpectrum(float* spectrum, int32_t size) noexcept
{
    float group[2 * kGroupValues];
    for (int32_t at = 0; at + 2 * kGroupValues <= size; at += 2 * kGroupValues)
    {
        float* values = spectrum + at;
        for (int32_t i = 0; i < kGroupValues; ++i)
        {
            group[2 * i] = values[i];
            group[2 * i + 1] = values[kGroupValues + i];
        }
        for (int32_t i = 0; i < 2 * kGroupValues; ++i)
            values[i] = group[i];
    }
}

} // namespace corvale
