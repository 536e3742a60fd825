#!/usr/bin/env bash
# A start where no window can be made, as a user or a script meets it: no display at all,
# an X display nobody serves, a Wayland socket nobody serves. Each time the program's own
# German message with the platform's reason goes to standard error and the exit status says
# the start failed (not Qt's English abort, exit 134). Usage: check_no_display.sh EXECUTABLE
set -uo pipefail
executable=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {  # check CONDITION-STATUS WHAT
  if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $2"; fi
}

# An X display number that nothing here serves.
display=4000
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done

start() {  # start CASE [VARIABLE=VALUE...]
  local name=$1 code=0
  shift
  # Generous: a failed start ends at once, a hang would only end here.
  timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=de_DE.UTF-8 "$@" "$executable" \
    > /dev/null 2> "$work/stderr" || code=$?
  check $((code == 124)) "$name: the program ended by itself"
  check $((code == 0 || code >= 128)) "$name: exit status $code says the start failed, and no signal ended it"
  local message
  message=$(grep '^Das Fenster von Kurswandler laesst sich nicht oeffnen\. Grund: .' "$work/stderr")
  check $? "$name: the program's message with the platform's reason on standard error"
  LC_ALL=C grep -q '[^ -~]' <<< "$message"
  check $((! $?)) "$name: the message is plain ASCII, German without umlauts"
  [ "$failed" -eq 0 ] || cat "$work/stderr"
}

start "no display"
start "an X display nobody serves" QT_QPA_PLATFORM=xcb DISPLAY=":$display"
mkdir -m 700 "$work/runtime"
start "a Wayland socket nobody serves" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=kurswandler-nowhere \
  XDG_RUNTIME_DIR="$work/runtime"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
