#!/usr/bin/env bash
# Builds the Release configuration and runs the product's main job: the benchmark suite, printed
# as a table.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCORVALE_TESTS=OFF -DCORVALE_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target corvale_bench corvale_vst2 RenderVst2
"$build/bench/corvale_bench" --benchmark_min_time=0.05 "$@"

# The shipped VST2 object through a host's loader: a rendered WAV and its processing load beside a
# third-party reverb (Debian's dragonfly-reverb-vst) when that is installed.
echo
other=/usr/lib/lxvst/DragonflyHallReverb-vst.so
"$build/tools/RenderVst2" "$build/vst2/Corvale.so" "$build/Corvale-render.wav" $( [ -f "$other" ] && echo "$other" )
