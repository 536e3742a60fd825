# Sourced by shell tests that need an X display with a window manager: the session of
# x11_session.py (Xvfb on a free display, jwm or the window manager named), held for the
# script. `start_x11_session WORKDIR [WM|none]` exports DISPLAY, or ends the script as
# skipped (saying why) or failed; `end_x11_session`, which the script's cleanup calls, ends
# the server, the window manager and what runs on it. Should the script die first, the
# session ends with it.
x11_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$x11_session_dir/../../scripts/require_tool.sh"
x11_session_pid=

start_x11_session() {
  local work=$1 wm=${2:-jwm} status=0
  PYTHONDONTWRITEBYTECODE=1 python3 "$x11_session_dir/x11_session.py" hold "$work" "$wm" >"$work/x11-session" &
  x11_session_pid=$!
  while [ ! -s "$work/x11-session" ] && kill -0 "$x11_session_pid" 2>/dev/null; do sleep 0.05; done
  if [[ $(head -n 1 "$work/x11-session") != :* ]]; then
    wait "$x11_session_pid" || status=$?
    x11_session_pid=
    cat "$work/x11-session"
    [ "$status" -eq 77 ] && exit 77
    echo "FAIL: the X session did not start"
    exit 1
  fi
  export DISPLAY
  DISPLAY=$(head -n 1 "$work/x11-session")
}

end_x11_session() {
  [ -n "$x11_session_pid" ] || return 0
  kill "$x11_session_pid" 2>/dev/null || true
  wait "$x11_session_pid" 2>/dev/null || true
  x11_session_pid=
}
