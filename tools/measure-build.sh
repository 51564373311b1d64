#!/usr/bin/env bash
# Measures a cold CI run (.ci/run, which runs ./test.sh) the way a small CI machine sees it: a fresh
# clone of HEAD, an empty compiler cache, two cores. Prints the whole time, compile time per area,
# link time per test executable, run time per test executable and the 20 slowest tests.
#   tools/measure-build.sh [CORES] [WORK]      defaults: CORES=0,1, WORK=/tmp/corvale-measure
#   tools/measure-build.sh --report WORK       the tables again from an earlier measurement
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

report() {
  local work=$1 build=$1/clone/build/test
  echo "Whole ./test.sh: $(cat "$work/total") s"
  grep -E '^(configure|build|tests):' "$work/out.txt" || true
  echo
  echo "Compile time per area (CPU seconds, summed over its objects):"
  awk 'NR > 1 && $4 ~ /\.o$/ {
         n = split($4, p, "/"); area = p[1] "/" p[2]
         if (p[1] == "tests") { sub(/\.dir$/, "", p[3]); area = "tests/" p[3] }
         if (p[1] == "bench" || p[1] == "tools") area = p[1]
         t[area] += ($2 - $1) / 1000 }
       END { for (a in t) printf "  %-32s %8.1f\n", a, t[a] }' "$build/.ninja_log" | sort -k2 -rn
  echo
  echo "Link time per executable and plug-in (seconds):"
  awk 'NR > 1 && $4 !~ /\.o$/ && $4 !~ /\.a$/ && $4 !~ /cmake|\.cpp$/ && ($2 - $1) > 200 {
         printf "  %-32s %8.1f\n", $4, ($2 - $1) / 1000 }' "$build/.ninja_log" | sort -k2 -rn
  echo
  echo "Run time per test executable (seconds):"
  grep -E 'Test +#[0-9]+: ' "$work/out.txt" | sed -E 's/.*Test +#[0-9]+: ([a-z0-9_]+) .* ([0-9.]+) sec/  \1 \2/' \
    | awk '{ printf "  %-32s %8.1f\n", $1, $2 }' | sort -k2 -rn
  echo
  echo "The 20 slowest tests (seconds):"
  cat "$work"/xml/*.xml 2>/dev/null | tr -s ' \n' ' ' | sed 's/<testcase /\n<testcase /g' | grep '^<testcase ' \
    | sed -E 's/.* name="([^"]*)".* time="([0-9.]+)".* classname="([^"]*)".*/\2 \3.\1/' \
    | sort -rn | sed -n 1,20p | awk '{ printf "  %-72s %8.1f\n", $2, $1 }'
}

if [ "${1:-}" = "--report" ]; then
  report "$2"
  exit 0
fi

cores=${1:-0,1}
work=${2:-/tmp/corvale-measure}
rm -rf "$work"
mkdir -p "$work/xml"
git clone -q "$root" "$work/clone"
start=$(date +%s)
set +e
CCACHE_DIR="$work/ccache" GTEST_OUTPUT="xml:$work/xml/" taskset -c "$cores" "$work/clone/.ci/run" \
  >"$work/out.txt" 2>&1
status=$?
set -e
echo $(( $(date +%s) - start )) >"$work/total"
report "$work"
[ $status -eq 0 ] || { echo "./test.sh failed ($status): see $work/out.txt"; exit $status; }
