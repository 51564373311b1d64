// The bounds of the block code sections, as the linker defines them for each module it links.
#include "platform/BlockCode.h"

#include "platform/signalkit/SignalKit.h"

#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && defined(__ELF__)
// Weak: a module without block code links too (the bounds are then null). Hidden: each module
// reads its own sections, not those of the first module loaded.
extern "C" {
extern const unsigned char __start_corvale_block_code[] __attribute__((weak, visibility("hidden")));
extern const unsigned char __stop_corvale_block_code[] __attribute__((weak, visibility("hidden")));
extern const unsigned char __start_corvale_block_code_inline[] __attribute__((weak, visibility("hidden")));
extern const unsigned char __stop_corvale_block_code_inline[] __attribute__((weak, visibility("hidden")));
}
#endif

namespace corvale::platform
{
namespace
{

struct CodeRange
{
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;

    size_t Bytes() const noexcept { return begin != nullptr && end > begin ? size_t(end - begin) : 0; }
    bool Holds(const void* code) const noexcept
    {
        const auto at = reinterpret_cast<uintptr_t>(code);
        return Bytes() > 0 && at >= reinterpret_cast<uintptr_t>(begin) &&
               at < reinterpret_cast<uintptr_t>(end);
    }
};

// The module's block code sections: out-of-line definitions, inline ones.
struct CodeRanges
{
    CodeRange ranges[2];
};

CodeRanges BlockCodeRanges() noexcept
{
    CodeRanges result;
#if defined(__GNUC__) && defined(__ELF__)
    result.ranges[0] = {__start_corvale_block_code, __stop_corvale_block_code};
    result.ranges[1] = {__start_corvale_block_code_inline, __stop_corvale_block_code_inline};
#endif
    return result;
}

} // namespace

size_t GetBlockCodeBytes() noexcept
{
    size_t bytes = 0;
    for (const CodeRange& range : BlockCodeRanges().ranges)
        bytes += range.Bytes();
    return bytes;
}

void TouchBlockCode() noexcept
{
    for (const CodeRange& range : BlockCodeRanges().ranges)
        TouchBytes(range.begin, range.Bytes());
    // The C library's functions that the blocks call (sines and cosines of modulation phases, the
    // remainder that wraps a phase, rounding) lie outside the module: one call of each, with an
    // argument in the range the blocks pass, brings their code and tables in as well.
    volatile double phase = 0.75;
    volatile float angle = 0.75f;
    const double p = phase;
    const float a = angle;
    volatile double sink = std::sin(p) + std::cos(2.0 * p) + std::fmod(9.0 * p, 6.283185307179586) +
                           double(std::lround(3.0 * p));
    sink = sink + std::sin(3.0 * p) * std::cos(3.0 * p) + double(std::sin(a) * std::cos(a));
    (void)sink;
}

bool IsBlockCode(const void* code) noexcept
{
    for (const CodeRange& range : BlockCodeRanges().ranges)
    {
        if (range.Holds(code))
            return true;
    }
    return false;
}

} // namespace corvale::platform
