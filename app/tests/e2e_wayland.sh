#!/usr/bin/env bash
# Runs the real executable natively on a real Wayland compositor (sway, headless, without
# XWayland), with the accessibility bus that screen readers use, and drives it with real
# key events only. Sway refuses to run as root, so as root the whole session runs as the
# unprivileged user nobody, in a directory made for it alone.
# Usage: e2e_wayland.sh EXECUTABLE [SCREENSHOT.png]
set -euo pipefail
executable=$(realpath "$1")
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why (sway
# and wtype: see wayland_session.py).
source "$here/../../scripts/require_tool.sh"
require_tool grim grim
require_tool setpriv util-linux
source "$here/accessibility_session.sh"
require_accessibility

work=$(mktemp -d)
session=
cleanup() {
  # The session runs in its own process group: this ends sway, the buses and the program.
  if [ -n "$session" ]; then kill -- "-$session" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# What the session reads is copied where its user can read it; its home (logs and the
# screenshot) and its runtime directory are its own, the latter with mode 0700 as the
# XDG rules ask.
chmod 755 "$work"
cp "$here"/*.py "$here/e2e_sway.config" "$work/"
mkdir -m 700 "$work/home" "$work/runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  group=$(id -g nobody)
  chown nobody:"$group" "$work/home" "$work/runtime"
  as_user=(setpriv --reuid=nobody --regid="$group" --clear-groups --)
  if ! "${as_user[@]}" test -w "$work/home"; then
    echo "FAIL: nobody cannot enter $work; set TMPDIR to a directory that others may enter"
    exit 1
  fi
  if ! "${as_user[@]}" test -x "$executable"; then
    # A build tree in root's home is out of nobody's reach; the executable needs nothing
    # beside it, so a copy runs the same.
    cp "$executable" "$work/kurswandler"
    chmod 755 "$work/kurswandler"
    executable=$work/kurswandler
  fi
fi

# A clean environment: nothing of the caller's own desktop (DISPLAY, WAYLAND_DISPLAY, its
# session bus) can leak in, and python3 is Debian's own, which has pyatspi. Qt talks to the
# accessibility bus only when asked to or when a screen reader runs. The time limit stays
# below the test's own, so that the clean-up runs.
setsid "${as_user[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  timeout -k 5 150 dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    exec python3 "$@"' - "$work/e2e_wayland.py" "$executable" "${screenshot:+$work/home/screenshot.png}" "$work/home" &
session=$!
status=0
wait "$session" || status=$?

if [ -n "$screenshot" ] && [ -s "$work/home/screenshot.png" ]; then cp "$work/home/screenshot.png" "$screenshot"; fi
if [ "$status" -ne 0 ]; then
  for log in "$work"/home/*.log; do
    echo "--- $(basename "$log") (last lines)"
    tail -n 30 "$log"
  done
fi
exit "$status"
