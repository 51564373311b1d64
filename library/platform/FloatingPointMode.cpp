#include "platform/FloatingPointMode.h"

#include <xmmintrin.h>

namespace corvale::platform
{
namespace
{

// Bits of the SSE control and status register.
constexpr unsigned kFlushToZeroBit = 1u << 15;
constexpr unsigned kDenormalsAreZeroBit = 1u << 6;

void SetControlBit(unsigned bit, bool enabled) noexcept
{
    const unsigned control = _mm_getcsr();
    _mm_setcsr(enabled ? (control | bit) : (control & ~bit));
}

} // namespace

void SetDenormalsAreZero(bool enabled) noexcept
{
    SetControlBit(kDenormalsAreZeroBit, enabled);
}

bool IsDenormalsAreZeroOn() noexcept
{
    return (_mm_getcsr() & kDenormalsAreZeroBit) != 0;
}

void SetFlushToZero(bool enabled) noexcept
{
    SetControlBit(kFlushToZeroBit, enabled);
}

bool IsFlushToZeroOn() noexcept
{
    return (_mm_getcsr() & kFlushToZeroBit) != 0;
}

// Writing the register is slow on some processors: a thread that has both switches on already
// (the framework's own threads) keeps its register untouched.
ScopedDenormalsToZero::ScopedDenormalsToZero() noexcept : saved(_mm_getcsr() & (kFlushToZeroBit | kDenormalsAreZeroBit))
{
    if (saved != (kFlushToZeroBit | kDenormalsAreZeroBit))
        _mm_setcsr(_mm_getcsr() | kFlushToZeroBit | kDenormalsAreZeroBit);
}

ScopedDenormalsToZero::~ScopedDenormalsToZero()
{
    if (saved != (kFlushToZeroBit | kDenormalsAreZeroBit))
        _mm_setcsr((_mm_getcsr() & ~(kFlushToZeroBit | kDenormalsAreZeroBit)) | saved);
}

} // namespace corvale::platform
