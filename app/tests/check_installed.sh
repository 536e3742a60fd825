#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates what a desktop reads from it, and
# runs the installed program end to end on a real X server (under jwm, or with "openbox"
# under openbox), or with "wayland" natively on a Wayland compositor (sway; "weston" on
# weston). Usage: check_installed.sh BUILD_DIR SCREENSHOT [x11|openbox|wayland|weston]
set -euo pipefail
build=$1 screenshot=$2 session=${3:-x11}
here=$(cd "$(dirname "$0")" && pwd)

# What a plain build machine may lack: without it the test is skipped, saying why (the
# session's own tools are required by e2e_$session.sh).
source "$here/../../scripts/require_tool.sh"
require_tool desktop-file-validate desktop-file-utils
require_tool appstreamcli appstream

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=de.kurswandler.Kurswandler
failed=0
for file in bin/kurswandler share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file is not installed"; failed=1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || { echo "FAIL: desktop file"; failed=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || { echo "FAIL: metainfo"; failed=1; }
grep -q "<release version=\"$(bash "$here/../../scripts/version.sh")\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  { echo "FAIL: metainfo version"; failed=1; }
[ "$failed" -eq 0 ] || exit 1
echo "installed files: 1 passed, 0 failed"

# The Wayland session runs as an unprivileged user when this runs as root: let it in.
chmod a+rx "$prefix"
bash "$here/e2e_$session.sh" "$prefix/bin/kurswandler" "$screenshot"
