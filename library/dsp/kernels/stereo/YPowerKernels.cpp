// Table entries of the complex-conjugate product, fourth power, channel power sum and mid/side kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
YVectorKernels::MultiplyConjugateKernel MultiplyConjugate;
YVectorKernels::FourthPowerKernel FourthPower;
YVectorKernels::ChannelPowerSumKernel ChannelPowerSum;
YVectorKernels::ChannelPowerSumScaledKernel ChannelPowerSumScaled;
// MidSideEncode and MidSideDecode share the MidSideKernel alias, so one can stand where the other
// is meant without a type error. Only the names keep the two directions apart.
YVectorKernels::MidSideKernel MidSideEncode;
YVectorKernels::MidSideKernel MidSideDecode;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::MultiplyConjugateKernel MultiplyConjugate;
YVectorKernels::FourthPowerKernel FourthPower;
YVectorKernels::ChannelPowerSumKernel ChannelPowerSum;
YVectorKernels::ChannelPowerSumScaledKernel ChannelPowerSumScaled;
YVectorKernels::MidSideKernel MidSideEncode;
YVectorKernels::MidSideKernel MidSideDecode;
} // namespace kernels::avx2

namespace kernels::avx512
{
// These declarations must match the AVX2 and SSE2 blocks name for name, because each entry below
// takes one function from each namespace.
YVectorKernels::MultiplyConjugateKernel MultiplyConjugate;
YVectorKernels::FourthPowerKernel FourthPower;
YVectorKernels::ChannelPowerSumKernel ChannelPowerSum;
YVectorKernels::ChannelPowerSumScaledKernel ChannelPowerSumScaled;
YVectorKernels::MidSideKernel MidSideEncode;
YVectorKernels::MidSideKernel MidSideDecode;
} // namespace kernels::avx512

// The dispatcher is instantiated on the entry it sits in, so each entry gets a Call of its own.
// The three functions after it are the SSE2, AVX2 and AVX-512 builds, in that order.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MultiplyConjugateKernel> YVectorKernels::MultiplyConjugate{
    YKernelDispatcher<MultiplyConjugate>::Call, kernels::sse2::MultiplyConjugate, kernels::avx2::MultiplyConjugate, kernels::avx512::MultiplyConjugate};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::FourthPowerKernel> YVectorKernels::FourthPower{
    YKernelDispatcher<FourthPower>::Call, kernels::sse2::FourthPower, kernels::avx2::FourthPower, kernels::avx512::FourthPower};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ChannelPowerSumKernel> YVectorKernels::ChannelPowerSum{
    YKernelDispatcher<ChannelPowerSum>::Call, kernels::sse2::ChannelPowerSum, kernels::avx2::ChannelPowerSum, kernels::avx512::ChannelPowerSum};
// The scaled sum is a separate entry with a separate alias, so a change to the signature of
// ChannelPowerSum does not carry over to it.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::ChannelPowerSumScaledKernel> YVectorKernels::ChannelPowerSumScaled{
    YKernelDispatcher<ChannelPowerSumScaled>::Call, kernels::sse2::ChannelPowerSumScaled, kernels::avx2::ChannelPowerSumScaled, kernels::avx512::ChannelPowerSumScaled};
// Check the names by eye when editing this entry and the next: an encode function placed in the
// decode entry has the right type and would compile.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MidSideKernel> YVectorKernels::MidSideEncode{
    YKernelDispatcher<MidSideEncode>::Call, kernels::sse2::MidSideEncode, kernels::avx2::MidSideEncode, kernels::avx512::MidSideEncode};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::MidSideKernel> YVectorKernels::MidSideDecode{
    YKernelDispatcher<MidSideDecode>::Call, kernels::sse2::MidSideDecode, kernels::avx2::MidSideDecode, kernels::avx512::MidSideDecode};

} // namespace corvale
