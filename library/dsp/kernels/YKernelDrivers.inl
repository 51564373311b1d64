// Loop drivers shared by the three levels' kernel bodies. Included at the end of each
// YKernelLevel_*.h, inside that level's namespace, so each level compiles its own copy with its
// own Wide, HalfStage, Lane, RampLanes and round of kRoundVectors vectors (2 or 4); everything
// has internal linkage.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

static_assert(kRoundVectors == 2 || kRoundVectors == 4);

// Runs op(Wide{}, i) over whole rounds of kRoundVectors vectors and then single vectors,
// op(HalfStage{}, i) over a remaining run of its width (when the level has that stage), then
// op(Lane{}, i) for every remaining element. A count of zero or less runs nothing.
template <class Op>
inline void ForEach(int32_t count, Op&& op)
{
    constexpr int32_t kRound = kRoundVectors * Wide::kWidth;
    int32_t i = 0;
    for (; count - i >= kRound; i += kRound)
    {
        op(Wide{}, i);
        op(Wide{}, i + Wide::kWidth);
        if constexpr (kRoundVectors == 4)
        {
            op(Wide{}, i + 2 * Wide::kWidth);
            op(Wide{}, i + 3 * Wide::kWidth);
        }
    }
    for (; count - i >= Wide::kWidth; i += Wide::kWidth)
        op(Wide{}, i);
    if constexpr (HalfStage::kWidth > 0)
    {
        if (count - i >= HalfStage::kWidth)
        {
            op(HalfStage{}, i);
            i += HalfStage::kWidth;
        }
    }
    for (; i < count; ++i)
        op(Lane{}, i);
}

// The samples a ramp kernel covers with its vector lanes in one round.
constexpr int32_t kRampRound = kRoundVectors * Wide::kWidth;

// done x step + start, where a ramp's tail picks up: one multiply-add of the level (a rounded
// product and a rounded sum at SSE2, fused at the AVX levels).
inline double RampSeed(int32_t done, double step, double start)
{
    return ScalarOps::MulAdd(static_cast<double>(done), step, start);
}

// Runs op(L{}, i, ramp) for every sample i with ramp = float(start + i x step): whole rounds of
// kRampRound samples through the double lanes of RampLanes (seeded once, advanced by additions),
// then the tail element by element from done x step + start. Returns the ramp value that follows
// the last sample (start when count <= 0).
template <class Op>
inline double ForEachRamped(int32_t count, double start, double step, Op&& op)
{
    int32_t done = 0;
    if (count >= kRampRound)
    {
        RampLanes ramp(start, step);
        while (count - done >= kRampRound)
        {
            for (int32_t k = 0; k < kRampRound; k += Wide::kWidth, done += Wide::kWidth)
            {
                op(Wide{}, done, ramp.Floats());
                ramp.Advance();
            }
        }
    }
    double value = done == 0 ? start : RampSeed(done, step, start);
    for (; done < count; ++done)
    {
        op(Lane{}, done, static_cast<float>(value));
        value += step;
    }
    return value;
}

// ForEachRamped with two ramps side by side: op(L{}, i, rampA, rampB).
template <class Op>
inline void ForEachRamped2(int32_t count, double startA, double stepA, double startB, double stepB, Op&& op)
{
    int32_t done = 0;
    if (count >= kRampRound)
    {
        RampLanes rampA(startA, stepA);
        RampLanes rampB(startB, stepB);
        while (count - done >= kRampRound)
        {
            for (int32_t k = 0; k < kRampRound; k += Wide::kWidth, done += Wide::kWidth)
            {
                op(Wide{}, done, rampA.Floats(), rampB.Floats());
                rampA.Advance();
                rampB.Advance();
            }
        }
    }
    double valueA = done == 0 ? startA : RampSeed(done, stepA, startA);
    double valueB = done == 0 ? startB : RampSeed(done, stepB, startB);
    for (; done < count; ++done)
    {
        op(Lane{}, done, static_cast<float>(valueA), static_cast<float>(valueB));
        valueA += stepA;
        valueB += stepB;
    }
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
