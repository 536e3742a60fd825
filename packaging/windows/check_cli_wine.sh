#!/usr/bin/env bash
# kurswandler-cli.exe as Windows runs it: a console program that needs Windows' own DLLs
# only, and a few lines through it under Wine, with their exact output (Windows line ends
# on the way out, either on the way in). Expects WINEPREFIX to be a prepared prefix.
# Usage: check_cli_wine.sh KURSWANDLER-CLI.EXE
set -euo pipefail
executable=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0

headers=$(x86_64-w64-mingw32-objdump -p "$executable")
if grep -q '^Subsystem.*(Windows CUI)' <<<"$headers"; then passed=$((passed + 1)); else
  echo "FAIL: kurswandler-cli.exe is not a console program"; failed=$((failed + 1))
fi
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
if [ "$imports" = "kernel32.dll msvcrt.dll " ]; then passed=$((passed + 1)); else
  echo "FAIL: kurswandler-cli.exe imports $imports"; failed=$((failed + 1))
fi

# The German comma comes from the Linux locale, which Wine maps to the Windows one: the
# Wine session's (app/tests/wine_session.py, e2e_session.py).
PYTHONDONTWRITEBYTECODE=1 python3 "$(dirname "$0")/../../app/tests/e2e_session.py" locale "$work/locale"

# name, standard input, expected standard output, standard error and exit status, then the
# arguments.
check() {
  local name=$1 input=$2 out=$3 err=$4 status=$5
  shift 5
  local attempt actual_status
  # Wine has now and then ended a process before it wrote anything; a case that fails for
  # a reason of its own fails twice.
  for attempt in 1 2; do
    actual_status=0
    printf '%b' "$input" | env -u DISPLAY -u WAYLAND_DISPLAY LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 \
      LANG=de_DE.UTF-8 wine "$executable" "$@" >"$work/out" 2>"$work/err" || actual_status=$?
    if cmp -s "$work/out" <(printf '%b' "$out") && cmp -s "$work/err" <(printf '%b' "$err") &&
       [ "$actual_status" -eq "$status" ]; then
      passed=$((passed + 1))
      return
    fi
  done
  echo "FAIL: $name: exit status $actual_status"
  od -c "$work/out" | head -n 5
  od -c "$work/err" | head -n 5
  failed=$((failed + 1))
}

check "lines from standard input, CR LF and LF, a failing and an empty one" '99,99\r\n1\nabc\r\n\n2' \
  '51,1241\r\n0,5113\r\n\r\n\r\n1,0226\r\n' "Zeile 3: 'abc' ist kein gueltiger Betrag.\r\n" 1 DEM EUR
check "a pipe is read in binary: Ctrl+Z (0x1A) is no end of the input there" '1\n\x1a\n2\n' \
  '0,5113\r\n\r\n1,0226\r\n' "Zeile 2: '\\\\x1a' ist kein gueltiger Betrag.\r\n" 1 DEM EUR
check "arguments from the euro, with the unit, codes in lower case" '' \
  '40,3399\tBelgische Franken und Luxemburgische Franken\r\n' '' 0 --unit eur luf 1
check "--separator" '' '51.1241\r\n' '' 0 --separator=. DEM EUR 99.99
check "a usage error" '' '' \
  "kurswandler-cli: Eine der beiden Waehrungen muss EUR sein.\r\nHilfe: kurswandler-cli --help\r\n" 2 DEM FRF

echo "kurswandler-cli.exe: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
