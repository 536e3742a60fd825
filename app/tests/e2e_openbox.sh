#!/usr/bin/env bash
# Runs the real executable on a real X server (Xvfb) under openbox with its shipped
# configuration and tint2 as the task bar: a window manager that reads the window hints
# differently from jwm (it offers maximise whatever they say). Drives the program with real
# input events only and reads it back through the accessibility bus.
# Usage: e2e_openbox.sh EXECUTABLE [SCREENSHOT.png]
set -euo pipefail
executable=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why (the X
# server and openbox: see x11_session.py).
source "$here/../../scripts/require_tool.sh"
for tool in tint2 xdotool; do require_tool "$tool" "$tool"; done
require_tool import imagemagick
require_tool xwininfo x11-utils
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nothing of the caller's own desktop settings: openbox and tint2 read their shipped ones.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
with_accessibility_bus "$here/e2e_openbox.py" "$executable" "$screenshot" "$work"
