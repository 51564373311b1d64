// Table entries of the modulation combining kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Binds the kernels that combine modulation signals to their bodies for three instruction levels.
// They come in two signatures, one taking a constant and one taking a second buffer, and each
// operation has its own entry bound at its first call. Adding a buffer has no body of its own and
// borrows AddScaled, which is declared here for that purpose.
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::CombineConstantKernel CombineAddConstant;
YVectorKernels::CombineConstantKernel CombineSubtractConstant;
YVectorKernels::CombineConstantKernel CombineMaxConstant;
YVectorKernels::CombineConstantKernel CombineMinConstant;
YVectorKernels::CombineBufferKernel CombineMultiplyBuffer;
YVectorKernels::CombineBufferKernel CombineSubtractBuffer;
YVectorKernels::CombineBufferKernel CombineMaxBuffer;
YVectorKernels::CombineBufferKernel CombineMinBuffer;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The alias is a function type, so each of these lines declares a function and not a variable. All
// nine names must exist at every level, since the entries below refer to each of them three times.
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::CombineConstantKernel CombineAddConstant;
YVectorKernels::CombineConstantKernel CombineSubtractConstant;
YVectorKernels::CombineConstantKernel CombineMaxConstant;
YVectorKernels::CombineConstantKernel CombineMinConstant;
YVectorKernels::CombineBufferKernel CombineMultiplyBuffer;
YVectorKernels::CombineBufferKernel CombineSubtractBuffer;
YVectorKernels::CombineBufferKernel CombineMaxBuffer;
YVectorKernels::CombineBufferKernel CombineMinBuffer;
} // namespace kernels::avx2

namespace kernels::avx512
{
// AddScaled is declared with AddScaledKernel but also fills an entry of CombineBufferKernel, so
// the two aliases have to keep the same parameters. A change to one signature needs the same
// change in the other.
YVectorKernels::AddScaledKernel AddScaled;
YVectorKernels::CombineConstantKernel CombineAddConstant;
YVectorKernels::CombineConstantKernel CombineSubtractConstant;
YVectorKernels::CombineConstantKernel CombineMaxConstant;
YVectorKernels::CombineConstantKernel CombineMinConstant;
YVectorKernels::CombineBufferKernel CombineMultiplyBuffer;
YVectorKernels::CombineBufferKernel CombineSubtractBuffer;
YVectorKernels::CombineBufferKernel CombineMaxBuffer;
YVectorKernels::CombineBufferKernel CombineMinBuffer;
} // namespace kernels::avx512

// The four constant entries share a signature, so the compiler would not notice a maximum body
// placed in a minimum entry. The entry, its dispatcher argument and its three bodies should carry
// the same operation name.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineConstantKernel> YVectorKernels::CombineAddConstant{
    YKernelDispatcher<CombineAddConstant>::Call, kernels::sse2::CombineAddConstant,
    kernels::avx2::CombineAddConstant, kernels::avx512::CombineAddConstant};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineConstantKernel> YVectorKernels::CombineSubtractConstant{
    YKernelDispatcher<CombineSubtractConstant>::Call, kernels::sse2::CombineSubtractConstant,
    kernels::avx2::CombineSubtractConstant, kernels::avx512::CombineSubtractConstant};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineConstantKernel> YVectorKernels::CombineMaxConstant{
    YKernelDispatcher<CombineMaxConstant>::Call, kernels::sse2::CombineMaxConstant,
    kernels::avx2::CombineMaxConstant, kernels::avx512::CombineMaxConstant};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineConstantKernel> YVectorKernels::CombineMinConstant{
    YKernelDispatcher<CombineMinConstant>::Call, kernels::sse2::CombineMinConstant,
    kernels::avx2::CombineMinConstant, kernels::avx512::CombineMinConstant};
// Multiplication appears in the buffer family only; no constant form is declared or bound among
// these entries.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineBufferKernel> YVectorKernels::CombineMultiplyBuffer{
    YKernelDispatcher<CombineMultiplyBuffer>::Call, kernels::sse2::CombineMultiplyBuffer,
    kernels::avx2::CombineMultiplyBuffer, kernels::avx512::CombineMultiplyBuffer};
// The same operation as AddScaled: at every level the entry binds to AddScaled's own body.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineBufferKernel> YVectorKernels::CombineAddBuffer{
    YKernelDispatcher<CombineAddBuffer>::Call, kernels::sse2::AddScaled, kernels::avx2::AddScaled,
    kernels::avx512::AddScaled};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineBufferKernel> YVectorKernels::CombineSubtractBuffer{
    YKernelDispatcher<CombineSubtractBuffer>::Call, kernels::sse2::CombineSubtractBuffer,
    kernels::avx2::CombineSubtractBuffer, kernels::avx512::CombineSubtractBuffer};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineBufferKernel> YVectorKernels::CombineMaxBuffer{
    YKernelDispatcher<CombineMaxBuffer>::Call, kernels::sse2::CombineMaxBuffer,
    kernels::avx2::CombineMaxBuffer, kernels::avx512::CombineMaxBuffer};
// A further operation needs a declaration in each of the three namespaces, an entry like this one,
// and a body built at each level.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::CombineBufferKernel> YVectorKernels::CombineMinBuffer{
    YKernelDispatcher<CombineMinBuffer>::Call, kernels::sse2::CombineMinBuffer,
    kernels::avx2::CombineMinBuffer, kernels::avx512::CombineMinBuffer};

} // namespace corvale
