#!/usr/bin/env bash
# Runs the real executable on a real X server (Xvfb) under a window manager that honours
# window hints (jwm), with the accessibility bus that screen readers use, and drives it
# with real input events only. Usage: e2e_x11.sh EXECUTABLE [SCREENSHOT.png]
# E2E_DRIVER names another driver (given the same arguments and the work folder, in which
# it opens its X session: x11_session.py), E2E_WM another window manager.
set -euo pipefail
executable=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why.
source "$here/../../scripts/require_tool.sh"
for tool in xdotool xclip; do require_tool "$tool" "$tool"; done
require_tool xwininfo x11-utils
for tool in import convert; do require_tool "$tool" imagemagick; done
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
with_accessibility_bus "$here/${E2E_DRIVER:-e2e_drive.py}" "$executable" "$screenshot" "$work"
