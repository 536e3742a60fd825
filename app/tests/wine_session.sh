# Sourced by shell tests that need a Wine prefix of their own (the shell side of
# wine_session.py). `start_wine_prefix DIR [OVERRIDES]` exports WINEPREFIX=DIR (64-bit,
# quiet, without Wine's .NET and browser engines, which nothing here needs, and with the
# DLL OVERRIDES given, e.g. "winemenubuilder.exe=d"), makes the prefix without a display
# and waits until Wine is done with it; `end_wine_prefix`, which the script's cleanup calls,
# ends the Wine processes of that prefix alone.
wine_prefix=

start_wine_prefix() {
  local started=$SECONDS
  wine_prefix=$1
  export WINEPREFIX=$wine_prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="${2:+$2;}mscoree,mshtml="
  env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init
  wineserver -w
  echo "Wine prefix ready in $((SECONDS - started)) s"
}

end_wine_prefix() {
  [ -n "$wine_prefix" ] || return 0
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
}
