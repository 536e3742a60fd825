#!/usr/bin/env bash
# Runs the real executable natively on weston, which leaves the title bars to the program
# (Qt draws them itself), and drives it with real input. weston shows its screen in a
# window of a real X server (Xvfb, on a free display) so that xdotool moves a real pointer
# over it; the program gets no DISPLAY and talks Wayland only. Usage: e2e_weston.sh
# EXECUTABLE [SCREENSHOT.png]
set -euo pipefail
executable=$(realpath "$1")
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why.
source "$here/../../scripts/require_tool.sh"
require_tool weston weston
require_tool weston-debug weston
require_tool import imagemagick
require_tool Xvfb xvfb
require_tool xdotool xdotool
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
cleanup() {
  kill "${xvfb_pid:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# weston's socket, its clients' and the buses' files in a runtime directory of this test's own.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
with_accessibility_bus "$here/e2e_weston.py" "$executable" "$screenshot" "$work" || status=$?
if [ "$status" -ne 0 ]; then
  for log in "$work"/*.log; do
    echo "--- $(basename "$log") (last lines)"
    grep -v '^\[' "$log" | tail -n 20 || true
  done
fi
exit "$status"
