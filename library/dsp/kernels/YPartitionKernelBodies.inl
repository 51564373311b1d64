// The body of the frequency-domain delay line's accumulation, compiled once per instruction-set
// level: YPartitionKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes
// and then this file.

#include <xmmintrin.h>

#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

// The spectra are walked in chunks of four vectors of real parts and four of imaginary parts; a
// chunk's sums stay in registers over all partitions (the real part as a sum of the positive and
// one of the negative products, so that each product is one fused step), and each partition's
// next chunk is fetched while the present one is summed.
void AccumulatePartitions(float* sum, const float* const* inputs, int32_t first,
                          const float* const* partitions, int32_t count, int32_t size)
{
    using V = Wide::Value;
    constexpr int32_t kWidth = Wide::kWidth;
    constexpr int32_t kGroup = 16;
    constexpr int32_t kVectors = 4;
    constexpr int32_t kChunkComplex = kVectors * kWidth;
    constexpr int32_t kCacheLineFloats = 16;
    static_assert(kChunkComplex % kGroup == 0);
    // The offset of a chunk's vector v of real parts from the chunk's start.
    constexpr auto realOffset = [](int32_t v)
    {
        const int32_t complexIndex = v * kWidth;
        return complexIndex / kGroup * 2 * kGroup + complexIndex % kGroup;
    };
    constexpr int32_t kChunkFloats = 2 * kChunkComplex;
    for (int32_t base = 0; base < size; base += kChunkFloats)
    {
        V positive[kVectors], negative[kVectors], imaginary[kVectors];
        for (int32_t v = 0; v < kVectors; ++v)
            positive[v] = negative[v] = imaginary[v] = Wide::Set(0.0f);
        const bool fetchNext = base + kChunkFloats < size;
        int32_t slot = first;
        for (int32_t k = 0; k < count; ++k)
        {
            const float* a = inputs[slot] + base;
            const float* b = partitions[k] + base;
            if (fetchNext)
            {
                for (int32_t line = 0; line < kChunkFloats; line += kCacheLineFloats)
                {
                    _mm_prefetch(reinterpret_cast<const char*>(a + kChunkFloats + line), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(b + kChunkFloats + line), _MM_HINT_T0);
                }
            }
            for (int32_t v = 0; v < kVectors; ++v)
            {
                const int32_t r = realOffset(v);
                const V ar = Wide::Load(a + r), ai = Wide::Load(a + r + kGroup);
                const V br = Wide::Load(b + r), bi = Wide::Load(b + r + kGroup);
                positive[v] = Wide::MulAdd(ar, br, positive[v]);
                negative[v] = Wide::MulAdd(ai, bi, negative[v]);
                imaginary[v] = Wide::MulAdd(ar, bi, imaginary[v]);
                imaginary[v] = Wide::MulAdd(ai, br, imaginary[v]);
            }
            slot = slot + 1 == count ? 0 : slot + 1;
        }
        for (int32_t v = 0; v < kVectors; ++v)
        {
            const int32_t r = realOffset(v);
            Wide::Store(sum + base + r, Wide::Sub(positive[v], negative[v]));
            Wide::Store(sum + base + r + kGroup, imaginary[v]);
        }
    }
    // DC and Nyquist (the first real and the first imaginary value) multiply as reals.
    float dc = 0.0f, nyquist = 0.0f;
    int32_t slot = first;
    for (int32_t k = 0; k < count; ++k)
    {
        dc = Lane::MulAdd(inputs[slot][0], partitions[k][0], dc);
        nyquist = Lane::MulAdd(inputs[slot][kGroup], partitions[k][kGroup], nyquist);
        slot = slot + 1 == count ? 0 : slot + 1;
    }
    sum[0] = dc;
    sum[kGroup] = nyquist;
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
