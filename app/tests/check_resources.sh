#!/usr/bin/env bash
# Compiles the Windows resource script with a resource compiler and reads it back: the
# version block must be exactly the expected one, in German, with the 16-colour icon.
# Usage: check_resources.sh WINDRES RC_FILE ICON_DIR EXPECTED
set -euo pipefail
windres=$1 rc=$2 icons=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The host's preprocessor will do: the script uses no header of the Windows SDK.
"$windres" --preprocessor=cpp -I "$icons" -i "$rc" -O res -o "$work/k.res"
"$windres" -i "$work/k.res" -O rc > "$work/back.rc"

sed -n '/^1 VERSIONINFO/,$p' "$work/back.rc" > "$work/version.rc"
if ! diff -u "$expected" "$work/version.rc"; then
  echo "FAIL: the version block differs from the expected one"
  exit 1
fi
grep -q '^LANGUAGE 7, 1$' "$work/back.rc" || { echo "FAIL: resources are not tagged German (0x0407)"; exit 1; }
# The group icon entry: 32 x 32 pixels, 16 colours, 4 bits per pixel.
grep -q '^"MAINICON" 14' "$work/back.rc" || { echo "FAIL: no icon named MAINICON"; exit 1; }
grep -q '"\\040\\040\\020\\000", 1, 4,' "$work/back.rc" || { echo "FAIL: MAINICON is not one 32 x 32, 16-colour image"; exit 1; }
echo "version block and icon: 1 passed, 0 failed"
