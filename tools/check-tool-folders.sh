#!/usr/bin/env bash
# Runs every tool of tools/ and the benchmark runner as a user would by hand, with no data root
# given, each with HOME (and the temporary folder) pointed at an empty folder of its own, and
# fails when anything appears in either: a tool keeps its settings, presets, window states, font
# cache and FFT wisdom below a private data root that it removes at exit.
#   tools/check-tool-folders.sh [BUILD]   BUILD: a build folder with the tools, the benchmark
#                                         runner and the VST2 object (default build/release, as
#                                         ./run.sh builds it; build/test works too)
# The screenshot tools and the benchmark's editor rows draw into a private X server started here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
source "$root/tools/xvfb.sh"
start_private_xvfb

plugin="$build/vst2/Corvale.so"
font=$(sed -n 's/^CORVALE_CAPTION_FONT:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
work=$(mktemp -d "${TMPDIR:-/tmp}/corvale-tool-folders.XXXXXX")
trap 'rm -rf "$work"; stop_private_xvfb' EXIT
failed=()

# check NAME COMMAND...: runs the command with an empty HOME and temporary folder, its output
# files going to a folder of their own, and reports what it left in either.
check() {
  local name=$1 home="$work/$1/home" temporary="$work/$1/tmp" out="$work/$1/out"
  shift
  mkdir -p "$home" "$temporary" "$out"
  local command=("${@//@OUT@/$out}") status=0
  # Leaks are the sanitizer suites' concern, not this check's (in a sanitizer build, the GL
  # driver's own allocations show as leaks of the screenshot tools).
  env -u CORVALE_DATA_ROOT -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_DOCUMENTS_DIR \
    HOME="$home" TMPDIR="$temporary" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "${command[@]}" >"$work/$name/log" 2>&1 || status=$?
  local left
  left=$(cd "$work/$name" && find home tmp -mindepth 1 | sort)
  if [ -n "$left" ]; then
    echo "$name: wrote into the user's folders:"
    echo "$left" | head -n 20 | sed 's/^/  /'
    failed+=("$name")
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name: FAILED (exit status $status)"
    tail -n 20 "$work/$name/log"
    failed+=("$name")
  elif [ -z "$left" ]; then
    echo "$name: nothing written into HOME or the temporary folder"
  fi
}

check EmbedDocument "$build/tools/EmbedDocument" --resource ystyle "$root/library/gui/styles/Neon.xml" \
  @OUT@/style.cpp kBuiltInResources
check DrawStyleImages "$build/tools/DrawStyleImages" @OUT@/images.cpp
check DrawSymbolMasks "$build/tools/DrawSymbolMasks" @OUT@/masks.cpp @OUT@/masks.bin
check DrawProductImages "$build/tools/DrawProductImages" "$root/product/ProductDescriptor.xml" \
  "$root/product/ProcessorConfiguration.xml" "$font" @OUT@/images.cpp @OUT@/images.bin
check RenderVst2 "$build/tools/RenderVst2" "$plugin" @OUT@/render.wav
check HashVst2Output "$build/tools/HashVst2Output" "$plugin"
check BlockInstructions "$build/tools/BlockInstructions" "$plugin"
check CreationInstructions "$build/tools/CreationInstructions" "$plugin"
check EditorScreenshots "$build/tools/EditorScreenshots" @OUT@
check WindowScreenshots "$build/tools/WindowScreenshots" @OUT@ 1
check EditorCycleMemory "$build/tools/EditorCycleMemory" "$plugin" 2 1
# The rows that open the editor (font cache, window state) and run the plug-in (FFT wisdom).
check corvale_bench "$build/bench/corvale_bench" --benchmark_min_time=0.01 \
  '--benchmark_filter=^(BM_SkinEditorBuild|BM_VST2AdapterProcessReplacing/64)$'

if [ ${#failed[@]} -gt 0 ]; then
  echo "Tools that failed or wrote into the user's folders: ${failed[*]}"
  exit 1
fi
echo "No tool wrote into the user's folders."
