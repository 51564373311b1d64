// The body of the frequency-domain delay line's accumulation, compiled once per instruction-set
// level: YPartitionKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes
// and then this file.

#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

// The spectra are summed in tiles of kTileFloats values, small enough for the tile of the sum to
// stay in the first-level cache: the partitions are taken two at a time, each pair's two inputs
// and two partitions read front to back through the tile (long runs the processor fetches ahead),
// their products added to the tile of the sum with fused steps where the level has them.
void AccumulatePartitions(float* sum, const float* const* inputs, int32_t first, const float* const* partitions,
                          int32_t count, int32_t size)
{
    using V = Wide::Value;
    constexpr int32_t kWidth = Wide::kWidth;
    constexpr int32_t kGroup = 16;
    constexpr int32_t kTileFloats = 2048;
    static_assert(kGroup % kWidth == 0 || kWidth == kGroup);
    // Adds a x b (complex, grouped form) over the values from..to onto the sum, or stores it
    // there when replace is set.
    const auto addProducts = [&](const float* a, const float* b, int32_t from, int32_t to, bool replace) {
        for (int32_t g = from; g < to; g += 2 * kGroup)
            for (int32_t v = 0; v < kGroup; v += kWidth)
            {
                const int32_t r = g + v;
                const V ar = Wide::Load(a + r), ai = Wide::Load(a + r + kGroup);
                const V br = Wide::Load(b + r), bi = Wide::Load(b + r + kGroup);
                const V sr = replace ? Wide::Set(0.0f) : Wide::Load(sum + r);
                const V si = replace ? Wide::Set(0.0f) : Wide::Load(sum + r + kGroup);
                Wide::Store(sum + r, Wide::NegMulAdd(ai, bi, Wide::MulAdd(ar, br, sr)));
                Wide::Store(sum + r + kGroup, Wide::MulAdd(ai, br, Wide::MulAdd(ar, bi, si)));
            }
    };
    const auto addPairProducts = [&](const float* a0, const float* b0, const float* a1, const float* b1,
                                     int32_t from, int32_t to, bool replace) {
        for (int32_t g = from; g < to; g += 2 * kGroup)
            for (int32_t v = 0; v < kGroup; v += kWidth)
            {
                const int32_t r = g + v;
                V sr = replace ? Wide::Set(0.0f) : Wide::Load(sum + r);
                V si = replace ? Wide::Set(0.0f) : Wide::Load(sum + r + kGroup);
                V ar = Wide::Load(a0 + r), ai = Wide::Load(a0 + r + kGroup);
                V br = Wide::Load(b0 + r), bi = Wide::Load(b0 + r + kGroup);
                sr = Wide::NegMulAdd(ai, bi, Wide::MulAdd(ar, br, sr));
                si = Wide::MulAdd(ai, br, Wide::MulAdd(ar, bi, si));
                ar = Wide::Load(a1 + r), ai = Wide::Load(a1 + r + kGroup);
                br = Wide::Load(b1 + r), bi = Wide::Load(b1 + r + kGroup);
                Wide::Store(sum + r, Wide::NegMulAdd(ai, bi, Wide::MulAdd(ar, br, sr)));
                Wide::Store(sum + r + kGroup, Wide::MulAdd(ai, br, Wide::MulAdd(ar, bi, si)));
            }
    };
    for (int32_t from = 0; from < size; from += kTileFloats)
    {
        const int32_t to = from + kTileFloats < size ? from + kTileFloats : size;
        int32_t slot = first;
        int32_t k = 0;
        for (; k + 1 < count; k += 2)
        {
            const int32_t next = slot + 1 == count ? 0 : slot + 1;
            addPairProducts(inputs[slot], partitions[k], inputs[next], partitions[k + 1], from, to, k == 0);
            slot = next + 1 == count ? 0 : next + 1;
        }
        if (k < count)
            addProducts(inputs[slot], partitions[k], from, to, k == 0);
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
