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

# What a plain build machine may lack: without it the test is skipped, saying why (the X
# server, xdotool and weston: see x11_session.py and wayland_session.py).
source "$here/../../scripts/require_tool.sh"
require_tool import imagemagick
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
