# Sourced by test.sh and run.sh: installs the Debian packages the build needs when any is missing
# and points ccache at the checkout, so a clone in another folder reuses the same cache.
# libeigen3-dev is a benchmark yardstick only; the product never links it. dragonfly-reverb-vst is
# a third-party VST2 that the loader tests and run.sh put beside the product; nothing links it.
# libstk-dev (STK's NRev and FreeVerb) is another benchmark yardstick only.
# libmp3lame-dev encodes the MP3 test files and libsndfile1-dev is the audio readers' benchmark
# yardstick; the product links neither.
# libpixman-1-dev is the bitmap transforms' benchmark yardstick only; fonts-dejavu-core gives the
# font tests a known face; fonts-roboto-unhinted holds the "Roboto" faces that the product's skin
# and the tuner display name (without them the style's fallback faces draw).
# The GUI's platform layer: Xlib with its extensions, GLX over Mesa, GLEW; xvfb and xauth give
# test.sh and run.sh a private X server; openbox manages the windows of the one on which test.sh
# runs the popup placement tests a second time (tools/xvfb.sh).
# mold links the executables; without it the build falls back to lld or the default linker.
packages=(cmake ninja-build g++ ccache mold pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libbz2-dev libfftw3-dev libfreetype-dev libpng-dev libjpeg-dev libxml2-dev libeigen3-dev libzita-convolver-dev libflac-dev libmad0-dev libmp3lame-dev libsndfile1-dev libstk-dev fonts-dejavu-core fonts-roboto-unhinted libpixman-1-dev dragonfly-reverb-vst libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxtst-dev libgl-dev libglx-mesa0 libgl1-mesa-dri libglew-dev xvfb xauth openbox)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# CORVALE_JOBS caps the parallel compile jobs (default: every core).
jobs=${CORVALE_JOBS:-$(nproc)}
