#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer, every area
# instrumented) and runs each fuzz/*Fuzzer.cpp target in turn for SECONDS seconds (default 60).
# Each target starts from its checked-in corpus (fuzz/corpus/<target>/, when there is one) plus the
# seeds it writes with the framework's own writers; the grown corpus stays in
# build-fuzz/corpus/<target>/ for the next run. The targets' data folders lie in
# build-fuzz/data-root/ (CORVALE_DATA_ROOT), never in the user's. A crash, leak, timeout or memory
# blow-up (a target passing its memory limit: 512 MB, or the limit its exception names below) stops
# that target, leaves its input in build-fuzz/findings/ and fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
source "$root/tools/setup.sh"
if ! command -v clang++ >/dev/null; then
  echo "Installing: clang"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq clang >/dev/null
fi

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCORVALE_FUZZ=ON -DCORVALE_SANITIZE=ON -DCORVALE_TESTS=OFF -DCORVALE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# Every target runs with a quarantine of 64 MB whose allocator gives the pages of freed blocks back
# every half second, so that the memory limit below measures what the target holds rather than what
# the sanitizer keeps: with the default quarantine of 256 MB and the freed blocks the allocator keeps
# for reuse, targets whose live heap stays at tens of MB rose to 400-500 MB (the late generator,
# whose inputs build and free delay lines up to twice its 8 MiB storage budget, passed 512 MB within
# a minute; the TGA reader reached 505 MB in one). 64 MB still holds the blocks of the last inputs,
# where a use after free lands. Options set in ASAN_OPTIONS come after these; leaks always count.
export ASAN_OPTIONS="quarantine_size_mb=64:allocator_release_to_os_interval_ms=500${ASAN_OPTIONS:+:$ASAN_OPTIONS}:detect_leaks=1"
# The targets keep their data folders (settings, vendor folder, FFT wisdom) under the build
# folder: a run never reads or writes the user's own.
export CORVALE_DATA_ROOT="$build/data-root"
mkdir -p "$CORVALE_DATA_ROOT"
failed=()
mkdir -p "$build/findings"
# Every target stays under 512 MB (sanitizer quarantine included); an exception names why.
default_rss_limit_mb=512
declare -A rss_limit_mb=()
# Sanitizer options of a target's own, after the run's; an exception names why.
declare -A asan_options=()
for source in "$root"/fuzz/*Fuzzer.cpp; do
  target=$(basename "$source" .cpp)
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds+=("$root/fuzz/corpus/$target")
  limit=${rss_limit_mb[$target]:-$default_rss_limit_mb}
  options=${asan_options[$target]:-}
  echo "== $target (${seconds} s, ${limit} MB${options:+, $options})"
  if ! ASAN_OPTIONS="$ASAN_OPTIONS${options:+:$options}" CORVALE_FUZZ_SEEDS="$corpus" \
      "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb="$limit" -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$corpus" "${seeds[@]}" 2>"$build/findings/$target.log"; then
    tail -n 40 "$build/findings/$target.log"
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/findings/$target.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs and logs in $build/findings/)"
  exit 1
fi
echo "All fuzz targets ran ${seconds} s without a finding."
