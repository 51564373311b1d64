#pragma once

#include "core/threads/YProcessorInfo.h"
#include "dsp/kernels/YVectorKernels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace corvale::test
{

// One instruction-set level whose kernel bodies a parameterised test checks.
struct KernelLevel
{
    int32_t level;
    const char* name;
};

inline void PrintTo(const KernelLevel& level, std::ostream* out)
{
    *out << level.name;
}

inline constexpr KernelLevel kKernelLevels[] = {
    {kInstructionSetSSE2, "SSE2"},
    {kInstructionSetAVX2, "AVX2"},
    {kInstructionSetAVX512, "AVX512"},
};

// The level this processor really has, detected once before any test forces a level.
inline int32_t ProcessorLevel()
{
    static const int32_t level = [] {
        SetInstructionSetLevelForTesting(-1);
        return GetInstructionSetLevel();
    }();
    return level;
}

// Checks the body of one level per instantiation; levels above the processor's are skipped.
class KernelLevelTest : public ::testing::TestWithParam<KernelLevel>
{
protected:
    void SetUp() override
    {
        if (ProcessorLevel() < GetParam().level)
            GTEST_SKIP() << "this processor lacks the " << GetParam().name
                         << " instructions: the body is compiled but cannot run here";
    }

    // The body the table would bind at this test's level.
    template <class Entry>
    static auto Body(const Entry& entry)
    {
        return entry.BodyForLevel(GetParam().level);
    }

    // Whether this level's bodies fuse multiply-adds (the rounding may differ from the reference).
    static bool Fused() { return GetParam().level >= kInstructionSetAVX2; }
};

#define CORVALE_INSTANTIATE_KERNEL_LEVELS(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Levels, Suite, ::testing::ValuesIn(::corvale::test::kKernelLevels),               \
                             [](const auto& info) { return std::string(info.param.name); })

// A float buffer of count elements inside guard elements, starting on a 64-byte boundary
// (offset 0) or a few elements past one (unaligned). The guards catch writes outside the buffer.
class GuardedBuffer
{
public:
    static constexpr int32_t kGuard = 24;

    GuardedBuffer(int32_t count, int32_t offset)
        : storage(static_cast<size_t>(count > 0 ? count : 0) + offset + 2 * kGuard + 16), size(count > 0 ? count : 0)
    {
        const auto address = reinterpret_cast<uintptr_t>(storage.data() + kGuard);
        const size_t skip = ((64 - address % 64) % 64) / sizeof(float);
        start = static_cast<size_t>(kGuard) + skip + offset;
        for (float& value : storage)
            value = GuardValue();
    }

    float* data() { return storage.data() + start; }
    const float* data() const { return storage.data() + start; }
    float& operator[](int32_t i) { return data()[i]; }
    int32_t count() const { return size; }

    // Fills the elements with reproducible values in [low, high).
    GuardedBuffer& Random(uint32_t seed, float low = -2.0f, float high = 2.0f)
    {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> distribution(low, high);
        for (int32_t i = 0; i < size; ++i)
            data()[i] = distribution(generator);
        return *this;
    }

    GuardedBuffer& CopyFrom(const GuardedBuffer& other)
    {
        for (int32_t i = 0; i < size; ++i)
            data()[i] = other.data()[i];
        return *this;
    }

    std::vector<float> Values() const { return std::vector<float>(data(), data() + size); }

    bool GuardsIntact() const
    {
        for (size_t i = 0; i < storage.size(); ++i)
        {
            if (i >= start && i < start + static_cast<size_t>(size))
                continue;
            if (!SameBits(storage[i], GuardValue()))
                return false;
        }
        return true;
    }

    static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

private:
    static float GuardValue()
    {
        const uint32_t bits = 0x7FC0DEADu;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::vector<float> storage;
    size_t start = 0;
    int32_t size = 0;
};

// Runs check(count, offset) for every count from 0 to 65 and for aligned and unaligned buffers.
template <class Check>
void ForEachShape(Check&& check)
{
    for (int32_t offset : {0, 1})
    {
        for (int32_t count = 0; count <= 65; ++count)
        {
            SCOPED_TRACE("count " + std::to_string(count) + (offset != 0 ? ", unaligned" : ", aligned"));
            check(count, offset);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Compares a kernel's output with the reference: bit for bit when exact (any NaN matching any
// NaN), otherwise within
// two float epsilons of scale[i] (the magnitude of the terms the element was summed from), which
// bounds the difference one fused multiply-add makes.
inline void ExpectMatches(const float* got, const std::vector<float>& want, bool exact,
                          const std::vector<float>& scale = {})
{
    for (size_t i = 0; i < want.size(); ++i)
    {
        if (exact || scale.empty())
        {
            ASSERT_TRUE(GuardedBuffer::SameBits(got[i], want[i]) || (std::isnan(got[i]) && std::isnan(want[i])))
                << "element " << i << ": got " << got[i] << ", want " << want[i];
        }
        else if (!(got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))))
        {
            ASSERT_NEAR(got[i], want[i], 2.0f * FLT_EPSILON * std::fabs(scale[i]) + FLT_MIN) << "element " << i;
        }
    }
}

} // namespace corvale::test
