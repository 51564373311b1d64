// Loop drivers shared by the three levels' kernel bodies. Included at the end of each
// YKernelLevel_*.h, inside that level's namespace, so each level compiles its own copy with its
// own Wide, Lane and RampLanes; everything has internal linkage.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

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
