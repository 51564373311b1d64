#pragma once

namespace corvale::platform
{

// The calling thread's handling of denormal floating-point numbers, set one switch at a time:
// denormals-are-zero reads denormal operands as zero, flush-to-zero writes zero for results that
// would be denormal. The audio entry points, the framework's start-up and the GUI timer's tick turn
// both on for their own run (ScopedDenormalsToZero) so that decaying signals never take the
// processor's slow path, and give the host's thread its own modes back. They concern the calling
// thread only; callable from any thread, the audio thread included (no allocation, no lock).

void SetDenormalsAreZero(bool enabled) noexcept;
bool IsDenormalsAreZeroOn() noexcept;

void SetFlushToZero(bool enabled) noexcept;
bool IsFlushToZeroOn() noexcept;

// Both switches on for the scope of one processing call, and the caller's own setting of each
// back when it ends: a host thread gets its mode back as it was.
class ScopedDenormalsToZero
{
public:
    ScopedDenormalsToZero() noexcept;
    ~ScopedDenormalsToZero();
    ScopedDenormalsToZero(const ScopedDenormalsToZero&) = delete;
    ScopedDenormalsToZero& operator=(const ScopedDenormalsToZero&) = delete;

private:
    unsigned saved = 0;
};

} // namespace corvale::platform
