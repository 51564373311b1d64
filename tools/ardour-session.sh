#!/usr/bin/env bash
# Runs one whole session's life through Debian's Ardour a number of times for each plug-in format
# and says how many runs ended cleanly: Ardour's headless session tool (luasession, through the
# ardour7-lua wrapper and the environment it sets) creates a session, adds a mono track with an
# impulse and the plug-in, renders the first 4 s through the export, saves and closes
# (tools/ardour/session-life.lua). A run is clean when the tool exits with 0 after the close, the
# C library reports no damaged heap and the rendered file holds the 4 s. Not part of ./test.sh.
#   tools/ardour-session.sh [RUNS] [FORMAT...]
# RUNS defaults to 20; FORMAT is vst2, vst3 (the Release plug-ins), dragonfly (Debian's Dragonfly
# Hall Reverb, VST2) or ace (Ardour's own ACE Reverb, LV2); the default is vst2 vst3 dragonfly.
# The plug-ins come from build/release, built here as run.sh builds them; CORVALE_PLUGINS names
# another build folder (holding vst2/Corvale.so and Corvale.vst3), which is then taken as it is.
# Ardour is installed when missing. Everything a run writes (Ardour's configuration and plug-in
# cache, the product's data root, the sessions) stays in one temporary folder, removed at the end
# unless a run failed; the product's data root lasts from one run of a format to the next, as a
# user's folder does, so that later runs read the FFT wisdom the first one saved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

runs=${1:-20}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [RUNS] [vst2|vst3|dragonfly|ace ...]" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(vst2 vst3 dragonfly)
for format in "${formats[@]}"; do
  case "$format" in
    vst2 | vst3 | dragonfly | ace) ;;
    *)
      echo "unknown format \"$format\" (vst2, vst3, dragonfly or ace)" >&2
      exit 2
      ;;
  esac
done

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
need=()
[ -x /usr/bin/ardour7-lua ] || need+=(ardour)
[[ " ${formats[*]} " != *" dragonfly "* ]] || [ -f /usr/lib/lxvst/DragonflyHallReverb-vst.so ] ||
  need+=(dragonfly-reverb-vst)
[[ " ${formats[*]} " != *" ace "* ]] || [ -d /usr/lib/lv2/a-reverb.lv2 ] || need+=(ardour-lv2-plugins)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}" >/dev/null
fi

plugins=${CORVALE_PLUGINS:-}
if [[ " ${formats[*]} " == *" vst"* ]] && [ -z "$plugins" ]; then
  source "$root/tools/setup.sh"
  plugins="$root/build/release"
  cmake -S "$root" -B "$plugins" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCORVALE_TESTS=OFF -DCORVALE_BENCH=ON >/dev/null
  cmake --build "$plugins" -j "$jobs" --target corvale_vst2 corvale_vst3 >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvale-ardour.XXXXXX")
failed=0
cleanup() {
  if [ "$failed" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "The failed runs' logs are kept in $work"
  fi
}
trap cleanup EXIT

# Ardour's own folders below the temporary one: its configuration (the dummy backend shown,
# plug-ins taken from the cache at start), its plug-in cache and the impulse processor's script.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="discover-plugins-on-start" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
cp "$root/tools/ardour/impulse.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
export LXVST_PATH="${plugins:+$plugins/vst2:}/usr/lib/lxvst" VST_PATH="${plugins:+$plugins/vst2:}/usr/lib/lxvst"
export VST3_PATH="${plugins:-/nonexistent}"

# Ardour takes VST plug-ins from its cache at start; its own scanners fill the cache.
scan() {
  LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 300 "/usr/lib/ardour7/$1" -f "$2" >"$work/scan.log" 2>&1 || {
    echo "Ardour's $1 could not scan $2:" >&2
    cat "$work/scan.log" >&2
    exit 1
  }
}

# A run's verdict: 0 when it ended cleanly, otherwise the reason on standard output.
judge() {
  local status=$1 log=$2 wav=$3
  # 4 s of 16-bit stereo at 48 kHz, the header aside.
  local least=$((4 * 48000 * 2 * 2))
  if grep -q -E "free\(\)|double free|corrupted|malloc\(\)|malloc_consolidate|AddressSanitizer" "$log"; then
    grep -m 1 -E "free\(\)|double free|corrupted|malloc\(\)|malloc_consolidate|AddressSanitizer" "$log"
  elif [ "$status" -ne 0 ]; then
    echo "exit status $status"
  elif [ "$(tail -n 1 "$log")" != "session life: closed" ]; then
    echo "the session was not closed: $(tail -n 1 "$log")"
  elif [ ! -f "$wav" ] || [ "$(stat -c %s "$wav")" -lt "$least" ]; then
    echo "no 4 s render"
  else
    return 0
  fi
  return 1
}

summary=()
for format in "${formats[@]}"; do
  case "$format" in
    vst2) plugin=Corvale kind=LXVST; scan ardour-vst-scanner "$plugins/vst2/Corvale.so" ;;
    vst3) plugin=Corvale kind=VST3; scan ardour-vst3-scanner "$plugins/Corvale.vst3" ;;
    dragonfly) plugin="Dragonfly Hall Reverb" kind=LXVST; scan ardour-vst-scanner /usr/lib/lxvst/DragonflyHallReverb-vst.so ;;
    ace) plugin="ACE Reverb" kind=LV2 ;;
  esac
  data="$work/$format-data-root"
  mkdir -p "$data"
  clean=0
  for run in $(seq 1 "$runs"); do
    dir="$work/$format-$run"
    mkdir -p "$dir/out"
    status=0
    CORVALE_DATA_ROOT="$data" LIFE_DIR="$dir" LIFE_PLUGIN="$plugin" LIFE_FORMAT="$kind" \
      timeout 300 /usr/bin/ardour7-lua "$root/tools/ardour/session-life.lua" >"$dir/log" 2>&1 || status=$?
    if reason=$(judge "$status" "$dir/log" "$dir/out/render.wav"); then
      clean=$((clean + 1))
      rm -rf "$dir"
    else
      failed=$((failed + 1))
      echo "$format run $run: $reason (log: $dir/log)"
    fi
  done
  summary+=("$format ($plugin, $kind): $clean of $runs runs clean")
done
printf '%s\n' "${summary[@]}"
[ "$failed" -eq 0 ]
