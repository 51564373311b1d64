#pragma once

#include "platform/ProcessorId.h"

#include <cstdint>

namespace corvale
{

// Questions about the machine: the instruction-set level that picks the vector kernels' bodies,
// and the hardware thread count that sizes the task scheduler's pool and the waveform renderer's
// work split. Every function may be called from any thread.

// Levels of GetInstructionSetLevel that the vector kernels choose their bodies by; each level
// includes every one below it.
enum : int32_t
{
    kInstructionSetNone = 0, // no identification, or FPU, CMOV, MMX, FXSR or SSE missing
    kInstructionSetSSE = 1,
    kInstructionSetSSE2 = 2, // every x86-64 processor; the baseline bodies
    kInstructionSetSSE3 = 3,
    kInstructionSetSSSE3 = 4,
    kInstructionSetSSE41 = 5,
    kInstructionSetSSE42 = 6, // with POPCNT
    kInstructionSetAVX = 7, // with the system saving the SSE and AVX register states
    kInstructionSetAVX2 = 8, // with FMA and BMI2: the AVX2 bodies
    kInstructionSetAVX512 = 9, // Foundation and BW, with the system saving the opmask and ZMM states
};

// The registers of one processor-identification leaf.
using YProcessorIdRegisters = platform::ProcessorIdRegisters;

// Where the level detection reads the processor's identification. The processor itself by
// default; tests substitute recorded register values.
class YProcessorIdSource
{
public:
    virtual YProcessorIdRegisters ReadProcessorId(uint32_t leaf, uint32_t subLeaf) = 0;
    // Extended control register 0; asked only after leaf 1 reported OSXSAVE.
    virtual uint64_t ReadExtendedControlRegister0() = 0;

protected:
    YProcessorIdSource() = default;
    YProcessorIdSource(const YProcessorIdSource&) = default;
    YProcessorIdSource& operator=(const YProcessorIdSource&) = default;
    ~YProcessorIdSource() = default;
};

// The processor's level from 0 to 9 (see the constants above). Detected on the first call and
// cached for the process; later calls answer from the cache.
int32_t GetInstructionSetLevel();

// Runs the detection on the given source, without the cache: the highest level whose tests and
// every lower level's tests pass.
int32_t DetectInstructionSetLevel(YProcessorIdSource& source);

// The number of hardware threads the system reports to the process; at least 1.
int32_t GetHardwareThreadCount();

// Test hooks. Forces the cached level (0 to 9); -1 forgets it so that the next call detects again.
void SetInstructionSetLevelForTesting(int32_t level);
// Makes later detections read this source; null restores the processor itself.
void SetProcessorIdSourceForTesting(YProcessorIdSource* source);
// Makes GetHardwareThreadCount answer this count; 0 or less restores the system's count.
void SetHardwareThreadCountForTesting(int32_t count);

} // namespace corvale
