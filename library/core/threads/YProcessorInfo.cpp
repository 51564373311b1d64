/*
 * Ranks the processor by climbing a ladder of feature tests and returning at the first rung that
 * fails. Register reads go through a YProcessorIdSource, so the same ladder runs on the real
 * processor or on a substitute. GetInstructionSetLevel keeps the result in an atomic, where -1
 * means not detected yet, and the testing setters write the same atomics that the getters read.
 */
#include "core/threads/YProcessorInfo.h"

#include "platform/ProcessorId.h"

#include <atomic>

namespace corvale
{

namespace
{

// Feature bits of the identification leaves.
constexpr uint32_t kLeaf1EdxFPU = 1u << 0;
constexpr uint32_t kLeaf1EdxCMOV = 1u << 15;
constexpr uint32_t kLeaf1EdxMMX = 1u << 23;
constexpr uint32_t kLeaf1EdxFXSR = 1u << 24;
constexpr uint32_t kLeaf1EdxSSE = 1u << 25;
constexpr uint32_t kLeaf1EdxSSE2 = 1u << 26;
constexpr uint32_t kLeaf1EcxSSE3 = 1u << 0;
constexpr uint32_t kLeaf1EcxSSSE3 = 1u << 9;
constexpr uint32_t kLeaf1EcxFMA = 1u << 12;
constexpr uint32_t kLeaf1EcxSSE41 = 1u << 19;
constexpr uint32_t kLeaf1EcxSSE42 = 1u << 20;
constexpr uint32_t kLeaf1EcxPOPCNT = 1u << 23;
constexpr uint32_t kLeaf1EcxOSXSAVE = 1u << 27;
constexpr uint32_t kLeaf1EcxAVX = 1u << 28;
constexpr uint32_t kLeaf7EbxAVX2 = 1u << 5;
constexpr uint32_t kLeaf7EbxBMI2 = 1u << 8;
constexpr uint32_t kLeaf7EbxAVX512F = 1u << 16;
constexpr uint32_t kLeaf7EbxAVX512BW = 1u << 30;

// Register states in extended control register 0 that the system saves on a thread switch.
constexpr uint64_t kStatesSSEAndAVX = (1u << 1) | (1u << 2);
constexpr uint64_t kStatesAVX512 = (1u << 5) | (1u << 6) | (1u << 7); // opmask, upper ZMM, high ZMM

// True only when all the requested bits are set: for bits 0b110 a value of 0b010 fails, though a
// plain nonzero test would accept it.
constexpr bool HasAll(uint64_t value, uint64_t bits)
{
    return (value & bits) == bits;
}

class ProcessorSource final : public YProcessorIdSource
{
public:
    YProcessorIdRegisters ReadProcessorId(uint32_t leaf, uint32_t subLeaf) override
    {
        return platform::ReadProcessorId(leaf, subLeaf);
    }
    uint64_t ReadExtendedControlRegister0() override { return platform::ReadExtendedControlRegister0(); }
};

ProcessorSource processorSource;
std::atomic<YProcessorIdSource*> testSource{nullptr};
std::atomic<int32_t> cachedLevel{-1};
std::atomic<int32_t> forcedHardwareThreads{0};

} // namespace

// The order of the tests carries the meaning: a processor reporting AVX2 but lacking SSE4.1 stops
// at level 4, because the later bits are never looked at.
int32_t DetectInstructionSetLevel(YProcessorIdSource& source)
{
    // Leaf 0 answers the highest basic leaf in eax; at 0 there is no leaf 1 to ask.
    const uint32_t highestLeaf = source.ReadProcessorId(0, 0).eax;
    if (highestLeaf == 0)
        return kInstructionSetNone;
    const YProcessorIdRegisters leaf1 = source.ReadProcessorId(1, 0);
    if (!HasAll(leaf1.edx, kLeaf1EdxFPU | kLeaf1EdxCMOV | kLeaf1EdxMMX | kLeaf1EdxFXSR | kLeaf1EdxSSE))
        return kInstructionSetNone;
    if (!HasAll(leaf1.edx, kLeaf1EdxSSE2))
        return kInstructionSetSSE;
    if (!HasAll(leaf1.ecx, kLeaf1EcxSSE3))
        return kInstructionSetSSE2;
    if (!HasAll(leaf1.ecx, kLeaf1EcxSSSE3))
        return kInstructionSetSSE3;
    if (!HasAll(leaf1.ecx, kLeaf1EcxSSE41))
        return kInstructionSetSSSE3;
    if (!HasAll(leaf1.ecx, kLeaf1EcxSSE42 | kLeaf1EcxPOPCNT))
        return kInstructionSetSSE41;
    // The extended control register exists only when the system reports OSXSAVE; reading it
    // otherwise would fault.
    if (!HasAll(leaf1.ecx, kLeaf1EcxOSXSAVE))
        return kInstructionSetSSE42;
    const uint64_t savedStates = source.ReadExtendedControlRegister0();
    // The processor's AVX bit is not enough: unless the system saves the wider registers, a thread
    // switch could corrupt their contents.
    if (!HasAll(savedStates, kStatesSSEAndAVX) || !HasAll(leaf1.ecx, kLeaf1EcxAVX))
        return kInstructionSetSSE42;
    // Leaf 7 answers with another leaf's values on processors that do not have it.
    if (highestLeaf < 7)
        return kInstructionSetAVX;
    const YProcessorIdRegisters leaf7 = source.ReadProcessorId(7, 0);
    // The AVX2 bodies also use fused multiply-adds and the BMI2 shifts.
    if (!HasAll(leaf7.ebx, kLeaf7EbxAVX2 | kLeaf7EbxBMI2) || !HasAll(leaf1.ecx, kLeaf1EcxFMA))
        return kInstructionSetAVX;
    // Both halves must agree here too. With all feature bits present, saved states of 0x07 give
    // level 8, while 0xE7 also covers bits 5 to 7 and gives level 9.
    if (!HasAll(leaf7.ebx, kLeaf7EbxAVX512F | kLeaf7EbxAVX512BW) || !HasAll(savedStates, kStatesAVX512))
        return kInstructionSetAVX2;
    return kInstructionSetAVX512;
}

int32_t GetInstructionSetLevel()
{
    // Relaxed order is enough because the level is a single value that publishes no other data.
    const int32_t cached = cachedLevel.load(std::memory_order_relaxed);
    if (cached >= 0)
        return cached;
    // Concurrent first callers each detect and store the same value; none sees a partial level.
    YProcessorIdSource* source = testSource.load();
    const int32_t level = DetectInstructionSetLevel(source != nullptr ? *source : processorSource);
    cachedLevel.store(level, std::memory_order_relaxed);
    return level;
}

int32_t GetHardwareThreadCount()
{
    const int32_t forced = forcedHardwareThreads.load(std::memory_order_relaxed);
    return forced > 0 ? forced : platform::GetHardwareThreadCount();
}

void SetInstructionSetLevelForTesting(int32_t level)
{
    if (level > kInstructionSetAVX512)
        level = kInstructionSetAVX512;
    // Any negative level is stored as -1, which GetInstructionSetLevel takes as a request to
    // detect again.
    cachedLevel.store(level < 0 ? -1 : level);
}

// Leaves the cached level alone, so a level already detected is still answered until
// SetInstructionSetLevelForTesting(-1) forgets it. Only the pointer is kept: the source must
// outlive its use.
void SetProcessorIdSourceForTesting(YProcessorIdSource* source)
{
    testSource.store(source);
}

void SetHardwareThreadCountForTesting(int32_t count)
{
    forcedHardwareThreads.store(count > 0 ? count : 0);
}

} // namespace corvale
