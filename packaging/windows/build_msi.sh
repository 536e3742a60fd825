#!/usr/bin/env bash
# Builds the per-user MSI with wixl from the folder that the zip is packed from, so that the
# installed program has the same files beside it as the portable one.
# Usage: build_msi.sh WINDOWS_BUILD_DIR ZIP_FOLDER OUTPUT.msi [VERSION]
# VERSION (a.b.c.0, default the project's) builds the same files as another version, as the
# upgrade test needs. Two builds of the same files with the same SOURCE_DATE_EPOCH (default:
# the last commit's time) give the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath "$1") staging=$(realpath "$2") output=$(realpath -m "$3")
version=${4:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")}
# Nothing of an earlier build stays under the output's name, whatever happens below.
rm -f "$output"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "build_msi.sh: no version a.b.c.d: '$version'" >&2; exit 2; }
[[ $version == *.0 ]] || {
  echo "build_msi.sh: version $version: Windows Installer compares the first three parts of a version only," \
    "so $version would not replace ${version%.*}.0 or any other ${version%.*}.x; count up the third part instead" >&2
  exit 2
}
wxs=$build/kurswandler.wxs
[ -f "$wxs" ] || { echo "build_msi.sh: $wxs is missing; configure $build first" >&2; exit 2; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl finds sources relative to where it runs. The copies all carry one time, which the
# cabinet records for every file.
cp -R "$staging" "$work/files"
cp "$root/app/icons/MAINICON.ico" "$work/"
python3 "$here/msi_tool.py" fragment "$work/files" "$wxs" > "$work/files.wxs"
find "$work" -exec touch -h -d "@$epoch" {} +
product_code=$(python3 "$here/msi_tool.py" product-code "$wxs" "$version" "$work/files" "$epoch")

started=$(date +%s)
# -a x64: wixl ignores the package's platform otherwise. Its "unimplemented" notes concern
# nothing this package uses; anything else it says is shown.
(cd "$work" && wixl -a x64 -D Version="$version" -D ProductCode="$product_code" -D SourceDir=files \
  -o kurswandler.msi "$wxs" files.wxs 2> wixl.log) || { cat "$work/wixl.log" >&2; exit 1; }
grep -v 'unimplemented' "$work/wixl.log" >&2 || true
python3 "$here/msi_tool.py" finish "$work/kurswandler.msi" "$work/files"
package_code=$(python3 "$here/msi_tool.py" stamp "$work/kurswandler.msi" "$wxs" "$epoch" "$started" "$(date +%s)")

# What was written must read back as meant. msiinfo writes the times in English whatever
# the locale; date then does the same.
summary=$(LC_ALL=C TZ=UTC0 msiinfo suminfo "$work/kurswandler.msi")
time=$(LC_ALL=C TZ=UTC0 date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
grep -qxF "Revision number (UUID): $package_code" <<< "$summary" &&
  grep -qxF "Template: x64;1031" <<< "$summary" &&
  grep -qxF "Created: $time" <<< "$summary" && grep -qxF "Last saved: $time" <<< "$summary" ||
  { echo "$summary" >&2; echo "build_msi.sh: the summary information did not take the fixed values" >&2; exit 1; }
mv "$work/kurswandler.msi" "$output"
echo "$output: $(stat -c %s "$output") bytes, version $version, product code $product_code"
