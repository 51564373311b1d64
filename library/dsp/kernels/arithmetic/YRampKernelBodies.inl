// Bodies of the ramp kernels, compiled once per instruction-set level (see YKernelDrivers.inl for
// how the double ramp is seeded, advanced and continued in the tail).

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

double FillRamp(float* dst, int32_t count, double start, double step)
{
    return ForEachRamped(count, start, step, [=](auto lanes, int32_t i, auto ramp) {
        using L = decltype(lanes);
        L::Store(dst + i, ramp);
    });
}

double MultiplyByRamp(float* dst, const float* src, int32_t count, double start, double step)
{
    return ForEachRamped(count, start, step, [=](auto lanes, int32_t i, auto ramp) {
        using L = decltype(lanes);
        L::Store(dst + i, L::Mul(ramp, L::Load(src + i)));
    });
}

void AddScaledByRamp(float* dst, const float* src, int32_t count, double start, double step)
{
    ForEachRamped(count, start, step, [=](auto lanes, int32_t i, auto ramp) {
        using L = decltype(lanes);
        L::Store(dst + i, L::MulAdd(ramp, L::Load(src + i), L::Load(dst + i)));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
