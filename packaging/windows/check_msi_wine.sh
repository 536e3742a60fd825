#!/usr/bin/env bash
# Tests the Windows installer under Wine's msiexec in a throwaway prefix: install, the
# installed program on a real X server and kurswandler-cli on the PATH, repair by
# installing again, a rebuild of the same version over it, an upgrade to a newer version
# of the same files, the refused downgrade and the uninstall, which must leave the prefix
# as it was.
# Usage: check_msi_wine.sh WINDOWS_BUILD_DIR ZIP_FOLDER KURSWANDLER.msi [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1 staging=$2 msi=$3
screenshot=${4:-}

work=$(mktemp -d)
source "$root/app/tests/wine_session.sh"
cleanup() {
  end_wine_prefix
  rm -rf "$work"
}
trap cleanup EXIT

# A rebuild of the same version: another build time, so another package of the same files.
epoch=$(LC_ALL=C date -d "$(LC_ALL=C TZ=UTC0 msiinfo suminfo "$msi" | sed -n 's/^Created: //p') UTC" +%s)
SOURCE_DATE_EPOCH=$((epoch + 60)) bash "$root/packaging/windows/build_msi.sh" "$build" "$staging" "$work/rebuilt.msi"

# The same files as a newer version: the third part goes up, as Windows Installer looks at
# the first three parts only.
version=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')
IFS=. read -r major minor patch tweak <<< "$version"
newer=$major.$minor.$((patch + 1)).$tweak
bash "$root/packaging/windows/build_msi.sh" "$build" "$staging" "$work/kurswandler-$newer-win64.msi" "$newer"

# A prefix and a home of their own: Wine's menu builder is off as well, so that nothing
# reaches the Linux desktop's menu.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir "$HOME"
start_wine_prefix "$work/wine" "winemenubuilder.exe=d"

PYTHONPATH="$root/app/tests" PYTHONDONTWRITEBYTECODE=1 python3 "$here/check_msi_wine.py" "$msi" "$work/rebuilt.msi" "$work/kurswandler-$newer-win64.msi" "$staging" \
  "$root/app/icons/MAINICON.ico" "$screenshot" "$work"
