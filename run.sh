#!/usr/bin/env bash
# Builds the Release configuration and shows the product's result first: an impulse and a noise
# burst rendered through the shipped VST2 plug-in, its processing load beside a third-party reverb,
# the framework's share of its steady block, and where the built plug-ins are; then a short
# selection of benchmarks.
#   ./run.sh                  the product's result and the short benchmark selection
#   ./run.sh install          also copies the plug-ins, stripped, into ~/.vst and ~/.vst3, where Linux
#                             hosts look (the build folder keeps their symbols)
#   ./run.sh --all            the whole benchmark suite (thousands of rows, over ten minutes)
#   ./run.sh --benchmark_filter=REGEX   the benchmarks that match (any runner argument passes on)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/tools/setup.sh"
# The OpenGL drawer's rows draw into windows of a private X server started here.
source "$root/tools/xvfb.sh"

install=0
all=0
args=()
for arg in "$@"; do
  case "$arg" in
    install) install=1 ;;
    --all) all=1 ;;
    *) args+=("$arg") ;;
  esac
done

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCORVALE_TESTS=OFF -DCORVALE_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target corvale_bench corvale_vst2 corvale_vst3 RenderVst2 BlockInstructions EditorScreenshots WindowScreenshots

# The product keeps its settings, presets and FFT wisdom under the build folder here, never in the
# user's own folders.
export CORVALE_DATA_ROOT="$build/data-root"
mkdir -p "$CORVALE_DATA_ROOT/usr/share"
# The editor's texts look for the system's fonts below the data root too.
ln -sfn /usr/share/fonts "$CORVALE_DATA_ROOT/usr/share/fonts"

# The shipped VST2 object through a host's loader: a rendered WAV, its processing load and its
# impulse tail's ringing and echo density beside a third-party reverb (Debian's
# dragonfly-reverb-vst).
echo
other=/usr/lib/lxvst/DragonflyHallReverb-vst.so
plate=/usr/lib/lxvst/DragonflyPlateReverb-vst.so
"$build/tools/RenderVst2" "$build/vst2/Corvale.so" "$build/Corvale-render.wav" $( [ -f "$other" ] && echo "$other" ) \
  $( [ -f "$other" ] && [ -f "$plate" ] && echo "$plate" )

# The framework's share of the steady block at 64: callgrind counts the instructions of 200 blocks
# after the first second (tools/BlockInstructions.cpp); what the block costs outside its
# processors' own block calls (each processor's ProcessBasicPlugin, the modular host's own left
# out as it holds the others) is the framework's. Dragonfly Hall's instructions per block beside.
echo
block_instructions() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
    "$build/tools/BlockInstructions" "$1" >/dev/null 2>&1 &&
    callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null |
    awk '{ n = $1; gsub(",", "", n) }
         /PROGRAM TOTALS/ { total = n }
         /::ProcessBasicPlugin\(/ && !/YAudioPluginModular::/ { own += n }
         END { if (total > 0) printf "%d %.3f\n", total / 200, 100 * (total - own) / total }'
  rm -f "$out"
}
if ! command -v valgrind >/dev/null; then
  # Counted only here, so not among the build's packages in tools/setup.sh.
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq valgrind >/dev/null 2>&1 || true
fi
if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  read -r mine share < <(block_instructions "$build/vst2/Corvale.so") || true
  theirs=""
  [ -f "$other" ] && read -r theirs _ < <(block_instructions "$other") || true
  echo "Framework share of the steady block at 64 (callgrind, instructions of 200 blocks after the first second):"
  # The share with three decimals, and the verdict from that figure: one that rounds to 20.00 %
  # may lie on either side of the goal.
  verdict=$(awk -v s="${share:-}" 'BEGIN { if (s == "") print "not counted"; else if (s + 0 < 20) print "met"; else print "missed" }')
  echo "  Corvale ${mine:-?} instructions a block, ${share:-?} % of them outside the processors' own block calls" \
    "(goal below 20 %: ${verdict})"
  echo "  Dragonfly Hall ${theirs:-?} instructions a block (no peer figure for the share: one processor, no framework" \
    "around it); ratio of the blocks $(awk -v a="${mine:-0}" -v b="${theirs:-0}" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }')"
  # The distinct cache lines a steady block at 64 touches: 20 blocks, each after 64 MB were written
  # outside the count, under callgrind's cache simulation with a last level that holds all a block
  # touches and a first level of instructions too small to keep the last block's code: each
  # block's last-level misses are the lines it touches (code, data read first, data written first).
  block_lines() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --collect-atstart=no --cache-sim=yes --I1=4096,2,64 --D1=32768,8,64 \
      --LL=33554432,16,64 --callgrind-out-file="$out" "$build/tools/BlockInstructions" "$1" 64 evicted \
      >/dev/null 2>&1 &&
      awk '/^events:/ { for (i = 2; i <= NF; ++i) at[$i] = i - 1 }
           /^totals:/ { n = 20; printf "%d %d %d %d\n", ($(at["ILmr"] + 1) + $(at["DLmr"] + 1) + $(at["DLmw"] + 1)) / n,
                        $(at["ILmr"] + 1) / n, $(at["DLmr"] + 1) / n, $(at["DLmw"] + 1) / n }' "$out"
    rm -f "$out"
  }
  echo "Distinct cache lines a steady block at 64 touches (callgrind's cache simulation, each of 20 blocks after"
  echo "the caches were evicted; 64 bytes a line; no goal: the evicted block's goal, at most 1.5x Dragonfly Hall's"
  echo "at 64, is the benchmark row BM_VST2BlockAfterCacheEviction below):"
  read -r lines code reads writes < <(block_lines "$build/vst2/Corvale.so") || true
  echo "  Corvale ${lines:-?} lines (${code:-?} code, ${reads:-?} data read first, ${writes:-?} data written first)"
  for peer in "$other" "$plate"; do
    [ -f "$peer" ] || continue
    read -r peer_lines peer_code peer_reads peer_writes < <(block_lines "$peer") || true
    echo "  $(basename "$peer" -vst.so) ${peer_lines:-?} lines (${peer_code:-?} code, ${peer_reads:-?} data read" \
      "first, ${peer_writes:-?} data written first); Corvale over it" \
      "$(awk -v a="${lines:-0}" -v b="${peer_lines:-0}" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }')"
  done
else
  echo "Framework share of the steady block at 64: not counted (install Debian's valgrind for callgrind)"
fi

echo
echo "Built plug-ins:"
echo "  VST2: $build/vst2/Corvale.so"
echo "  VST3: $build/Corvale.vst3"
if [ "$install" -eq 1 ]; then
  cmake --install "$build" --prefix "$HOME" --strip >/dev/null
  echo "Installed, stripped, into $HOME/.vst/Corvale.so and $HOME/.vst3/Corvale.vst3 (hosts scan these" \
    "folders); the objects above keep their symbols."
else
  echo "Install them, stripped, where Linux hosts look (~/.vst, ~/.vst3) with: ./run.sh install"
  echo "  (or: cmake --install $build --prefix ~ --strip)"
fi

echo
bench="$build/bench/corvale_bench"
start_private_xvfb

# The default editor drawn by the software drawer and by OpenGL (llvmpipe on the private Xvfb) at
# window scales 1 and 2: PNG screenshots and the time of one full repaint each; then its popups
# and dialogs (knob menu, value entry, presets window, "Save screenshot" file window) as they open
# over it, drawn by the software drawer.
mkdir -p "$build/screenshots"
"$build/tools/EditorScreenshots" "$build/screenshots" || echo "(not every editor screenshot could be written)"
# The product's own windows (presets popup, dialogs, file window, settings menu) as the built-in
# style draws them, at display scales 1 and 2 (a private server each: the scale is its resource;
# the display of scale 2 has the 3840x2160 pixels of one, so that the editor fits it at 100 %
# and the module keeps its style at the display's scale).
for scale in 1 2; do
  ( start_private_xvfb "$([ "$scale" = 2 ] && echo 3840x2160 || echo 1920x1080)" &&
    "$build/tools/WindowScreenshots" "$build/screenshots" "$scale" ) ||
    echo "(not every window screenshot could be written)"
done
echo
if [ "$all" -eq 1 ]; then
  "$bench" --benchmark_min_time=0.05 "${args[@]}"
elif [ ${#args[@]} -gt 0 ]; then
  "$bench" --benchmark_min_time=0.05 "${args[@]}"
else
  # A selection of the suite: the product's block through its adapters, the modular chain's
  # pass-through processor beside a memcpy of the block, a modulator's render as its audio thread
  # sees it, the reverb and convolution (2 and 10 s responses) beside their yardsticks (STK,
  # zita-convolver), the kernels, drawers and presentation beside memcpy and pixman, and the GUI
  # toolkit's costly passes (layout, paint, look-ups, lists, trees, menus, dialogs, folders, graphs)
  # beside plain loops doing the same work. Each benchmark file says in its opening comment what it
  # measures and beside what. The whole suite: ./run.sh --all.
  echo "Benchmark selection (the whole suite: ./run.sh --all)"
  "$bench" --benchmark_min_time=0.05 \
    --benchmark_filter='^(BM_VST3ProductProcess|BM_VST2BlockAfterCacheEviction|BM_ModularChain/96/64|AnalyzerFeed|AnalyzerRenderCurve|AnalyzerSmoothingBank|TunerAnalyseChord|BM_LumbrookBlock|BM_LumbrookYardstick|ConvolutionRow/.*_(2s|10s)_(64|256)|GeneratorUpdate|Memcpy/(64|512)$|(AddScaled|AddInPlace)/(Scalar|Dispatched)/(64|512)$|Raster|BM_GLFrame|BM_SoftwareFrame|BM_GLTextureUpload1024|BM_GLMemcpy1024|BM_PresentBackBuffer/.*|BM_PresentMemcpy|BM_ComputeSizes|BM_CaptionWidthForHeight|BM_PaintDispatch_1000Controls|BM_FindDeepestChildAt_1000Controls|BM_LayoutWindow_1000Controls|BM_X11|BM_Style|BM_ElementTypeFind|BM_CountryNameFind|BM_DefinitionBuildAndLayout_1000Controls|BM_SkinKnobFilmstrip|BM_SkinSliderPaint|BM_SkinTextPaint|BM_ListBoxPaint|BM_ListBoxActualise|BM_KnobDragMove|BM_TreeRebuildRows|BM_PopupMenuComputeOwnSize|BM_ComputeXYBankWeights|BM_XYPadPaint|BM_ComboListCascade|BlitWorkers|BM_SortFileEntries|BM_ScaleLayout|BM_TabSetContextMenu_100Tabs|BM_MessageBoxBuildLayoutPaint|BM_GraphEditorPaint|BM_WaveformGraph|BM_DirectoryReadAndSort_10000|BM_EnvelopeGraph|BM_ColorFieldRender|BM_PresetIndexLoadXML|BM_PresetPackIndex|BM_PresetLoadNeighbour|BM_FileListBoxFill_10000|BM_MetersFrame|BM_TapsGraphPaint|BM_EnvelopeCsv|BM_HarmonicsGraphFirstPaint|BM_EqualizerGraphPaint|BM_PresetBrowser|BM_MergePresetTree|BM_SignalGeneratorPreviewPaint|BM_SignalTypeMenuPictures|BM_RenderShapeRamp|BM_TunerDisplayPaint|BM_AnalyzerViewPaint|BM_AnalyzerRefresh|BM_Sonogram|BM_PianoPaint)'
  # The product's editor rows start the product's GUI module, which lives as long as the process:
  # they run in a process of their own, after the others: its repaints, an idle call while a knob
  # moves (beside Dragonfly Hall's editor), a GUI tick with 100 instances whose editors are closed
  # and the VST3 text queries while the table is busy.
  "$bench" --benchmark_min_time=0.05 \
    --benchmark_filter='^(BM_SkinEditor|BM_VST2EditorIdleWhileKnobMoves|BM_GuiTickWith100ClosedEditors|BM_VST3TextQueriesWhileTheTableIsBusy)'
fi
