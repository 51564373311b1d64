#!/usr/bin/env bash
# Builds every library and test with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# tests; any failure or sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"

build="$root/build/test"
t0=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCORVALE_SANITIZE=ON -DCORVALE_BENCH=ON -DCORVALE_REALTIME_CHECK=ON >/dev/null
t1=$(date +%s)
cmake --build "$build" -j "$jobs"
t2=$(date +%s)
cd "$build"
ctest --output-on-failure -j "$jobs"
t3=$(date +%s)
echo "configure: $((t1 - t0)) s, build: $((t2 - t1)) s, tests: $((t3 - t2)) s"
