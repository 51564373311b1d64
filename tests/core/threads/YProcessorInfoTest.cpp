/*
 * Checks how the processor's features are turned into an instruction set level, and how that level
 * and the hardware thread count are cached or forced. A fake processor builds its register answers
 * from a table of feature bits, so a test can take away a feature, a leaf or a saved register
 * state and see which level remains. The ladder test hands the fake straight to the detection,
 * while the fixture's tests go through process-wide settings that have to be put back after each
 * test.
 */
#include "core/threads/YProcessorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace corvale
{
namespace
{

// Feature bits as the identification leaves report them.
enum Feature : int
{
    FPU,
    CMOV,
    MMX,
    FXSR,
    SSE,
    SSE2,
    SSE3,
    SSSE3,
    FMA,
    SSE41,
    SSE42,
    POPCNT,
    OSXSAVE,
    AVX,
    AVX2,
    BMI2,
    AVX512F,
    AVX512BW,
    // Sizes both the bit table and the fake's feature array, so it has to stay last.
    kFeatureCount
};

struct FeatureBit
{
    int leaf; // 1: ECX or EDX; 7: EBX
    char reg;
    int bit;
};

// Indexed by Feature, so the rows must keep the order of the enumerators: AVX2 has the value 14,
// and kBits[14] is {7, 'b', 5}, which is leaf 7, EBX bit 5. A row left out at the end would be
// zero-filled and name leaf 0, which is answered before the table is searched, so its feature
// would silently never be reported.
constexpr FeatureBit kBits[kFeatureCount] = {
    {1, 'd', 0},  {1, 'd', 15}, {1, 'd', 23}, {1, 'd', 24}, {1, 'd', 25}, {1, 'd', 26},
    {1, 'c', 0},  {1, 'c', 9},  {1, 'c', 12}, {1, 'c', 19}, {1, 'c', 20}, {1, 'c', 23},
    {1, 'c', 27}, {1, 'c', 28}, {7, 'b', 5},  {7, 'b', 8},  {7, 'b', 16}, {7, 'b', 30},
};

// A processor described by its features and saved register states, counting what is read.
class FakeProcessor final : public YProcessorIdSource
{
public:
    uint32_t highestLeaf = 0xD;
    uint64_t savedStates = 0xE7; // x87, SSE, AVX, opmask, upper and high ZMM
    bool features[kFeatureCount] = {};
    int reads = 0;
    int controlRegisterReads = 0;

    FakeProcessor()
    {
        std::fill(std::begin(features), std::end(features), true);
    }

    YProcessorIdRegisters ReadProcessorId(uint32_t leaf, uint32_t subLeaf) override
    {
        ++reads;
        // Leaf 7 is divided into sub-leaves, and the table describes only sub-leaf 0.
        EXPECT_EQ(subLeaf, 0u);
        YProcessorIdRegisters registers;
        if (leaf == 0)
        {
            registers.eax = highestLeaf;
            return registers;
        }
        // Leaves above the highest one must not be asked at all.
        EXPECT_LE(leaf, highestLeaf);
        for (int f = 0; f < kFeatureCount; ++f)
        {
            if (!features[f] || kBits[f].leaf != static_cast<int>(leaf))
                continue;
            uint32_t& target = kBits[f].reg == 'b' ? registers.ebx : kBits[f].reg == 'c' ? registers.ecx : registers.edx;
            target |= 1u << kBits[f].bit;
        }
        return registers;
    }

    uint64_t ReadExtendedControlRegister0() override
    {
        // The instruction faults where the system does not report OSXSAVE.
        EXPECT_TRUE(features[OSXSAVE]);
        ++controlRegisterReads;
        return savedStates;
    }
};

TEST(YProcessorInfoTest, LadderStopsAtTheFirstMissingRequirement)
{
    struct Case
    {
        const char* name;
        // Refers to an array it does not own. That array lives as long as the case table because
        // the nested braces initialise this member directly; assigning a braced list to it later
        // would leave it dangling.
        std::initializer_list<Feature> missing;
        uint32_t highestLeaf;
        uint64_t savedStates;
        int32_t level;
    };
    // Each row takes something away from a full processor, and the level expected is the last rung
    // below the gap, even though higher features are still reported. The state masks work the same
    // way: 0xE7 has bits 0 to 2 and 5 to 7 set, 0x03 lacks bit 2 (AVX), 0x67 lacks bit 7 (high
    // ZMM) and 0xC7 lacks bit 5 (opmask).
    const Case cases[] = {
        {"everything", {}, 0xD, 0xE7, kInstructionSetAVX512},
        {"no identification leaves", {}, 0, 0xE7, kInstructionSetNone},
        {"no CMOV", {CMOV}, 0xD, 0xE7, kInstructionSetNone},
        {"no SSE", {SSE}, 0xD, 0xE7, kInstructionSetNone},
        {"no SSE2", {SSE2}, 0xD, 0xE7, kInstructionSetSSE},
        {"no SSE3", {SSE3}, 0xD, 0xE7, kInstructionSetSSE2},
        {"no SSSE3", {SSSE3}, 0xD, 0xE7, kInstructionSetSSE3},
        {"no SSE4.1", {SSE41}, 0xD, 0xE7, kInstructionSetSSSE3},
        {"no POPCNT", {POPCNT}, 0xD, 0xE7, kInstructionSetSSE41},
        {"no OSXSAVE", {OSXSAVE}, 0xD, 0xE7, kInstructionSetSSE42},
        {"system does not save AVX state", {}, 0xD, 0x03, kInstructionSetSSE42},
        {"no AVX", {AVX}, 0xD, 0xE7, kInstructionSetSSE42},
        {"no leaf 7", {}, 6, 0xE7, kInstructionSetAVX},
        {"no AVX2", {AVX2}, 0xD, 0xE7, kInstructionSetAVX},
        {"AVX2 without FMA", {FMA}, 0xD, 0xE7, kInstructionSetAVX},
        {"AVX2 without BMI2", {BMI2}, 0xD, 0xE7, kInstructionSetAVX},
        {"AVX2 machine", {AVX512F, AVX512BW}, 0xD, 0x07, kInstructionSetAVX2},
        {"no AVX-512 BW", {AVX512BW}, 0xD, 0xE7, kInstructionSetAVX2},
        {"no AVX-512 F", {AVX512F}, 0xD, 0xE7, kInstructionSetAVX2},
        {"system does not save the high ZMM state", {}, 0xD, 0x67, kInstructionSetAVX2},
        {"system does not save the opmask state", {}, 0xD, 0xC7, kInstructionSetAVX2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeProcessor processor;
        for (Feature f : c.missing)
            processor.features[f] = false;
        processor.highestLeaf = c.highestLeaf;
        processor.savedStates = c.savedStates;
        EXPECT_EQ(DetectInstructionSetLevel(processor), c.level);
    }
}

class YProcessorInfoCacheTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // A fake processor is a local of the test body and is already destroyed here, so its
        // pointer must be withdrawn before anything asks for the level again.
        SetProcessorIdSourceForTesting(nullptr);
        SetInstructionSetLevelForTesting(-1);
        SetHardwareThreadCountForTesting(0);
    }
};

TEST_F(YProcessorInfoCacheTest, SecondCallAnswersFromTheCacheAndTheHookForcesALevel)
{
    FakeProcessor processor;
    processor.features[AVX512BW] = false;
    SetProcessorIdSourceForTesting(&processor);
    // Forgets a level found earlier in the process; otherwise the next call could answer without
    // reading the fake.
    SetInstructionSetLevelForTesting(-1);
    EXPECT_EQ(GetInstructionSetLevel(), kInstructionSetAVX2);
    const int reads = processor.reads;
    EXPECT_GT(reads, 0);
    EXPECT_EQ(GetInstructionSetLevel(), kInstructionSetAVX2);
    EXPECT_EQ(processor.reads, reads);

    // A forced level replaces the cached AVX2, and the unchanged read count shows that the
    // processor is not asked for it.
    SetInstructionSetLevelForTesting(kInstructionSetSSE2);
    EXPECT_EQ(GetInstructionSetLevel(), kInstructionSetSSE2);
    EXPECT_EQ(processor.reads, reads);
}

// Runs without a fake. The feature checks work in one direction only: they catch a level too high
// for this machine, not one that is lower than it could be. SSE2 is the floor because every x86-64
// processor has it.
TEST_F(YProcessorInfoCacheTest, ThisMachineGetsALevelItsInstructionsSupport)
{
    SetInstructionSetLevelForTesting(-1);
    const int32_t level = GetInstructionSetLevel();
#if defined(__x86_64__)
    EXPECT_GE(level, kInstructionSetSSE2);
    __builtin_cpu_init();
    if (level >= kInstructionSetAVX2)
    {
        EXPECT_TRUE(__builtin_cpu_supports("avx2"));
        EXPECT_TRUE(__builtin_cpu_supports("fma"));
        EXPECT_TRUE(__builtin_cpu_supports("bmi2"));
    }
    if (level >= kInstructionSetAVX512)
    {
        EXPECT_TRUE(__builtin_cpu_supports("avx512f"));
        EXPECT_TRUE(__builtin_cpu_supports("avx512bw"));
    }
#endif
    EXPECT_LE(level, kInstructionSetAVX512);
}

TEST_F(YProcessorInfoCacheTest, HardwareThreadCountIsPositiveAndCanBeForced)
{
    EXPECT_GE(GetHardwareThreadCount(), 1);
    SetHardwareThreadCountForTesting(16);
    EXPECT_EQ(GetHardwareThreadCount(), 16);
    // Zero withdraws the forced count, so the answer is again one that depends on the machine and
    // can only be checked for being positive.
    SetHardwareThreadCountForTesting(0);
    EXPECT_GE(GetHardwareThreadCount(), 1);
}

} // namespace
} // namespace corvale
