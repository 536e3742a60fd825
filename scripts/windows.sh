#!/usr/bin/env bash
# Builds the Windows program: a static Qt for x86_64-w64-mingw32 from Debian's own
# qt6-base source package (once, into a cache outside the tree), then kurswandler.exe,
# kurswandler-1.0.0.0-win64.zip and the installer kurswandler-1.0.0.0-win64.msi from the same
# CMake project.
# Usage: windows.sh [build|test|qt]   (test also runs the Windows tests under Wine; qt
# builds only the static Qt)
# KURSWANDLER_QT_CACHE moves the cache (default: $XDG_CACHE_HOME/kurswandler, else
# ~/.cache/kurswandler); KURSWANDLER_JOBS sets the build's parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}
case "$mode" in build | test | qt) ;; *) echo "usage: $0 [build|test|qt]" >&2; exit 2 ;; esac

bash scripts/setup.sh windows
jobs=${KURSWANDLER_JOBS:-$(nproc)}
cache=${KURSWANDLER_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kurswandler}
toolchain=$root/cmake/x86_64-w64-mingw32.cmake
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# The Windows Qt's tools (moc, rcc, uic) are the host's, so both must be the same
# version: the source package is the one the installed qt6-base-dev was built from.
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev)
qt_version=${qt_version%%+*}
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

# Only what the window needs: Core, Gui, Widgets and the windows platform plugin, all
# third-party code from Qt's own bundled copies so that nothing outside is linked.
# Tablet events need wintab, which the +dfsg source lacks; DirectWrite fonts need
# Direct2D in 6.4, so only the direct2d plugin goes; zstd has no MinGW package. Without
# OpenGL the windows plugin compiles only if the choice of GL at run time goes too.
qt_options=(
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF
)
stamp=$( (printf '%s\n' "$qt_source_version" "$compiler_version" "${qt_options[@]}"; cat "$toolchain") |
  sha256sum | cut -c1-12)
qt_prefix=$cache/qt-$qt_version-mingw-w64-gcc$compiler_version-static-$stamp

# Fetches the source package through a private apt configuration: one deb-src line in a
# temporary file, its own lists and cache, the system's sources untouched. apt checks the
# Release file's signature against Debian's keyring and every file's checksum against
# the signed index; dpkg-source checks the .dsc's own signature against the uploaders'
# keyring and its checksums once more.
fetch_qt_source() {
  local dest=$1 apt_dir
  apt_dir=$(mktemp -d)
  chmod 755 "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat > "$apt_dir/sources.list" <<EOF2
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $suite-security main
EOF2
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o APT::Get::AllowUnauthenticated=false -o Acquire::AllowInsecureRepositories=false)
  [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
  "${apt[@]}" update
  (cd "$dest" && "${apt[@]}" source --download-only "qt6-base=$qt_source_version") ||
    { echo "FAIL: Debian's archive offers no qt6-base $qt_source_version, the version of the installed qt6-base-dev"; return 1; }
  rm -rf "$apt_dir"
  (cd "$dest" && dpkg-source --require-valid-signature --require-strong-checksums -x qt6-base_*.dsc qtbase)
}

build_qt() {
  mkdir -p "$cache"
  local work
  work=$(mktemp -d "$cache/qt-build.XXXXXX")
  echo "== Static Qt $qt_source_version for Windows into $qt_prefix ($jobs jobs)"
  local started=$SECONDS
  fetch_qt_source "$work"
  cmake -S "$work/qtbase" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix.partial" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    "${qt_options[@]}" > "$work/configure.log" ||
    { tail -n 60 "$work/configure.log"; echo "FAIL: configuring Qt (log above)"; return 1; }
  cmake --build "$work/build" --parallel "$jobs"
  # Installed under a temporary name and renamed at the end: a half-built Qt is never
  # taken for a finished one.
  rm -rf "$qt_prefix.partial"
  cmake --install "$work/build" > /dev/null
  cp "$work/build/config.summary" "$qt_prefix.partial/"
  # What a program linked with this Qt must ship beside it.
  mkdir -p "$qt_prefix.partial/share/licenses/qt6-base"
  cp "$work/qtbase/LICENSES/LGPL-3.0-only.txt" "$work/qtbase/LICENSES/GPL-3.0-only.txt" \
    "$work/qtbase/debian/copyright" "$qt_prefix.partial/share/licenses/qt6-base/"
  mv "$qt_prefix.partial" "$qt_prefix"
  echo "static Qt built in $((SECONDS - started)) s"
  rm -rf "$work"
}

# One build at a time per cache; a second caller waits and then finds it done.
mkdir -p "$cache"
exec 9> "$cache/.lock"
flock 9
rm -rf "$cache"/qt-build.* "$cache"/*.partial  # left by an interrupted build
if [ ! -d "$qt_prefix" ]; then build_qt; fi
flock -u 9
echo "static Qt: $qt_prefix"
[ "$mode" != qt ] || exit 0

# The program, from the same project; only the window and the program, none of the tests
# that link QtTest.
win_build=$root/build/windows
echo "== kurswandler.exe"
cmake -S . -B "$win_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DKURSWANDLER_WERROR=ON > /dev/null
cmake --build "$win_build" --parallel "$jobs"
exe=$win_build/app/kurswandler.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")

# The zip: the program, Qt's licence texts (Qt is linked in statically under the LGPL) and
# a notice of where Qt's source comes from and how to rebuild and relink everything.
name=kurswandler-$version-win64
rm -rf "${win_build:?}/$name" "$win_build/$name.zip"
mkdir "$win_build/$name"
cp "$exe" "$win_build/$name/"
cli_exe=$win_build/cli/kurswandler-cli.exe
cp "$cli_exe" "$win_build/$name/"
cp "$qt_prefix/share/licenses/qt6-base/LGPL-3.0-only.txt" "$win_build/$name/Qt-LGPL-3.0.txt"
cp "$qt_prefix/share/licenses/qt6-base/GPL-3.0-only.txt" "$win_build/$name/Qt-GPL-3.0.txt"
cp "$qt_prefix/share/licenses/qt6-base/copyright" "$win_build/$name/Qt-copyright.txt"
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unbekannt)
sed -e 's/$/\r/' > "$win_build/$name/HINWEIS.txt" <<EOF2
Kurswandler $version für Windows (64 Bit)

kurswandler.exe enthält Qt $qt_version (Core, Gui, Widgets und das Windows-Plattform-Plugin),
statisch gebunden unter der GNU Lesser General Public License, Version 3 (Qt-LGPL-3.0.txt,
die sich auf Qt-GPL-3.0.txt stützt). Urheber und Lizenzen aller Teile von Qt, auch der
mitgelieferten zlib, pcre2, libpng, FreeType und HarfBuzz: Qt-copyright.txt.

kurswandler-cli.exe rechnet in der Eingabeaufforderung um ("kurswandler-cli --help");
es enthält kein Qt.

Qts Quelltext ist Debians Quellpaket qt6-base $qt_source_version, gebaut mit Debians Patches
und sonst unverändert: apt-get source qt6-base=$qt_source_version (von deb.debian.org; dauerhaft
auch unter https://snapshot.debian.org/package/qt6-base/$qt_source_version/).

Neu bauen und mit einem geänderten Qt neu binden: im Quelltext von Kurswandler (Stand $commit)
auf Debian 12 "scripts/windows.sh" ausführen. Das Skript holt und baut dasselbe Qt und baut
daraus kurswandler.exe und dieses Archiv; ein geändertes Qt lässt sich an seiner Stelle
einsetzen (siehe README.md, Abschnitt "Windows").

---
kurswandler.exe contains Qt $qt_version, statically linked under the GNU LGPL version 3 (see
Qt-LGPL-3.0.txt and Qt-GPL-3.0.txt; all copyrights in Qt-copyright.txt). Qt's source is
Debian's source package qt6-base $qt_source_version. To rebuild or relink with a modified Qt,
run scripts/windows.sh from Kurswandler's source (revision $commit) on Debian 12.
EOF2
(cd "$win_build" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$win_build/$name.zip: $(stat -c %s "$win_build/$name.zip") bytes; kurswandler.exe: $(stat -c %s "$exe") bytes"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
echo "kurswandler-cli.exe: $(stat -c %s "$cli_exe") bytes"
# The installer, per user, with the same files as the zip.
bash packaging/windows/build_msi.sh "$win_build" "$win_build/$name" "$win_build/$name.msi"
[ "$mode" = test ] || exit 0

# The tests, in a throwaway Wine prefix made once before anything runs Wine (the tests'
# discovery runs them at build time) and before tests run in parallel.
work=$(mktemp -d)
trap 'WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all
# No downloads of Wine's .NET and browser engines, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
started=$SECONDS
env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init
wineserver -w
echo "Wine prefix ready in $((SECONDS - started)) s"

echo "== kurswandler.exe: a GUI program that needs Windows' own DLLs only"
failed=0
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q '^Subsystem.*(Windows GUI)' <<< "$headers" ||
  { echo "FAIL: kurswandler.exe is not a Windows GUI program"; failed=1; }
for dll in $(sed -n 's/^\tDLL Name: //p' <<< "$headers"); do
  # What Wine itself provides in system32 is Windows' own, and so are the API sets that
  # Windows resolves without a file; a compiler runtime or Qt DLL is not.
  dll=${dll,,}
  if [[ $dll =~ ^(lib|qt) || ! ( -e $WINEPREFIX/drive_c/windows/system32/$dll || $dll =~ ^api-ms-win- ) ]]; then
    echo "FAIL: kurswandler.exe needs $dll"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "subsystem and imports: 1 passed, 0 failed"

echo "== kurswandler.exe: version block and icon"
bash app/tests/check_resources.sh x86_64-w64-mingw32-windres "$exe" app/tests/version-block.expected

echo "== Conversion core on Windows (wine64)"
cmake -S conversion -B build/windows-conversion -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCONVERSION_GTEST_SOURCE_DIR=/usr/src/googletest -DKURSWANDLER_WERROR=ON > /dev/null
env -u DISPLAY -u WAYLAND_DISPLAY cmake --build build/windows-conversion --parallel "$jobs"
# The sweep over single amounts throws an exception for every amount out of range, and
# exceptions are slow under Wine: a wide stride there, as under qemu.
# Wine has now and then ended a test's process before it printed a line (twice so far, and
# never in 3,000 runs in a row); a test that fails for a reason of its own fails again.
if ! env -u DISPLAY -u WAYLAND_DISPLAY KURSWANDLER_SWEEP_STRIDE=20011 \
  ctest --test-dir build/windows-conversion --output-on-failure -j "$jobs"; then
  echo "== Running the tests that failed under Wine once more"
  env -u DISPLAY -u WAYLAND_DISPLAY KURSWANDLER_SWEEP_STRIDE=20011 \
    ctest --test-dir build/windows-conversion --output-on-failure --rerun-failed
fi

echo "== kurswandler-cli.exe: a console program, and a few lines through it under Wine"
bash cli/tests/wine_smoke.sh "$cli_exe"

echo "== kurswandler.exe under Wine on a real X server"
bash app/tests/e2e_wine.sh "$exe" "$win_build/screenshot-windows.png"

echo "== The installer under Wine's msiexec: install, upgrade, refused downgrade, uninstall"
bash app/tests/msi_wine.sh "$win_build" "$win_build/$name" "$win_build/$name.msi" "$win_build/screenshot-msi.png"
