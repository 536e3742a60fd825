# Sourced by the X end-to-end tests: a real X server (Xvfb) on a free display, which it
# picks and writes down itself, under a window manager: jwm (the default), which honours
# window hints, with the tests' own configuration (no key bindings, so that Alt+F4 and
# Alt+Down reach the program), or the one named second with its shipped configuration,
# e.g. openbox, which reads the hints differently and whose default keys leave Alt+Down to
# the program. start_x11_session WORKDIR [WM] exports DISPLAY; the caller's cleanup ends
# $xvfb_pid and $wm_pid.
x11_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/require_tool.sh"
start_x11_session() {
  local work=$1 wm=${2:-jwm}
  # What a plain build machine may lack: without it the test is skipped, saying why.
  require_tool Xvfb xvfb
  require_tool xprop x11-utils
  require_tool "$wm" "$wm"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  # Now and then on a busy machine the window manager cannot open the display that Xvfb
  # has just announced ("could not open display") and ends; the programs started next
  # then came up without any window manager. Started again, it opens the display.
  local attempt
  for attempt in 1 2 3; do
    if [ "$wm" = jwm ]; then
      jwm -f "$x11_session_dir/jwmrc" >"$work/$wm.log" 2>&1 &
    else
      "$wm" >"$work/$wm.log" 2>&1 &
    fi
    wm_pid=$!
    for _ in $(seq 1200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$wm_pid" 2>/dev/null; then
      echo "FAIL: $wm runs but did not announce itself on the display within 60 s"
      exit 1
    fi
    echo "$wm ended at its start (attempt $attempt): $(tr '\n' ' ' < "$work/$wm.log")"
    sleep 0.5
  done
  echo "FAIL: $wm did not start on $DISPLAY"
  exit 1
}
