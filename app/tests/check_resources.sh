#!/usr/bin/env bash
# Reads the Windows resources back, from the resource script compiled with a resource
# compiler or from a finished executable: the version block must be exactly the expected
# one (EXPECTED with the project's version put in, scripts/version.sh), in German, with the
# 16-colour icon; the executable also carries its manifest.
# Usage: check_resources.sh WINDRES RC_FILE ICON_DIR EXPECTED
#        check_resources.sh WINDRES EXECUTABLE.exe EXPECTED
set -euo pipefail
windres=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $2 == *.exe ]]; then
  exe=$2 expected=$3
  "$windres" -J coff -i "$exe" -O rc > "$work/back.rc"
else
  rc=$2 icons=$3 expected=$4
  # The host's preprocessor will do: the script uses no header of the Windows SDK.
  "$windres" --preprocessor=cpp -I "$icons" -i "$rc" -O res -o "$work/k.res"
  "$windres" -i "$work/k.res" -O rc > "$work/back.rc"
fi

version=$(bash "$(dirname "$0")/../../scripts/version.sh")
sed -e "s/@VERSION@/$version/g" -e "s/@VERSION_PARTS@/${version//./, }/g" "$expected" > "$work/expected.rc"
sed -n '/^1 VERSIONINFO/,/^END$/p' "$work/back.rc" > "$work/version.rc"
if ! diff -u "$work/expected.rc" "$work/version.rc"; then
  echo "FAIL: the version block differs from the expected one"
  exit 1
fi
grep -q '^LANGUAGE 7, 1$' "$work/back.rc" || { echo "FAIL: resources are not tagged German (0x0407)"; exit 1; }
# The group icon entry: 32 x 32 pixels, 16 colours, 4 bits per pixel.
grep -q '^"MAINICON" 14' "$work/back.rc" || { echo "FAIL: no icon named MAINICON"; exit 1; }
grep -q '"\\040\\040\\020\\000", 1, 4,' "$work/back.rc" || { echo "FAIL: MAINICON is not one 32 x 32, 16-colour image"; exit 1; }
if [ -n "${exe:-}" ]; then
  # The shell shows an executable's first icon group: MAINICON must be the only one, and
  # the image itself, taken out as an icon file, one 32 x 32 picture of 16 colours.
  groups=$(wrestool -l --type=14 "$exe")
  [ "$(wc -l <<< "$groups")" -eq 1 ] && grep -q -- "--name='MAINICON'" <<< "$groups" ||
    { echo "FAIL: the executable's icon groups are not MAINICON alone: $groups"; exit 1; }
  wrestool -x --type=14 --name=MAINICON "$exe" > "$work/MAINICON.ico"
  icons=$(icotool -l "$work/MAINICON.ico")
  [ "$icons" = "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16" ] ||
    { echo "FAIL: the executable's MAINICON is not one 32 x 32, 16-colour image: $icons"; exit 1; }
  # The application manifest, as Windows reads it: resource 1 of type 24.
  wrestool -x --raw --type=24 --name=1 "$exe" > "$work/manifest.xml"
  PYTHONDONTWRITEBYTECODE=1 python3 "$(dirname "$0")/check_manifest.py" "$work/manifest.xml" || exit 1
fi
echo "version block and icon: 1 passed, 0 failed"
