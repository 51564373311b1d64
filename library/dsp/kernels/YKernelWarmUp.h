#pragma once

#include <cstdint>

namespace corvale
{

// Runs the vector kernels every reverb block calls (the filter sections, the allpass line, the
// mixes, gains, bounds and stereo steps) once over silent scratch blocks on the calling thread, so
// that their code is in the cache for the first block after a host's set-up. It reads and writes
// only its own stack, so nothing any processor holds changes. Set-up path; allocates nothing.
class YKernelWarmUp
{
public:
    static void RunBlockKernels() noexcept;
};

} // namespace corvale
