#!/usr/bin/env bash
# The Windows program's tests: builds it with scripts/windows.sh as on a German system
# (de_DE.UTF-8), then checks the executables, the zip and its source, the conversion core
# under Wine, the window under Wine on a real X server, and the installer's tables and its
# install, upgrade, repair and removal under Wine's msiexec. Every check runs to its end,
# whatever the ones before gave; the last lines name those that failed.
# Usage: packaging/windows/check_windows.sh   (KURSWANDLER_QT_CACHE and KURSWANDLER_JOBS as
# for scripts/windows.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${KURSWANDLER_JOBS:-$(nproc)}
toolchain=$root/cmake/x86_64-w64-mingw32.cmake
work=$(mktemp -d)
source "$root/app/tests/wine_session.sh"
trap 'end_wine_prefix; rm -rf "$work"' EXIT

# German and French locales for these tests alone (the machine need not have them):
# every script gives the same result under any of them.
for locale in de_DE fr_FR; do
  PYTHONDONTWRITEBYTECODE=1 python3 app/tests/e2e_session.py locale "$work/locale" "$locale"
done
german=(env LOCPATH="$work/locale" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8)
french=(env LOCPATH="$work/locale" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8)

echo "== The Windows build under de_DE.UTF-8"
"${german[@]}" bash scripts/windows.sh build

win_build=$root/build/windows
exe=$win_build/app/kurswandler.exe
cli_exe=$win_build/cli/kurswandler-cli.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
name=kurswandler-$version-win64
source_name=kurswandler-$version-src.tar.gz
qt_prefix=$(sed -n 's|^Qt6_DIR:PATH=\(.*\)/lib/cmake/Qt6$|\1|p' "$win_build/CMakeCache.txt")
cache=$(dirname "$qt_prefix")

# The tests, in a throwaway Wine prefix made once before anything runs Wine (the tests'
# discovery runs them at build time) and before tests run in parallel.
start_wine_prefix "$work/wine"

# A GUI program that needs Windows' own DLLs only: what Wine itself provides in system32
# is Windows' own, and so are the API sets that Windows resolves without a file; a
# compiler runtime or Qt DLL is not.
check_imports() {
  local headers dll failed=0
  headers=$(x86_64-w64-mingw32-objdump -p "$exe")
  grep -q '^Subsystem.*(Windows GUI)' <<< "$headers" ||
    { echo "FAIL: kurswandler.exe is not a Windows GUI program"; failed=1; }
  for dll in $(sed -n 's/^\tDLL Name: //p' <<< "$headers"); do
    dll=${dll,,}
    if [[ $dll =~ ^(lib|qt) || ! ( -e $WINEPREFIX/drive_c/windows/system32/$dll || $dll =~ ^api-ms-win- ) ]]; then
      echo "FAIL: kurswandler.exe needs $dll"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] && echo "subsystem and imports: 1 passed, 0 failed"
}

# Both programs declare Windows 10 (1809 and later is what they support) as their
# subsystem and system version, and that a terminal server need not redirect folders for
# them.
check_header() {
  local program header field failed=0
  for program in "$exe" "$cli_exe"; do
    header=$(x86_64-w64-mingw32-objdump -p "$program")
    for field in MajorSubsystemVersion MajorOSystemVersion; do
      grep -qP "^$field\t10$" <<< "$header" ||
        { echo "FAIL: $(basename "$program") declares $(grep "^$field" <<< "$header"), not 10"; failed=1; }
    done
    grep -qP '^\t+TERMINAL_SERVICE_AWARE$' <<< "$header" ||
      { echo "FAIL: $(basename "$program") is not marked TERMINAL_SERVICE_AWARE"; failed=1; }
  done
  [ "$failed" -eq 0 ] && echo "the header's versions and flags: 2 passed, 0 failed"
}

# No folder of the build machine in the program (Windows would read one as a path on the
# current drive, where any user may create it): no absolute Unix path in its 8-bit or
# UTF-16 strings, no name of the cache, the worktree or Qt's build folders.
check_no_build_paths() {
  local found
  found=$({ strings -a "$1"; strings -a -el "$1"; } | grep -E \
    -e '(^|[^A-Za-z0-9:./_-])/[A-Za-z0-9._-]{2,}/[A-Za-z0-9._/-]{2,}' -e 'qt_prfxpath=.|qt-build\.|\.partial' \
    -e "$(basename "$cache")/|$(basename "$qt_prefix")|$(basename "$root")/(build|app|ui)" || true)
  if [ -n "$found" ]; then
    echo "FAIL: $1 holds paths of the build machine:"
    head -n 20 <<< "$found"
    return 1
  fi
  echo "no path of the build machine: 1 passed, 0 failed"
}

# The zip's files, their encoding and line ends, and the source in it: the commit's files
# alone, the same tarball every time, and a source that builds the same program again
# from an empty folder (with the cached Qt; a fresh Qt build is what the script itself does).
check_zip() {
  # The commit the source in the zip is, as git archive wrote it into the tarball (read
  # from its first block, after which gzip may find the pipe closed).
  zip_commit=$( (gzip -dc "$win_build/$name/$source_name" || true) | git get-tar-commit-id)
  [ -n "$zip_commit" ] || { echo "FAIL: the source in the zip names no commit"; return 1; }
  git ls-tree -r --name-only "$zip_commit" > "$work/tracked"
  # The Debian source packages whose bytes the programs hold: Qt, its translations, the
  # compiler's runtime.
  dpkg-query -W -f='${source:Package} ${source:Version}\n' qt6-base-dev qt6-translations-l10n \
    mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix > "$work/sources"
  # The languages of Qt's texts that Debian has (qt6-translations-l10n), all compiled in.
  find /usr/share/qt6/translations -name 'qtbase_*.qm' | sed 's|.*/qtbase_\(.*\)\.qm$|\1|' > "$work/languages"
  PYTHONPATH=app/tests PYTHONDONTWRITEBYTECODE=1 python3 packaging/windows/check_zip.py "$win_build/$name.zip" "$source_name" \
    "$(git log -1 --format=%ct "$zip_commit")" "$work/tracked" "$work/sources" "$work/languages"
  git archive --format=tar.gz --prefix="kurswandler-$version/" -o "$work/again.tar.gz" "$zip_commit"
  cmp -s "$work/again.tar.gz" "$win_build/$name/$source_name" ||
    { echo "FAIL: git archive made a different tarball of the same commit"; return 1; }
  echo "the source tarball is reproducible: 1 passed, 0 failed"
}
rebuild_from_source() {
  local started=$SECONDS rebuilt=$work/rebuild/kurswandler-$version
  mkdir "$work/rebuild"
  tar xzf "$win_build/$name/$source_name" -C "$work/rebuild"
  # Under French, where the first build ran under German: the locale changes nothing.
  if ! (cd "$rebuilt" && KURSWANDLER_QT_CACHE=$cache "${french[@]}" bash scripts/windows.sh build) > "$work/rebuild.log" 2>&1; then
    tail -n 40 "$work/rebuild.log"
    echo "FAIL: the source in the zip does not build"
    return 1
  fi
  cmp -s "$rebuilt/build/windows/app/kurswandler.exe" "$exe" && cmp -s "$rebuilt/build/windows/cli/kurswandler-cli.exe" "$cli_exe" ||
    { echo "FAIL: the source in the zip, built under fr_FR.UTF-8, gives other executables than under de_DE.UTF-8"; return 1; }
  echo "the source in the zip rebuilds the same kurswandler.exe and kurswandler-cli.exe (under fr_FR.UTF-8) in $((SECONDS - started)) s: 1 passed, 0 failed"
}

# The conversion core's tests built for Windows.
check_conversion_core() {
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
}

# Where the window cannot be made (Wine without a display), the program says so on
# standard error and ends, as its handler of last resort does, with exit code 1.
check_without_display() {
  local started code=0 took
  # A Wine session of its own, which never had a display (a server left from a session
  # with one would still hold that display).
  wineserver -w
  started=$(date +%s.%N)
  timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY wine "$exe" > /dev/null 2> "$work/no-display.err" || code=$?
  took=$(awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { printf "%.1f", to - from }')
  if [ "$code" -eq 124 ]; then
    echo "FAIL: without a display the program still ran after 60 s"
    return 1
  fi
  grep -q 'Das Fenster von Kurswandler laesst sich nicht oeffnen.' "$work/no-display.err" ||
    { cat "$work/no-display.err"; echo "FAIL: without a display the program ended without its message on standard error"; return 1; }
  [ "$code" -eq 1 ] || { echo "FAIL: without a display the program ended with exit code $code, not 1"; return 1; }
  echo "without a display: ended after $took s with its message: 1 passed, 0 failed"
}

# The installer built again from the same files with the same SOURCE_DATE_EPOCH as the
# first build (its creation time gives it), under French where the first ran under German.
check_msi_again() {
  local epoch
  epoch=$(LC_ALL=C date -d "$(LC_ALL=C TZ=UTC0 msiinfo suminfo "$msi" | sed -n 's/^Created: //p') UTC" +%s)
  SOURCE_DATE_EPOCH=$epoch "${french[@]}" bash packaging/windows/build_msi.sh "$win_build" "$win_build/$name" "$work/again.msi" > /dev/null
  cmp -s "$msi" "$work/again.msi" || { echo "FAIL: a second build of $(basename "$msi"), under fr_FR.UTF-8, differs"; return 1; }
  echo "the same bytes under fr_FR.UTF-8 as under de_DE.UTF-8: 1 passed, 0 failed"
}

# A version that differs from another in its fourth part alone would not upgrade it: the
# build refuses it, says why, and leaves nothing under the output's name, not even what an
# earlier build left there.
check_refused_version() {
  local output=$work/refused.msi code=0
  echo "an earlier build's installer" > "$output"
  "${german[@]}" bash packaging/windows/build_msi.sh "$win_build" "$win_build/$name" "$output" "${version%.*}.1" \
    2> "$work/refused.err" || code=$?
  [ "$code" -ne 0 ] || { echo "FAIL: build_msi.sh built version ${version%.*}.1"; return 1; }
  grep -q "compares the first three parts of a version only" "$work/refused.err" ||
    { cat "$work/refused.err"; echo "FAIL: build_msi.sh refused ${version%.*}.1 without saying why"; return 1; }
  [ ! -e "$output" ] || { echo "FAIL: the refused build left $(basename "$output") behind"; return 1; }
  echo "version ${version%.*}.1 refused ($(cat "$work/refused.err")), nothing left behind: 1 passed, 0 failed"
}

msi=$win_build/$name.msi
failed=() passed=()
# Runs one check to its end, counts it, and goes on with the next whatever it gave.
step() {
  local title=$1 code=0
  shift
  echo "== $title"
  set +e
  (set -e; "$@")
  code=$?
  set -e
  if [ "$code" -eq 0 ]; then passed+=("$title"); else failed+=("$title"); echo "FAILED: $title"; fi
}
step "kurswandler.exe: a GUI program that needs Windows' own DLLs only" check_imports
step "kurswandler.exe and kurswandler-cli.exe: made for Windows 10, aware of terminal servers" check_header
step "kurswandler.exe: version block, icon and manifest" \
  bash app/tests/check_resources.sh x86_64-w64-mingw32-windres "$exe" app/tests/version-block.expected.in
step "kurswandler.exe: no path of the build machine" check_no_build_paths "$exe"
# The zip and the installer come from a git checkout only (see scripts/windows.sh).
packed=false
[ ! -e "$win_build/$name.zip" ] || packed=true
if $packed; then
  step "The zip: its files, the text files' encoding and line ends, the source" check_zip
  step "The source in the zip rebuilds kurswandler.exe" rebuild_from_source
fi
step "Conversion core on Windows (wine64)" check_conversion_core
step "kurswandler.exe without a display" check_without_display
step "kurswandler-cli.exe: a console program, and a few lines through it under Wine" \
  bash packaging/windows/check_cli_wine.sh "$cli_exe"
step "kurswandler.exe under Wine on a real X server, under high contrast too" \
  env KURSWANDLER_WINE_SETTINGS=1 KURSWANDLER_QT_PREFIX="$qt_prefix" \
  bash packaging/windows/check_window_wine.sh "$exe" "$win_build/screenshot-windows.png"
if $packed; then
  step "The installer built again" check_msi_again
  step "A version with a fourth part refused" check_refused_version
  step "The installer's tables: Windows Installer's rules (ICE38, ICE43, ICE57, ICE64, ICE91), versions, PATH" \
    env PYTHONPATH=app/tests PYTHONDONTWRITEBYTECODE=1 python3 packaging/windows/check_msi_tables.py "$msi" "$win_build/$name"
  step "The installer under Wine's msiexec: install, PATH, repair, rebuild, upgrade, refused downgrade, uninstall" \
    bash packaging/windows/check_msi_wine.sh "$win_build" "$win_build/$name" "$msi" "$win_build/screenshot-msi.png"
else
  echo "== Not a git checkout: no zip and no installer to check"
fi

echo "== Windows: ${#passed[@]} checks passed, ${#failed[@]} failed"
for title in "${failed[@]}"; do echo "FAILED: $title"; done
[ "${#failed[@]}" -eq 0 ]
