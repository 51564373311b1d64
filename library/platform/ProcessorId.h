#pragma once

#include <cstdint>

namespace corvale::platform
{

// Raw reads of the processor's identification and of the system's thread count, for the core's
// instruction-set level and pool sizes. Callable from any thread.

// The four registers of one processor-identification leaf.
struct ProcessorIdRegisters
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Runs the processor-identification instruction for the leaf and sub-leaf. All zeros where the
// instruction does not exist (processors other than x86).
ProcessorIdRegisters ReadProcessorId(uint32_t leaf, uint32_t subLeaf) noexcept;

// Reads extended control register 0 (the register states the system saves on a thread switch).
// Only valid when leaf 1 reports OSXSAVE (ECX bit 27): elsewhere the instruction faults.
uint64_t ReadExtendedControlRegister0() noexcept;

// The number of hardware threads the system reports to the process; at least 1.
int32_t GetHardwareThreadCount() noexcept;

} // namespace corvale::platform
