// Lane sets of four and eight floats and of four doubles in 128- and 256-bit registers with fused
// multiply-adds: the arithmetic, masks, integer and bit operations that the kernel bodies and the
// lane math of YLaneMath.h compute with, the group of eight floats that is the AVX2 level's wide
// vector and the AVX-512 level's half one, and the fused scalar operations of the one-value
// tails. Included by YKernelLevel_AVX2.h and YKernelLevel_AVX512.h inside their level namespace
// (VEX encodings only, so the AVX-512 level may use them too); internal linkage.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// The scalar operations of the one-value lanes (YKernelLanes.inl, YExtraLanes.inl): multiply-adds
// fused (one rounding), as the vectors of these levels do; floor by the rounding instruction.
struct ScalarOps
{
    static float MulAdd(float a, float b, float c)
    {
        return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
    }
    static float MulSub(float a, float b, float c)
    {
        return _mm_cvtss_f32(_mm_fmsub_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
    }
    static float Floor(float a)
    {
        return _mm_cvtss_f32(_mm_round_ss(_mm_set_ss(a), _mm_set_ss(a), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    }
    static double MulAdd(double a, double b, double c)
    {
        return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
    }
    static double MulSub(double a, double b, double c)
    {
        return _mm_cvtsd_f64(_mm_fmsub_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
    }
};

// Four floats; masks are all-ones or all-zero lanes.
struct Float4Lanes
{
    using Value = __m128;
    using Int = __m128i;
    using Mask = __m128;

    static Value Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Value v) { _mm_storeu_ps(p, v); }
    static Value Set(float x) { return _mm_set1_ps(x); }
    static Value Add(Value a, Value b) { return _mm_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm_mul_ps(a, b); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm_fmadd_ps(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm_fmsub_ps(a, b, c); }
    // c - a b, fused.
    static Value NegMulAdd(Value a, Value b, Value c) { return _mm_fnmadd_ps(a, b, c); }
    static Value Min(Value a, Value b) { return _mm_min_ps(a, b); }
    static Value Max(Value a, Value b) { return _mm_max_ps(a, b); }
    static Value FlipSign(Value a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static Value Abs(Value a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    static Value Floor(Value a) { return _mm_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static Value RoundToEven(Value a)
    {
        return _mm_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    // The processor's estimate of 1/a, relative error below 1.5 x 2^-12.
    static Value Reciprocal(Value a) { return _mm_rcp_ps(a); }

    static Int TruncateToInt(Value a) { return _mm_cvttps_epi32(a); }
    static Value ToFloat(Int a) { return _mm_cvtepi32_ps(a); }
    static Int AsInt(Value a) { return _mm_castps_si128(a); }
    static Value AsFloat(Int a) { return _mm_castsi128_ps(a); }
    static Int IntSet(int32_t x) { return _mm_set1_epi32(x); }
    static Int IntAdd(Int a, Int b) { return _mm_add_epi32(a, b); }
    static Int And(Int a, Int b) { return _mm_and_si128(a, b); }
    static Int Or(Int a, Int b) { return _mm_or_si128(a, b); }
    static Int Xor(Int a, Int b) { return _mm_xor_si128(a, b); }
    template <int bits> static Int ShiftLeft(Int a) { return _mm_slli_epi32(a, bits); }
    template <int bits> static Int ShiftRight(Int a) { return _mm_srli_epi32(a, bits); }

    static Mask Less(Value a, Value b) { return _mm_cmp_ps(a, b, _CMP_LT_OQ); }
    static Mask LessEqual(Value a, Value b) { return _mm_cmp_ps(a, b, _CMP_LE_OQ); }
    static Mask Greater(Value a, Value b) { return _mm_cmp_ps(a, b, _CMP_GT_OQ); }
    static Mask GreaterEqual(Value a, Value b) { return _mm_cmp_ps(a, b, _CMP_GE_OQ); }
    static Mask IsNaN(Value a) { return _mm_cmp_ps(a, a, _CMP_UNORD_Q); }
    static Mask IntEqual(Int a, Int b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
    static Mask IntLess(Int a, Int b) { return _mm_castsi128_ps(_mm_cmplt_epi32(a, b)); }
    static Mask MaskOr(Mask a, Mask b) { return _mm_or_ps(a, b); }
    static Mask MaskNot(Mask a) { return _mm_xor_ps(a, _mm_castsi128_ps(_mm_set1_epi32(-1))); }
    static bool Any(Mask a) { return _mm_movemask_ps(a) != 0; }
    static Value Select(Mask mask, Value whenSet, Value otherwise)
    {
        return _mm_blendv_ps(otherwise, whenSet, mask);
    }
    // The value where the mask (of a comparison) is set, +0 elsewhere.
    static Value KeepWhere(Mask mask, Value value) { return _mm_and_ps(mask, value); }

    // Lanes start, start + 1, ... start + 3; integers loaded from memory; an arithmetic right
    // shift by a count taken modulo 32.
    static Int IntSequence(int32_t start) { return _mm_add_epi32(_mm_set1_epi32(start), _mm_setr_epi32(0, 1, 2, 3)); }
    static Int IntLoad(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Int ShiftRightArithmetic(Int a, int32_t bits) { return _mm_sra_epi32(a, _mm_cvtsi32_si128(bits & 31)); }
    // p[index[k]] for every lane by one gather.
    static Value Gather(const float* p, Int index) { return _mm_i32gather_ps(p, index, 4); }
    // Each lane's unsigned 32-bit integer times 1 / (2^32 - 1), in double, rounded to float.
    static Value UnitPhase(Int a)
    {
        const __m256d wide = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(a, _mm_set1_epi32(INT32_MIN))),
                                           _mm256_set1_pd(2147483648.0));
        return _mm256_cvtpd_ps(_mm256_mul_pd(wide, _mm256_set1_pd(1.0 / 4294967295.0)));
    }
};

// Eight floats; masks are all-ones or all-zero lanes.
struct Float8Lanes
{
    using Value = __m256;
    using Int = __m256i;
    using Mask = __m256;

    static Value Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, Value v) { _mm256_storeu_ps(p, v); }
    static Value Set(float x) { return _mm256_set1_ps(x); }
    static Value Add(Value a, Value b) { return _mm256_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm256_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm256_mul_ps(a, b); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm256_fmadd_ps(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm256_fmsub_ps(a, b, c); }
    static Value NegMulAdd(Value a, Value b, Value c) { return _mm256_fnmadd_ps(a, b, c); }
    static Value Min(Value a, Value b) { return _mm256_min_ps(a, b); }
    static Value Max(Value a, Value b) { return _mm256_max_ps(a, b); }
    static Value FlipSign(Value a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static Value Abs(Value a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static Value Floor(Value a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static Value RoundToEven(Value a)
    {
        return _mm256_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    // The processor's estimate of 1/a, relative error below 1.5 x 2^-12.
    static Value Reciprocal(Value a) { return _mm256_rcp_ps(a); }

    static Int TruncateToInt(Value a) { return _mm256_cvttps_epi32(a); }
    static Value ToFloat(Int a) { return _mm256_cvtepi32_ps(a); }
    static Int AsInt(Value a) { return _mm256_castps_si256(a); }
    static Value AsFloat(Int a) { return _mm256_castsi256_ps(a); }
    static Int IntSet(int32_t x) { return _mm256_set1_epi32(x); }
    static Int IntAdd(Int a, Int b) { return _mm256_add_epi32(a, b); }
    static Int And(Int a, Int b) { return _mm256_and_si256(a, b); }
    static Int Or(Int a, Int b) { return _mm256_or_si256(a, b); }
    static Int Xor(Int a, Int b) { return _mm256_xor_si256(a, b); }
    template <int bits> static Int ShiftLeft(Int a) { return _mm256_slli_epi32(a, bits); }
    template <int bits> static Int ShiftRight(Int a) { return _mm256_srli_epi32(a, bits); }

    static Mask Less(Value a, Value b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static Mask LessEqual(Value a, Value b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static Mask Greater(Value a, Value b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static Mask GreaterEqual(Value a, Value b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static Mask IsNaN(Value a) { return _mm256_cmp_ps(a, a, _CMP_UNORD_Q); }
    static Mask IntEqual(Int a, Int b) { return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)); }
    static Mask IntLess(Int a, Int b) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(b, a)); }
    static Mask MaskOr(Mask a, Mask b) { return _mm256_or_ps(a, b); }
    static Mask MaskNot(Mask a) { return _mm256_xor_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(-1))); }
    static bool Any(Mask a) { return _mm256_movemask_ps(a) != 0; }
    static Value Select(Mask mask, Value whenSet, Value otherwise)
    {
        return _mm256_blendv_ps(otherwise, whenSet, mask);
    }
    // The value where the mask (of a comparison) is set, +0 elsewhere.
    static Value KeepWhere(Mask mask, Value value) { return _mm256_and_ps(mask, value); }

    static Int IntSequence(int32_t start)
    {
        return _mm256_add_epi32(_mm256_set1_epi32(start), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Int IntLoad(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Int ShiftRightArithmetic(Int a, int32_t bits) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(bits & 31)); }
    static Value Gather(const float* p, Int index) { return _mm256_i32gather_ps(p, index, 4); }
    static Value UnitPhase(Int a)
    {
        const __m256i flipped = _mm256_xor_si256(a, _mm256_set1_epi32(INT32_MIN));
        const __m256d offset = _mm256_set1_pd(2147483648.0);
        const __m256d scale = _mm256_set1_pd(1.0 / 4294967295.0);
        const __m256d low = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(flipped)), offset);
        const __m256d high = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(flipped, 1)), offset);
        return _mm256_set_m128(_mm256_cvtpd_ps(_mm256_mul_pd(high, scale)), _mm256_cvtpd_ps(_mm256_mul_pd(low, scale)));
    }
};

// Eight floats as a group of their own, with the interleaved-pair loads and stores: the wide
// vector of the AVX2 level, the stage between the 16-wide vectors and the tail at AVX-512.
struct Float8Group : Float8Lanes
{
    static constexpr int32_t kWidth = 8;

    // kWidth interleaved pairs split into even and odd elements, in order.
    static void LoadPairs(const float* p, Value& even, Value& odd)
    {
        // Halves loaded crosswise (p[0..3] with p[8..11], p[4..7] with p[12..15]) so that the
        // in-lane shuffle already yields the elements in order.
        const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
        const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
        even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    // The split within each 128-bit half: pairs come out in an order that StorePairs undoes.
    static void LoadPairsAnyOrder(const float* p, Value& even, Value& odd)
    {
        const __m256 low = _mm256_loadu_ps(p);
        const __m256 high = _mm256_loadu_ps(p + 8);
        even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, Value even, Value odd)
    {
        _mm256_storeu_ps(p, _mm256_unpacklo_ps(even, odd));
        _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(even, odd));
    }
};

// Four floats as a group of their own: the step after the wide groups of the AVX levels.
struct Quad : Float4Lanes
{
    static constexpr int32_t kWidth = 4;
};

// Four doubles in one AVX register; as interleaved 2-D vectors, two (x, y) pairs. The AVX2
// level's wide double vector, the stage between the 8-wide vectors and the tail at AVX-512.
struct Double4Lanes
{
    using Value = __m256d;
    static constexpr int32_t kWidth = 4;

    static Value Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Value v) { _mm256_storeu_pd(p, v); }
    static Value Set(double x) { return _mm256_set1_pd(x); }
    static Value Iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
    static Value Add(Value a, Value b) { return _mm256_add_pd(a, b); }
    static Value Sub(Value a, Value b) { return _mm256_sub_pd(a, b); }
    static Value Mul(Value a, Value b) { return _mm256_mul_pd(a, b); }
    static Value Div(Value a, Value b) { return _mm256_div_pd(a, b); }
    static Value Sqrt(Value a) { return _mm256_sqrt_pd(a); }
    static Value MulAdd(Value a, Value b, Value c) { return _mm256_fmadd_pd(a, b, c); }
    static Value MulSub(Value a, Value b, Value c) { return _mm256_fmsub_pd(a, b, c); }
    static Value Min(Value a, Value b) { return _mm256_min_pd(a, b); }
    static Value Max(Value a, Value b) { return _mm256_max_pd(a, b); }
    static Value FlipSign(Value a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }

    static Value SwapPairMembers(Value a) { return _mm256_permute_pd(a, 0x5); }
    static Value FlipFirstOfPairs(Value a) { return _mm256_xor_pd(a, _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
    // Two vectors of (x, y) pairs split into their x and their y members, and joined back
    // (JoinPairs undoes SplitPairs, whatever order the pairs take inside the split vectors).
    static void SplitPairs(Value first, Value second, Value& x, Value& y)
    {
        x = _mm256_unpacklo_pd(first, second);
        y = _mm256_unpackhi_pd(first, second);
    }
    static void JoinPairs(Value x, Value y, Value& first, Value& second)
    {
        first = _mm256_unpacklo_pd(x, y);
        second = _mm256_unpackhi_pd(x, y);
    }
};

// The float helpers of YExtraLanes.inl for a group of eight, chosen by the group passed as a
// tag: lane indices, per-lane masks of p >= 0 (false for NaN) and selection by them, and the
// lanes of two double vectors (low lanes first) rounded into one float vector.
inline __m256 IotaFloats(Float8Group)
{
    return _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
}
inline __m256 NonNegativeMask(Float8Group, __m256 p)
{
    return _mm256_cmp_ps(p, _mm256_setzero_ps(), _CMP_GE_OQ);
}
inline __m256 Select(Float8Group, __m256 mask, __m256 whenSet, __m256 otherwise)
{
    return _mm256_blendv_ps(otherwise, whenSet, mask);
}
inline __m256 ToFloats(Float8Group, __m256d low, __m256d high)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
