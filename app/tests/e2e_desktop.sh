#!/usr/bin/env bash
# Runs the real executable on GNOME's or KDE's window manager: mutter-x11, kwin-x11 (X11
# window managers on Xvfb), mutter-wayland, gnome-shell-wayland, kwin-wayland (compositors
# nested in a window of Xvfb, with their Xwayland), or kwin-wayland-native,
# mutter-wayland-native and gnome-shell-wayland-native (the program on Wayland itself), with the accessibility bus that screen readers use, and drives it with
# real input only (e2e_desktop.py, e2e_desktop_native.py).
# Usage: e2e_desktop.sh DESKTOP EXECUTABLE [SCREENSHOT.png]
set -euo pipefail
desktop=$1 executable=$(realpath "$2") screenshot=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why.
source "$here/../../scripts/require_tool.sh"
require_tool Xvfb xvfb
require_tool xdotool xdotool
for tool in xprop xwininfo; do require_tool "$tool" x11-utils; done
for tool in import convert; do require_tool "$tool" imagemagick; done
case $desktop in
  mutter-*) require_tool mutter mutter ;;
  gnome-shell-*) require_tool gnome-shell gnome-shell; require_tool dbus-daemon dbus ;;
  kwin-x11) require_tool kwin_x11 kwin-x11 ;;
  kwin-wayland*) require_tool kwin_wayland kwin-wayland; require_tool dbus-send dbus ;;
  *) echo "unknown desktop: $desktop" >&2; exit 2 ;;
esac
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the caller's own desktop: its settings, sockets and buses are the test's own.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
status=0
driver=e2e_desktop.py
[[ $desktop != *-native ]] || driver=e2e_desktop_native.py
with_accessibility_bus "$here/$driver" "$desktop" "$executable" "$work" "$screenshot" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  for log in "$work"/*.log; do
    echo "--- $(basename "$log") (last lines)"
    grep -v '^\[' "$log" | tail -n 20 || true
  done
fi
exit "$status"
