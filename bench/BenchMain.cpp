// The benchmark runner's entry: Google Benchmark's own main, after the runner has taken a private
// data root (unless one is given), so that the rows' settings, window states, font cache and FFT
// wisdom never land in the user's folders; and the note of the rows a level the processor lacks
// kept out.

#include "KernelBenchSupport.h"
#include "ToolDataRoot.h"
#include "gui/composition/YGuiComposition.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    // The GUI rows build windows from definitions, as a program's GUI start-up lets them.
    corvale::InstallGuiComposition();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The rows of a level the processor lacks were not registered: said once, on the standard
    // error, where the runner's own context goes (the standard output may be a JSON report).
    if (const std::string note = corvale::bench::LeftOutLevelsNote(); !note.empty())
        std::fputs(note.c_str(), stderr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
