# Sourced by test.sh and run.sh (and usable by hand: `source tools/xvfb.sh && start_private_xvfb`):
# starts a private Xvfb for the GUI tests and GL benchmarks and stops it when the shell exits.
# The server picks a free display number itself (-displayfd), listens on no TCP port and accepts
# only the cookie kept in a temporary folder that only this user can read; OpenGL runs on Mesa's
# software rasterizer. DISPLAY and XAUTHORITY are exported for the programs started afterwards.

# start_private_xvfb [WIDTHxHEIGHT]: the screen is 1920x1080 unless given (a display of scale 2 is
# a 3840x2160 one).
start_private_xvfb() {
  local dir cookie number="" screen="${1:-1920x1080}"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/corvale-xvfb.XXXXXX")
  chmod 700 "$dir"
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  # The server accepts every cookie of its -auth file whatever display the entry names; the
  # clients' entry for the chosen display is added once it is known.
  touch "$dir/Xauthority"
  xauth -q -f "$dir/Xauthority" add :0 . "$cookie"
  mkfifo "$dir/displayfd"
  # -noreset: by default the server resets whenever its last client leaves, and a client that
  # connects meanwhile is refused ("could not open the X display"); a test executable that is the
  # server's only client opens and closes its connections one after the other, and on a busy core
  # the reset lasts long enough to meet the next one.
  Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$dir/Xauthority" -screen 0 "${screen}x24" \
    3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
  CORVALE_XVFB_PID=$!
  CORVALE_XVFB_DIR=$dir
  trap stop_private_xvfb EXIT
  read -r -t 20 number <"$dir/displayfd" || true
  if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2 || true
    exit 1
  fi
  xauth -q -f "$dir/Xauthority" add ":$number" . "$cookie"
  export DISPLAY=":$number"
  export XAUTHORITY="$dir/Xauthority"
  export LIBGL_ALWAYS_SOFTWARE=1
}

stop_private_xvfb() {
  if [ -n "${CORVALE_XVFB_PID:-}" ]; then
    kill "$CORVALE_XVFB_PID" 2>/dev/null || true
    wait "$CORVALE_XVFB_PID" 2>/dev/null || true
    CORVALE_XVFB_PID=""
  fi
  if [ -n "${CORVALE_XVFB_DIR:-}" ]; then
    rm -rf "$CORVALE_XVFB_DIR"
    CORVALE_XVFB_DIR=""
  fi
}

# Runs the command on a private Xvfb of its own, with no window manager, and answers its exit
# status; the server is stopped when it ends. For tests that show windows taking the keyboard
# focus without driving input: the focus is the whole server's, and on the shared server it would
# be taken from under the tests that type into their popups.
run_on_private_xvfb() {
  (
    start_private_xvfb
    local status=0
    "$@" || status=$?
    exit "$status"
  )
}

# Runs the command on a private Xvfb of its own whose windows Debian's openbox manages, as a
# desktop's window manager does (frames and title bars, placement, focus, keyboard grabs), and
# answers its exit status; the server and the manager are stopped when it ends. The shared
# private server of the other tests stays without a manager. openbox keeps its configuration,
# cache and log in the server's temporary folder, never in the user's own folders.
# CORVALE_WINDOW_MANAGER tells the tests which manager they run under.
run_under_openbox() {
  (
    start_private_xvfb
    local home="$CORVALE_XVFB_DIR/openbox-home"
    mkdir -p "$home/.config" "$home/.cache"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_DIRS=/etc/xdg \
      openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$CORVALE_XVFB_DIR/openbox.log" 2>&1 &
    local openbox_pid=$!
    trap 'kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; stop_private_xvfb' EXIT
    export CORVALE_WINDOW_MANAGER=openbox
    local status=0
    "$@" || status=$?
    if ! kill -0 "$openbox_pid" 2>/dev/null; then
      echo "openbox ended during the run:" >&2
      cat "$CORVALE_XVFB_DIR/openbox.log" >&2 || true
      [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
  )
}
