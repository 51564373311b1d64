/*
 * Reads processor registers through inline instructions on x86, with zeros elsewhere, and clamps
 * the standard library's thread count to a positive int32_t.
 */
#include "platform/ProcessorId.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace corvale::platform
{

ProcessorIdRegisters ReadProcessorId(uint32_t leaf, uint32_t subLeaf) noexcept
{
    ProcessorIdRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, subLeaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
    (void)leaf;
    (void)subLeaf;
#endif
    return registers;
}

uint64_t ReadExtendedControlRegister0() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    uint32_t low = 0;
    // The instruction returns its 64 bits in two halves, EDX high and EAX low.
    uint32_t high = 0;
    // Spelled as an instruction so that the file needs no XSAVE code-generation option.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
#else
    return 0;
#endif
}

int32_t GetHardwareThreadCount() noexcept
{
    const unsigned count = std::thread::hardware_concurrency();
    // The standard library answers 0 when the count is unknown.
    if (count == 0)
        return 1;
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(count);
}

} // namespace corvale::platform
