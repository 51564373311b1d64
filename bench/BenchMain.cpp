// The benchmark runner's entry: Google Benchmark's own main, after the runner has taken a private
// data root (unless one is given), so that the rows' settings, window states, font cache and FFT
// wisdom never land in the user's folders.

#include "ToolDataRoot.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
