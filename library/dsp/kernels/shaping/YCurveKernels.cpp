// Table entries of the curve segment kernels.
#include "dsp/kernels/YVectorKernels.h"

namespace corvale
{

namespace kernels::sse2
{
// A curve has up to four functions, one for each function type: ramp and buffer, in F32 and F64.
// The list holds 48 names: eleven curves with all four, which makes 44, and two pair variants with
// the two buffer forms alone, which makes 4. The AVX2 and AVX512 blocks repeat the same 48 in the
// same order, so a missing line shows up when the blocks are laid side by side.
YVectorKernels::SegmentRampF32Kernel SegmentLinearRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentLinearRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentLinearBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentLinearBufferF64;
// C++ lets a type alias declare a function but not define one. The bodies therefore spell out
// their parameters themselves, and a change to one of the four types in YVectorKernels has to be
// followed by hand in the body of every curve that uses that type, at each of the three levels.
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBufferF64;
// SegmentQuadraticBezier begins with the whole name SegmentQuadratic, and the two groups use the
// same four types. A plain text replacement of the shorter name would change the longer one as
// well. The same holds for Quartic and QuarticPair, and for Power and PowerPair.
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticBezierRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticBezierRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBezierBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBezierBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentCubicRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentCubicRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentCubicBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentCubicBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuarticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuarticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticBufferF64;
// The pair variants exist as buffer functions alone, so the regular step of four lines per curve
// breaks here and again after the power curve. There is no SegmentQuarticPairRampF32 to declare or
// to enter in the table.
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticPairBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPowerRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPowerRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPowerBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerBufferF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPowerPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerPairBufferF64;
// From the stairs down to the sines each curve again has its four lines in the order RampF32,
// RampF64, BufferF32, BufferF64. The suffix of the name and the type at the front must be kept in
// step by hand, since nothing in the language ties one to the other.
YVectorKernels::SegmentRampF32Kernel SegmentStairsRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentStairsRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentStairsBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentStairsBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPulsesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPulsesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPulsesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPulsesBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentSawRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSawRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSawBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSawBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentTrianglesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentTrianglesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentTrianglesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentTrianglesBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentSinesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSinesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSinesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSinesBufferF64;
} // namespace kernels::sse2

namespace kernels::avx2
{
// The meaning of these lines hangs on SegmentRampF32Kernel being a function type. Were the alias
// turned into a pointer type, the same text would define variables in this namespace instead of
// declaring functions, and the table would no longer refer to the kernels.
YVectorKernels::SegmentRampF32Kernel SegmentLinearRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentLinearRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentLinearBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentLinearBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticBezierRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticBezierRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBezierBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBezierBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentCubicRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentCubicRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentCubicBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentCubicBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuarticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuarticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticBufferF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticPairBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPowerRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPowerRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPowerBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerBufferF64;
// A declaration by itself asks nothing of the linker. The entry further down takes the function's
// address, and that is what makes a body necessary. A kernel declared here without an entry could
// lack its body without a build error, while one with an entry must have a body even if no caller
// uses it.
YVectorKernels::SegmentBufferF32Kernel SegmentPowerPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerPairBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentStairsRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentStairsRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentStairsBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentStairsBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPulsesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPulsesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPulsesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPulsesBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentSawRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSawRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSawBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSawBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentTrianglesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentTrianglesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentTrianglesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentTrianglesBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentSinesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSinesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSinesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSinesBufferF64;
} // namespace kernels::avx2

namespace kernels::avx512
{
// The level blocks have to stand above the table. A qualified name such as
// kernels::avx512::SegmentLinearRampF32 is looked up among the declarations read so far, so an
// entry placed before this block would not compile. Within a block the order of the lines is free.
YVectorKernels::SegmentRampF32Kernel SegmentLinearRampF32;
// A 512-bit register holds sixteen 32-bit floats or eight 64-bit ones; AVX2 has eight and four,
// SSE2 four and two. Group sizes and remainders therefore do not carry over between 32-bit and
// 64-bit loops: 12 values leave four over after one group of eight, but none after three groups of
// four.
YVectorKernels::SegmentRampF64Kernel SegmentLinearRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentLinearBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentLinearBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuadraticBezierRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuadraticBezierRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuadraticBezierBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuadraticBezierBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentCubicRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentCubicRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentCubicBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentCubicBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentQuarticRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentQuarticRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticBufferF64;
YVectorKernels::SegmentBufferF32Kernel SegmentQuarticPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentQuarticPairBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPowerRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPowerRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPowerBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerBufferF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPowerPairBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPowerPairBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentStairsRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentStairsRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentStairsBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentStairsBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentPulsesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentPulsesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentPulsesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentPulsesBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentSawRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSawRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSawBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSawBufferF64;
YVectorKernels::SegmentRampF32Kernel SegmentTrianglesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentTrianglesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentTrianglesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentTrianglesBufferF64;
// One more curve of the regular kind means four functions at three levels, so twelve declarations
// and twelve bodies, and then four members in YVectorKernels and four entries below. A pair
// variant takes half of each.
YVectorKernels::SegmentRampF32Kernel SegmentSinesRampF32;
YVectorKernels::SegmentRampF64Kernel SegmentSinesRampF64;
YVectorKernels::SegmentBufferF32Kernel SegmentSinesBufferF32;
YVectorKernels::SegmentBufferF64Kernel SegmentSinesBufferF64;
} // namespace kernels::avx512

// The order inside the braces is dispatcher, SSE2, AVX2, AVX512, and it carries meaning that the
// compiler cannot check, because the three kernels have the same type. With the SSE2 and AVX2
// names exchanged the file would still build, yet the SSE2 place would hold AVX2 code, and running
// that on a processor without AVX2 ends in an illegal instruction. Such a slip stays hidden on
// newer machines, so a row should be read place by place after an edit.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentLinearRampF32{
    YKernelDispatcher<SegmentLinearRampF32>::Call, kernels::sse2::SegmentLinearRampF32, kernels::avx2::SegmentLinearRampF32, kernels::avx512::SegmentLinearRampF32};
// One name stands for four things here: the entry in YVectorKernels and a function in each level
// namespace. The definition belongs to the class, so the unqualified SegmentLinearRampF64 given to
// YKernelDispatcher finds the entry. The other three places need the kernels:: prefix; without it
// they too would name the entry and not a function.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentLinearRampF64{
    YKernelDispatcher<SegmentLinearRampF64>::Call, kernels::sse2::SegmentLinearRampF64, kernels::avx2::SegmentLinearRampF64, kernels::avx512::SegmentLinearRampF64};
// The row refers to the functions of all three levels, whatever processor the program runs on.
// Taking an address executes no vector instruction, so the table can be set up on a machine that
// lacks AVX2 or AVX512. The price is that the bodies of all three levels must be linked into the
// program.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentLinearBufferF32{
    YKernelDispatcher<SegmentLinearBufferF32>::Call, kernels::sse2::SegmentLinearBufferF32, kernels::avx2::SegmentLinearBufferF32, kernels::avx512::SegmentLinearBufferF32};
// The initializer holds nothing but function addresses, and these are constant expressions. It
// reads no processor feature and no other object, so it does not depend on the order in which
// files are initialized. A value computed at run time in this place would bring in that
// dependence, and static objects elsewhere that call a kernel during startup could then meet an
// entry that is not yet filled.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentLinearBufferF64{
    YKernelDispatcher<SegmentLinearBufferF64>::Call, kernels::sse2::SegmentLinearBufferF64, kernels::avx2::SegmentLinearBufferF64, kernels::avx512::SegmentLinearBufferF64};
// Rows are easily made by copying, and a name left over from the copied row is hard to notice.
// Suppose three names were changed to SegmentQuadraticRampF32 and the AVX2 place kept
// SegmentLinearRampF32: both are of type SegmentRampF32Kernel, so it builds, and the AVX2 place
// alone holds the linear curve. The mistake would show at one level and be absent at the other
// two, so tests of this table need to run at each level.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentQuadraticRampF32{
    YKernelDispatcher<SegmentQuadraticRampF32>::Call, kernels::sse2::SegmentQuadraticRampF32, kernels::avx2::SegmentQuadraticRampF32, kernels::avx512::SegmentQuadraticRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentQuadraticRampF64{
    YKernelDispatcher<SegmentQuadraticRampF64>::Call, kernels::sse2::SegmentQuadraticRampF64, kernels::avx2::SegmentQuadraticRampF64, kernels::avx512::SegmentQuadraticRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentQuadraticBufferF32{
    YKernelDispatcher<SegmentQuadraticBufferF32>::Call, kernels::sse2::SegmentQuadraticBufferF32, kernels::avx2::SegmentQuadraticBufferF32, kernels::avx512::SegmentQuadraticBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentQuadraticBufferF64{
    YKernelDispatcher<SegmentQuadraticBufferF64>::Call, kernels::sse2::SegmentQuadraticBufferF64, kernels::avx2::SegmentQuadraticBufferF64, kernels::avx512::SegmentQuadraticBufferF64};
// The type is written once here as the template argument of YKernelEntry and must agree with the
// member's declaration in YVectorKernels; a difference there is a compile error. That check covers
// the kind of kernel but not the curve, so SegmentQuadraticRampF32 would be accepted in this row.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentQuadraticBezierRampF32{
    YKernelDispatcher<SegmentQuadraticBezierRampF32>::Call, kernels::sse2::SegmentQuadraticBezierRampF32, kernels::avx2::SegmentQuadraticBezierRampF32, kernels::avx512::SegmentQuadraticBezierRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentQuadraticBezierRampF64{
    YKernelDispatcher<SegmentQuadraticBezierRampF64>::Call, kernels::sse2::SegmentQuadraticBezierRampF64, kernels::avx2::SegmentQuadraticBezierRampF64, kernels::avx512::SegmentQuadraticBezierRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentQuadraticBezierBufferF32{
    YKernelDispatcher<SegmentQuadraticBezierBufferF32>::Call, kernels::sse2::SegmentQuadraticBezierBufferF32, kernels::avx2::SegmentQuadraticBezierBufferF32, kernels::avx512::SegmentQuadraticBezierBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentQuadraticBezierBufferF64{
    YKernelDispatcher<SegmentQuadraticBezierBufferF64>::Call, kernels::sse2::SegmentQuadraticBezierBufferF64, kernels::avx2::SegmentQuadraticBezierBufferF64, kernels::avx512::SegmentQuadraticBezierBufferF64};
// Every entry stands alone with its own set of addresses. The ramp and buffer forms of the cubic,
// and its F32 and F64 forms, share nothing through this table, so replacing one kernel leaves the
// other three rows of the curve as they are.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentCubicRampF32{
    YKernelDispatcher<SegmentCubicRampF32>::Call, kernels::sse2::SegmentCubicRampF32, kernels::avx2::SegmentCubicRampF32, kernels::avx512::SegmentCubicRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentCubicRampF64{
    YKernelDispatcher<SegmentCubicRampF64>::Call, kernels::sse2::SegmentCubicRampF64, kernels::avx2::SegmentCubicRampF64, kernels::avx512::SegmentCubicRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentCubicBufferF32{
    YKernelDispatcher<SegmentCubicBufferF32>::Call, kernels::sse2::SegmentCubicBufferF32, kernels::avx2::SegmentCubicBufferF32, kernels::avx512::SegmentCubicBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentCubicBufferF64{
    YKernelDispatcher<SegmentCubicBufferF64>::Call, kernels::sse2::SegmentCubicBufferF64, kernels::avx2::SegmentCubicBufferF64, kernels::avx512::SegmentCubicBufferF64};
// The dispatcher's argument needs the same care as the kernel names. If it read
// SegmentCubicRampF32 here, the type would still fit, but this entry would start with a Call tied
// to the cubic entry. The three quartic addresses beside it could be right and still not be the
// ones that such a Call works with.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentQuarticRampF32{
    YKernelDispatcher<SegmentQuarticRampF32>::Call, kernels::sse2::SegmentQuarticRampF32, kernels::avx2::SegmentQuarticRampF32, kernels::avx512::SegmentQuarticRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentQuarticRampF64{
    YKernelDispatcher<SegmentQuarticRampF64>::Call, kernels::sse2::SegmentQuarticRampF64, kernels::avx2::SegmentQuarticRampF64, kernels::avx512::SegmentQuarticRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentQuarticBufferF32{
    YKernelDispatcher<SegmentQuarticBufferF32>::Call, kernels::sse2::SegmentQuarticBufferF32, kernels::avx2::SegmentQuarticBufferF32, kernels::avx512::SegmentQuarticBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentQuarticBufferF64{
    YKernelDispatcher<SegmentQuarticBufferF64>::Call, kernels::sse2::SegmentQuarticBufferF64, kernels::avx2::SegmentQuarticBufferF64, kernels::avx512::SegmentQuarticBufferF64};
// This row has the same type as SegmentQuarticBufferF32, so the word Pair is all that separates
// them, and it must appear in the entry name, the dispatcher argument and each of the three kernel
// names. With no ramp rows for the pair, the power curve follows after two entries instead of
// four.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentQuarticPairBufferF32{
    YKernelDispatcher<SegmentQuarticPairBufferF32>::Call, kernels::sse2::SegmentQuarticPairBufferF32, kernels::avx2::SegmentQuarticPairBufferF32, kernels::avx512::SegmentQuarticPairBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentQuarticPairBufferF64{
    YKernelDispatcher<SegmentQuarticPairBufferF64>::Call, kernels::sse2::SegmentQuarticPairBufferF64, kernels::avx2::SegmentQuarticPairBufferF64, kernels::avx512::SegmentQuarticPairBufferF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentPowerRampF32{
    YKernelDispatcher<SegmentPowerRampF32>::Call, kernels::sse2::SegmentPowerRampF32, kernels::avx2::SegmentPowerRampF32, kernels::avx512::SegmentPowerRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentPowerRampF64{
    YKernelDispatcher<SegmentPowerRampF64>::Call, kernels::sse2::SegmentPowerRampF64, kernels::avx2::SegmentPowerRampF64, kernels::avx512::SegmentPowerRampF64};
// An entry is a static member of YVectorKernels, and these are the definitions to which its
// declarations refer. Each may be defined in just one source file: a second definition elsewhere
// gives a duplicate symbol, and a member that is declared and used but not defined gives an
// unresolved one.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentPowerBufferF32{
    YKernelDispatcher<SegmentPowerBufferF32>::Call, kernels::sse2::SegmentPowerBufferF32, kernels::avx2::SegmentPowerBufferF32, kernels::avx512::SegmentPowerBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentPowerBufferF64{
    YKernelDispatcher<SegmentPowerBufferF64>::Call, kernels::sse2::SegmentPowerBufferF64, kernels::avx2::SegmentPowerBufferF64, kernels::avx512::SegmentPowerBufferF64};
// The second and last of the pair variants. Together with the quartic pair it accounts for the
// four entries beyond the regular 44, and for there being 26 buffer entries but 22 ramp entries.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentPowerPairBufferF32{
    YKernelDispatcher<SegmentPowerPairBufferF32>::Call, kernels::sse2::SegmentPowerPairBufferF32, kernels::avx2::SegmentPowerPairBufferF32, kernels::avx512::SegmentPowerPairBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentPowerPairBufferF64{
    YKernelDispatcher<SegmentPowerPairBufferF64>::Call, kernels::sse2::SegmentPowerPairBufferF64, kernels::avx2::SegmentPowerPairBufferF64, kernels::avx512::SegmentPowerPairBufferF64};
// Rows may be moved without harm to the others, since no initializer reads the contents of another
// entry. Keeping them in the order of the level blocks is still worthwhile, because a gap between
// 48 declarations and 48 entries is then easy to find.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentStairsRampF32{
    YKernelDispatcher<SegmentStairsRampF32>::Call, kernels::sse2::SegmentStairsRampF32, kernels::avx2::SegmentStairsRampF32, kernels::avx512::SegmentStairsRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentStairsRampF64{
    YKernelDispatcher<SegmentStairsRampF64>::Call, kernels::sse2::SegmentStairsRampF64, kernels::avx2::SegmentStairsRampF64, kernels::avx512::SegmentStairsRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentStairsBufferF32{
    YKernelDispatcher<SegmentStairsBufferF32>::Call, kernels::sse2::SegmentStairsBufferF32, kernels::avx2::SegmentStairsBufferF32, kernels::avx512::SegmentStairsBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentStairsBufferF64{
    YKernelDispatcher<SegmentStairsBufferF64>::Call, kernels::sse2::SegmentStairsBufferF64, kernels::avx2::SegmentStairsBufferF64, kernels::avx512::SegmentStairsBufferF64};
// Renaming a kernel touches the member in YVectorKernels, the three declarations, the five
// mentions in this row and the three bodies. If a declaration and its use in the row are renamed
// but the body is not, the file still compiles and the error appears at link time.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentPulsesRampF32{
    YKernelDispatcher<SegmentPulsesRampF32>::Call, kernels::sse2::SegmentPulsesRampF32, kernels::avx2::SegmentPulsesRampF32, kernels::avx512::SegmentPulsesRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentPulsesRampF64{
    YKernelDispatcher<SegmentPulsesRampF64>::Call, kernels::sse2::SegmentPulsesRampF64, kernels::avx2::SegmentPulsesRampF64, kernels::avx512::SegmentPulsesRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentPulsesBufferF32{
    YKernelDispatcher<SegmentPulsesBufferF32>::Call, kernels::sse2::SegmentPulsesBufferF32, kernels::avx2::SegmentPulsesBufferF32, kernels::avx512::SegmentPulsesBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentPulsesBufferF64{
    YKernelDispatcher<SegmentPulsesBufferF64>::Call, kernels::sse2::SegmentPulsesBufferF64, kernels::avx2::SegmentPulsesBufferF64, kernels::avx512::SegmentPulsesBufferF64};
// Each level needs a function in its place, but the types would allow a level to borrow one from
// below. Processors with AVX512 also run AVX2 code, so an AVX2 function in the last place would
// execute there. The reverse does not hold: an AVX512 function in the AVX2 place fails on a
// processor that has no more than AVX2.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentSawRampF32{
    YKernelDispatcher<SegmentSawRampF32>::Call, kernels::sse2::SegmentSawRampF32, kernels::avx2::SegmentSawRampF32, kernels::avx512::SegmentSawRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentSawRampF64{
    YKernelDispatcher<SegmentSawRampF64>::Call, kernels::sse2::SegmentSawRampF64, kernels::avx2::SegmentSawRampF64, kernels::avx512::SegmentSawRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentSawBufferF32{
    YKernelDispatcher<SegmentSawBufferF32>::Call, kernels::sse2::SegmentSawBufferF32, kernels::avx2::SegmentSawBufferF32, kernels::avx512::SegmentSawBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentSawBufferF64{
    YKernelDispatcher<SegmentSawBufferF64>::Call, kernels::sse2::SegmentSawBufferF64, kernels::avx2::SegmentSawBufferF64, kernels::avx512::SegmentSawBufferF64};
// Four function types mean that YKernelEntry is instantiated four times for this table, while
// YKernelDispatcher is instantiated once per entry, 48 times. Code added to the dispatcher
// template is therefore repeated for each row, unlike code added to the entry template.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentTrianglesRampF32{
    YKernelDispatcher<SegmentTrianglesRampF32>::Call, kernels::sse2::SegmentTrianglesRampF32, kernels::avx2::SegmentTrianglesRampF32, kernels::avx512::SegmentTrianglesRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentTrianglesRampF64{
    YKernelDispatcher<SegmentTrianglesRampF64>::Call, kernels::sse2::SegmentTrianglesRampF64, kernels::avx2::SegmentTrianglesRampF64, kernels::avx512::SegmentTrianglesRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentTrianglesBufferF32{
    YKernelDispatcher<SegmentTrianglesBufferF32>::Call, kernels::sse2::SegmentTrianglesBufferF32, kernels::avx2::SegmentTrianglesBufferF32, kernels::avx512::SegmentTrianglesBufferF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentTrianglesBufferF64{
    YKernelDispatcher<SegmentTrianglesBufferF64>::Call, kernels::sse2::SegmentTrianglesBufferF64, kernels::avx2::SegmentTrianglesBufferF64, kernels::avx512::SegmentTrianglesBufferF64};
// To follow a call to one of these entries into its arithmetic, go from the row to the function of
// the level in use: with AVX2 that is kernels::avx2::SegmentSinesRampF32. A search for the bare
// name also finds the other two levels and the entry, so the namespace decides which body is the
// right one.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF32Kernel> YVectorKernels::SegmentSinesRampF32{
    YKernelDispatcher<SegmentSinesRampF32>::Call, kernels::sse2::SegmentSinesRampF32, kernels::avx2::SegmentSinesRampF32, kernels::avx512::SegmentSinesRampF32};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentRampF64Kernel> YVectorKernels::SegmentSinesRampF64{
    YKernelDispatcher<SegmentSinesRampF64>::Call, kernels::sse2::SegmentSinesRampF64, kernels::avx2::SegmentSinesRampF64, kernels::avx512::SegmentSinesRampF64};
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF32Kernel> YVectorKernels::SegmentSinesBufferF32{
    YKernelDispatcher<SegmentSinesBufferF32>::Call, kernels::sse2::SegmentSinesBufferF32, kernels::avx2::SegmentSinesBufferF32, kernels::avx512::SegmentSinesBufferF32};
// To take a kernel out, remove this kind of row together with its member and its three
// declarations. If the row alone goes while callers still use the member, the build fails at link
// time; if just one level's body goes, it fails as well, because the row still takes that address.
CORVALE_KERNEL_ENTRY YKernelEntry<YVectorKernels::SegmentBufferF64Kernel> YVectorKernels::SegmentSinesBufferF64{
    YKernelDispatcher<SegmentSinesBufferF64>::Call, kernels::sse2::SegmentSinesBufferF64, kernels::avx2::SegmentSinesBufferF64, kernels::avx512::SegmentSinesBufferF64};

} // namespace corvale
