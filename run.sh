#!/usr/bin/env bash
# Builds the Release configuration and shows the product's result first: an impulse and a noise
# burst rendered through the shipped VST2 plug-in, its processing load beside a third-party reverb,
# and where the built plug-ins are; then a short selection of benchmarks.
#   ./run.sh                  the product's result and the short benchmark selection
#   ./run.sh install          also copies the plug-ins into ~/.vst and ~/.vst3, where Linux hosts look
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
cmake --build "$build" -j "$jobs" --target corvale_bench corvale_vst2 corvale_vst3 RenderVst2

# The product keeps its settings, presets and FFT wisdom under the build folder here, never in the
# user's own folders.
export CORVALE_DATA_ROOT="$build/data-root"
mkdir -p "$CORVALE_DATA_ROOT"

# The shipped VST2 object through a host's loader: a rendered WAV, its processing load and its
# impulse tail's ringing and echo density beside a third-party reverb (Debian's
# dragonfly-reverb-vst).
echo
other=/usr/lib/lxvst/DragonflyHallReverb-vst.so
"$build/tools/RenderVst2" "$build/vst2/Corvale.so" "$build/Corvale-render.wav" $( [ -f "$other" ] && echo "$other" )

echo
echo "Built plug-ins:"
echo "  VST2: $build/vst2/Corvale.so"
echo "  VST3: $build/Corvale.vst3"
if [ "$install" -eq 1 ]; then
  cmake --install "$build" --prefix "$HOME" >/dev/null
  echo "Installed into $HOME/.vst/Corvale.so and $HOME/.vst3/Corvale.vst3 (hosts scan these folders)."
else
  echo "Install them where Linux hosts look (~/.vst, ~/.vst3) with: ./run.sh install"
  echo "  (or: cmake --install $build --prefix ~)"
fi

echo
bench="$build/bench/corvale_bench"
start_private_xvfb
if [ "$all" -eq 1 ]; then
  "$bench" --benchmark_min_time=0.05 "${args[@]}"
elif [ ${#args[@]} -gt 0 ]; then
  "$bench" --benchmark_min_time=0.05 "${args[@]}"
else
  # The product through the VST3 adapter, a pass-through processor of the modular chain beside a
  # memcpy of its block, the reverb's block beside STK's reverbs, convolution
  # beside zita-convolver, a few vector kernels beside memcpy, the software drawer beside pixman,
  # and an editor frame through the OpenGL drawer and through the software drawer with its
  # presentation, with a texture upload and the presentation of a back buffer (each beside
  # memcpy), the size pass of a control tree beside a walk, a caption's width for a height beside
  # GetTextExtent, the control tree's paint dispatch, hit test and layout, the X11 window
  # service's pump beside a bare XNextEvent loop with a full paint of 500 controls in software and
  # OpenGL, the spectrum analyzer's and tuner's analysis, the style's colour queries, a cached
  # icon and the loading of the built-in style beside a table read, the first decode and reading
  # its library, and the definition language's look-ups beside std::unordered_map and a
  # 1,000-control window built from its definition beside parsing it, and a list box's paint and
  # layout of 10,000 and 100,000 items beside 100, the skinned knob, slider and text paints, and a
  # knob's drag move beside the value's set alone, a tree's row rebuild of 10,000 nodes beside a
  # plain depth-first walk, and a popup menu's size pass of 500 items beside one caption measure per
  # item, an XY pad's bank weights beside a plain loop and its paint, and a cascade of three list
  # windows opened and closed beside building their items alone, the Copy and AlphaBlend blit
  # workers and fitted bitmaps beside pixman, the file list's natural-order sort beside
  # std::stable_sort, a frequency scale's label layout, and a tab set's context menu of 100 tabs
  # beside building its items alone, and a graph editor's frame with labels and grid at scales 1
  # and 2. The whole suite: ./run.sh --all.
  echo "Benchmark selection (the whole suite: ./run.sh --all)"
  "$bench" --benchmark_min_time=0.05 \
    --benchmark_filter='^(BM_VST3ProductProcess|BM_ModularChain/96/64|AnalyzerFeed|AnalyzerRenderCurve|AnalyzerSmoothingBank|TunerAnalyseChord|BM_LumbrookBlock|BM_LumbrookYardstick|ConvolutionRow/.*_(2s_64|2s_256)|Memcpy/(64|512)$|(AddScaled|AddInPlace)/(Scalar|Dispatched)/(64|512)$|Raster|BM_GLFrame|BM_SoftwareFrame|BM_GLTextureUpload1024|BM_GLMemcpy1024|BM_PresentBackBuffer/.*|BM_PresentMemcpy|BM_ComputeSizes|BM_CaptionWidthForHeight|BM_PaintDispatch_1000Controls|BM_FindDeepestChildAt_1000Controls|BM_LayoutWindow_1000Controls|BM_X11|BM_Style|BM_ElementTypeFind|BM_CountryNameFind|BM_DefinitionBuildAndLayout_1000Controls|BM_SkinKnobFilmstrip|BM_SkinSliderPaint|BM_SkinTextPaint|BM_ListBoxPaint|BM_ListBoxActualise|BM_KnobDragMove|BM_TreeRebuildRows|BM_PopupMenuComputeOwnSize|BM_ComputeXYBankWeights|BM_XYPadPaint|BM_ComboListCascade|BlitWorkers|BM_SortFileEntries|BM_ScaleLayout|BM_TabSetContextMenu_100Tabs|BM_MessageBoxBuildLayoutPaint|BM_GraphEditorPaint|BM_WaveformGraph|BM_MetersFrame)'
fi
