// Table entry of the byte scrambler. Its bodies are the framework's plain scrambler taken two
// bytes per round (the SSE2 and AVX-512 levels) and four bytes per round (the AVX2 level); they
// use no vector instructions, so one unit serves every level.
#include "core/numbers/XorScrambleBytes.h"
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::XorScrambleBytesKernel> YVectorKernels::XorScrambleBytes{
    YKernelDispatcher<XorScrambleBytes>::Call, XorScrambleBytesByTwo, XorScrambleBytesByFour,
    XorScrambleBytesByTwo};

} // namespace corvale
