#!/usr/bin/env bash
# Runs the Windows executable under Wine on a real X server (Xvfb) with a window manager
# (jwm), drives it with real input events only and reads what it shows from the screen.
# Expects WINEPREFIX to be a prepared prefix. Usage: check_window_wine.sh KURSWANDLER.EXE [SCREENSHOT.png]
set -euo pipefail
executable=$1
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small Windows program that lists the windows as Windows sees them (owner, task-bar button).
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$work/wine_windows.exe" "$here/wine_windows.c"

# The driver opens its Wine session on an X display (wine_session.py), with the German
# locale Wine takes the decimal comma from. The drivers share modules; their compiled
# copies stay out of the source tree.
PYTHONPATH="$here/../../app/tests" PYTHONDONTWRITEBYTECODE=1 python3 "$here/check_window_wine.py" "$executable" "$screenshot" "$work"
