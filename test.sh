#!/usr/bin/env bash
# Builds every library and test with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# tests; any compiler warning, test failure or sanitizer report fails the run. "./test.sh tsan"
# runs the ThreadSanitizer build of the concurrency-heavy tests instead.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"
# The GUI tests draw through OpenGL into windows of a private X server started here.
source "$root/tools/xvfb.sh"

# ./test.sh tsan: the concurrency-heavy test executables built with ThreadSanitizer in a folder of
# their own and run through CTest; any report fails the run. Options set in TSAN_OPTIONS come first
# and the suite's own after them, so extra options pass through and a report still fails.
if [ "${1:-}" = "tsan" ]; then
  build="$root/build/tsan"
  targets=(module_tests plugin_tests hosts_tests reverb_tests processors_tests generators_tests modulators_tests
    lock_destroy_race_probe)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCORVALE_TSAN=ON -DCORVALE_BENCH=OFF -DCORVALE_REALTIME_CHECK=ON -DCORVALE_WERROR=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
  # The hosts' editor tests open the product's editor in windows of the private X server.
  start_private_xvfb
  # Mesa's software rasterizer draws on the painting thread: its own worker threads hand frames
  # back through code that is not instrumented, which the runtime reports as races of the driver's
  # fences (tools/tsan.supp).
  export LP_NUM_THREADS=0
  cd "$build"
  ctest --output-on-failure -j "$jobs" -R '^(module|plugin|hosts_[0-9]+|reverb|processors|generators|modulators|lock_destroy_race_.*)$'
  exit
elif [ $# -gt 0 ]; then
  echo "usage: $0 [tsan]" >&2
  exit 2
fi

build="$root/build/test"
t0=$(date +%s)
# CORVALE_TEST_BATCH: test files in one batch (32; the cold CI run, .ci/run, sets 64).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCORVALE_SANITIZE=ON -DCORVALE_BENCH=ON -DCORVALE_REALTIME_CHECK=ON -DCORVALE_WERROR=ON \
  -DCORVALE_TEST_BATCH="${CORVALE_TEST_BATCH:-32}" >/dev/null
t1=$(date +%s)
cmake --build "$build" -j "$jobs"
t2=$(date +%s)
start_private_xvfb
cd "$build"
ctest --output-on-failure -j "$jobs"
t3=$(date +%s)
echo "configure: $((t1 - t0)) s, build: $((t2 - t1)) s, tests: $((t3 - t2)) s"
