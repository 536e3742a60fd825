#!/usr/bin/env bash
# The README's spreadsheet example on a real X server: a column with an empty cell and a
# bad one on the clipboard, the README's pipeline through kurswandler-cli under a German
# locale, and the results read back from the clipboard, one line per cell.
# Usage: clipboard.sh KURSWANDLER-CLI
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  # xclip serves the clipboard from the background until the X server ends.
  end_x11_session
  rm -rf "$work"
}
trap cleanup EXIT
source "$here/../../app/tests/x11_session.sh"
require_tool xclip xclip
require_tool localedef libc-bin
[ -e /usr/share/i18n/locales/de_DE ] ||
  { echo "SKIPPED: the glibc locale sources are not installed (Debian package locales)"; exit 77; }
PYTHONDONTWRITEBYTECODE=1 python3 "$here/../../app/tests/e2e_session.py" locale "$work/locale"
start_x11_session "$work"

# The serving xclip says so when the X server ends; its log stays out of the test's.
printf '99,99\n1\n\nabc\n2\n' | xclip -i -selection clipboard 2>>"$work/xclip.log"
# xclip takes the selection over in the process it forks, now and then after the one the
# shell waited for has ended: what it copies may need a moment to appear.
wait_for_clipboard() {
  for _ in $(seq 100); do
    xclip -o -selection clipboard >"$work/pasted" 2>/dev/null && grep -q "$1" "$work/pasted" && return
    sleep 0.05
  done
}
wait_for_clipboard abc
set +o pipefail
xclip -o -selection clipboard | LOCPATH=$work/locale LC_ALL=de_DE.UTF-8 "$program" DEM EUR 2>"$work/err" |
  xclip -i -selection clipboard 2>>"$work/xclip.log"
statuses=("${PIPESTATUS[@]}")
set -o pipefail
wait_for_clipboard 1241
failed=0
if ! cmp -s "$work/pasted" <(printf '51,1241\n0,5113\n\n\n1,0226\n'); then
  echo "FAIL: the clipboard holds:"
  od -c "$work/pasted" | head -n 5
  failed=1
fi
if [ "$(cat "$work/err")" != "Zeile 4: 'abc' ist kein gueltiger Betrag." ] || [ "${statuses[1]}" -ne 1 ]; then
  echo "FAIL: exit status ${statuses[1]}, standard error: $(cat "$work/err")"
  failed=1
fi
echo "clipboard: $((1 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
