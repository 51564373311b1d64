// Table entries of the pair-splitting and strided kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// Registers the pair-splitting and strided kernels with their three level bodies, compiled from
// YStridedKernelBodies.inl once per level. The first call through an entry picks the body, and the
// gather and accumulate kernels share one function type.
YVectorKernels::DeinterleavePairsKernel DeinterleavePairs;
YVectorKernels::StridedKernel GatherStrided;
YVectorKernels::StridedKernel AccumulateStrided;
} // namespace kernels::sse2

namespace kernels::avx2
{
YVectorKernels::DeinterleavePairsKernel DeinterleavePairs;
YVectorKernels::StridedKernel GatherStrided;
YVectorKernels::StridedKernel AccumulateStrided;
} // namespace kernels::avx2

namespace kernels::avx512
{
YVectorKernels::DeinterleavePairsKernel DeinterleavePairs;
YVectorKernels::StridedKernel GatherStrided;
YVectorKernels::StridedKernel AccumulateStrided;
} // namespace kernels::avx512

CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::DeinterleavePairsKernel> YVectorKernels::DeinterleavePairs{
    YKernelDispatcher<DeinterleavePairs>::Call, kernels::sse2::DeinterleavePairs, kernels::avx2::DeinterleavePairs, kernels::avx512::DeinterleavePairs};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::StridedKernel> YVectorKernels::GatherStrided{
    YKernelDispatcher<GatherStrided>::Call, kernels::sse2::GatherStrided, kernels::avx2::GatherStrided, kernels::avx512::GatherStrided};
// StridedKernel also fits GatherStrided, so the compiler would accept the gather bodies in these
// slots. Check all three level names as well as the dispatcher argument when editing either entry.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::StridedKernel> YVectorKernels::AccumulateStrided{
    YKernelDispatcher<AccumulateStrided>::Call, kernels::sse2::AccumulateStrided, kernels::avx2::AccumulateStrided, kernels::avx512::AccumulateStrided};

} // namespace corvale
