#!/usr/bin/env bash
# Runs the Windows executable under Wine on a real X server (Xvfb) with a window manager
# (jwm), drives it with real input events only and reads what it shows from the screen.
# Expects WINEPREFIX to be a prepared prefix. Usage: e2e_wine.sh KURSWANDLER.EXE [SCREENSHOT.png]
set -euo pipefail
executable=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
cleanup() {
  for pid in ${xvfb_pid:-} ${wm_pid:-}; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Wine takes the German decimal comma from the Linux locale, so that locale must exist:
# generated here, for this test alone; the driver hands it to Wine through LOCPATH.
mkdir "$work/locale"
localedef -c -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" ||
  [ -e "$work/locale/de_DE.UTF-8/LC_NUMERIC" ] || { echo "FAIL: localedef made no de_DE.UTF-8"; exit 1; }

# A small Windows program that lists the windows as Windows sees them (owner, task-bar button).
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$work/wine_windows.exe" "$here/wine_windows.c"

source "$here/x11_session.sh"
start_x11_session "$work"

# The drivers share a module; its compiled copy stays out of the source tree.
PYTHONDONTWRITEBYTECODE=1 python3 "$here/e2e_wine_drive.py" "$executable" "$screenshot" "$work"
