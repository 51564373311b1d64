// The benchmark runner's entry: Google Benchmark's own main, after the runner has taken a private
// data root (unless one is given), so that the rows' settings, window states, font cache and FFT
// wisdom never land in the user's folders.

#include "ToolDataRoot.h"
#include "gui/composition/YGuiComposition.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    // The GUI rows build windows from definitions, as a program's GUI start-up lets them.
    corvale::InstallGuiComposition();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
