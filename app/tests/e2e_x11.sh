#!/usr/bin/env bash
# Runs the real executable on a real X server (Xvfb) under a window manager that honours
# window hints (jwm), with the accessibility bus that screen readers use, and drives it
# with real input events only. Usage: e2e_x11.sh EXECUTABLE [SCREENSHOT.png]
# E2E_DRIVER names another driver (given the same two arguments), E2E_WM another window manager.
set -euo pipefail
executable=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why.
source "$here/../../scripts/require_tool.sh"
for tool in xdotool xclip; do require_tool "$tool" "$tool"; done
require_tool xwininfo x11-utils
for tool in import convert; do require_tool "$tool" imagemagick; done
require_tool dbus-run-session dbus
require_tool /usr/libexec/at-spi-bus-launcher at-spi2-core
require_python_module pyatspi python3-pyatspi /usr/bin/python3

# pyatspi belongs to Debian's own Python, which another python3 on the PATH may not be.
python=python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then python=/usr/bin/python3; fi

work=$(mktemp -d)
cleanup() {
  for pid in ${xvfb_pid:-} ${wm_pid:-}; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source "$here/x11_session.sh"
start_x11_session "$work" "${E2E_WM:-jwm}"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Qt talks to the accessibility bus only when asked to or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The drivers share a module; its compiled copy stays out of the source tree.
export PYTHONDONTWRITEBYTECODE=1
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  exec "$0" "$@"' "$python" "$here/${E2E_DRIVER:-e2e_drive.py}" "$executable" "$screenshot"
