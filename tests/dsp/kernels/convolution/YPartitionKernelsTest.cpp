#include "dsp/kernels/convolution/YPartitionKernels.h"

#include "dsp/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace partition_kernels_test
{
namespace
{

class PartitionKernels : public test::KernelLevelTest
{
};
CORVALE_INSTANTIATE_KERNEL_LEVELS(PartitionKernels);

std::vector<float> RandomSpectrum(int32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> values(static_cast<size_t>(size));
    for (float& v : values)
        v = uniform(random);
    return values;
}

// The sum over the delay line in the packed layout, in double precision: DC and Nyquist as reals,
// the bins as complex numbers, the input of partition k at slot (first + k) mod count; and the sum
// of the products' magnitudes for the tolerance.
void PackedReference(const std::vector<std::vector<float>>& inputs, int32_t first,
                     const std::vector<std::vector<float>>& partitions, std::vector<double>& sum,
                     std::vector<double>& magnitude)
{
    const int32_t count = static_cast<int32_t>(partitions.size());
    const size_t size = partitions[0].size();
    sum.assign(size, 0.0);
    magnitude.assign(size, 0.0);
    for (int32_t k = 0; k < count; ++k)
    {
        const std::vector<float>& a = inputs[static_cast<size_t>((first + k) % count)];
        const std::vector<float>& b = partitions[static_cast<size_t>(k)];
        for (size_t i : {size_t(0), size_t(1)})
        {
            sum[i] += static_cast<double>(a[i]) * b[i];
            magnitude[i] += std::fabs(static_cast<double>(a[i]) * b[i]);
        }
        for (size_t i = 2; i < size; i += 2)
        {
            const double ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
            sum[i] += ar * br - ai * bi;
            sum[i + 1] += ar * bi + ai * br;
            magnitude[i] += std::fabs(ar * br) + std::fabs(ai * bi);
            magnitude[i + 1] += std::fabs(ar * bi) + std::fabs(ai * br);
        }
    }
}

// Spectra taken to the grouped form, summed over delay lines of 1 to 9 partitions from every
// starting slot, and taken back: the packed products' sum for every value, DC and Nyquist as
// reals, at the partition sizes of every convolution stage; nothing past the sum is written.
TEST_P(PartitionKernels, AccumulateSumsTheDelayLineInTheGroupedForm)
{
    const auto body = Body(YPartitionKernels::AccumulatePartitions);
    for (const int32_t size : {128, 256, 1024, 4096})
    {
        for (const int32_t count : {1, 2, 9})
        {
            std::vector<std::vector<float>> inputs, partitions;
            std::vector<std::vector<float>> groupedInputs, groupedPartitions;
            std::vector<const float*> inputPointers, partitionPointers;
            for (int32_t k = 0; k < count; ++k)
            {
                inputs.push_back(RandomSpectrum(size, static_cast<uint32_t>(size + 10 * k)));
                partitions.push_back(RandomSpectrum(size, static_cast<uint32_t>(size + 10 * k + 5)));
            }
            groupedInputs = inputs;
            groupedPartitions = partitions;
            for (int32_t k = 0; k < count; ++k)
            {
                YPartitionKernels::GroupSpectrum(groupedInputs[k].data(), size);
                YPartitionKernels::GroupSpectrum(groupedPartitions[k].data(), size);
                inputPointers.push_back(groupedInputs[k].data());
                partitionPointers.push_back(groupedPartitions[k].data());
            }
            for (int32_t first = 0; first < count; ++first)
            {
                SCOPED_TRACE(testing::Message() << "size " << size << ", " << count << " partitions, first " << first);
                std::vector<double> want, magnitude;
                PackedReference(inputs, first, partitions, want, magnitude);
                test::GuardedBuffer sum(size, 0);
                body(sum.data(), inputPointers.data(), first, partitionPointers.data(), count, size);
                EXPECT_TRUE(sum.GuardsIntact());
                std::vector<float> packed(sum.data(), sum.data() + size);
                YPartitionKernels::UngroupSpectrum(packed.data(), size);
                for (int32_t i = 0; i < size; ++i)
                    ASSERT_NEAR(packed[i], want[i], 2e-6 * magnitude[i]) << "value " << i;
            }
        }
    }
}

// The grouped form holds each group's 16 real parts, then its 16 imaginary parts, and going back
// restores the packed layout exactly.
TEST(YPartitionKernelsTest, GroupedFormSplitsEachGroupOfSixteenComplexValues)
{
    const int32_t size = 64;
    std::vector<float> values(size);
    for (int32_t i = 0; i < size; ++i)
        values[i] = static_cast<float>(i);
    std::vector<float> grouped = values;
    YPartitionKernels::GroupSpectrum(grouped.data(), size);
    for (int32_t group = 0; group < 2; ++group)
        for (int32_t j = 0; j < 16; ++j)
        {
            EXPECT_EQ(grouped[group * 32 + j], values[group * 32 + 2 * j]);
            EXPECT_EQ(grouped[group * 32 + 16 + j], values[group * 32 + 2 * j + 1]);
        }
    YPartitionKernels::UngroupSpectrum(grouped.data(), size);
    EXPECT_EQ(grouped, values);
}

} // namespace
} // namespace partition_kernels_test
} // namespace corvale
