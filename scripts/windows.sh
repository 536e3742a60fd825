#!/usr/bin/env bash
# Builds the Windows program: a static Qt for x86_64-w64-mingw32 from Debian's own
# qt6-base source package (once, into a cache outside the tree), then kurswandler.exe,
# kurswandler-VERSION-win64.zip and the installer kurswandler-VERSION-win64.msi from the same
# CMake project.
# Usage: windows.sh [build|qt]   (qt builds only the static Qt; the Windows tests are
# packaging/windows/check_windows.sh, which calls this first)
# KURSWANDLER_QT_CACHE moves the cache (default: $XDG_CACHE_HOME/kurswandler, else
# ~/.cache/kurswandler); KURSWANDLER_JOBS sets the build's parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}
case "$mode" in build | qt) ;; *) echo "usage: $0 [build|qt]" >&2; exit 2 ;; esac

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
# Built for size: -Os, every function and datum in a section of its own (so that the
# program's link drops what nothing calls), and none of what the window never uses.
# (No link-time optimisation: Qt assembles MinGW objects as big COFF objects, which GCC
# 12's LTO plugin cannot read, so the bundled libraries' archives come out without index.)
# Windows draws the text (GDI, DirectWrite), so FreeType goes; the
# pictures are BMP and PNG, so the gif and ico plugins go; no style sheet, file, font or
# colour dialog, graphics view, MIME database, tree or table widget, undo stack,
# Markdown, ODF or PDF writer. The main window, tool bars and the input dialog stay:
# QtWidgets and the windowsvista style compile them in regardless. Relocatable: the
# library holds no prefix of the build machine.
qt_options+=(
  -DFEATURE_optimize_size=ON -DFEATURE_relocatable=ON
  -DFEATURE_freetype=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_movie=OFF
  -DFEATURE_mimetype=OFF -DFEATURE_style_stylesheet=OFF -DFEATURE_style_fusion=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_filedialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF
  -DFEATURE_progressdialog=OFF -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF
  -DFEATURE_dockwidget=OFF -DFEATURE_statusbar=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_textbrowser=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_columnview=OFF -DFEATURE_treewidget=OFF -DFEATURE_tablewidget=OFF -DFEATURE_undoview=OFF
  -DFEATURE_filesystemmodel=OFF -DFEATURE_fscompleter=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_pdf=OFF
  -DFEATURE_systemtrayicon=OFF -DFEATURE_sessionmanager=OFF -DFEATURE_whatsthis=OFF
  -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF -DFEATURE_process=OFF -DFEATURE_filesystemwatcher=OFF
  -DFEATURE_picture=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF -DFEATURE_undocommand=OFF
  -DFEATURE_commandlineparser=OFF -DFEATURE_jalalicalendar=OFF -DFEATURE_islamiccivilcalendar=OFF -DFEATURE_hijricalendar=OFF
)
# Our own changes to Qt, applied after Debian's; a changed Qt is one more patch here.
qt_patches=(scripts/windows-qt/*.patch)
stamp=$( (printf '%s\n' "$qt_source_version" "$compiler_version" "${qt_options[@]}"; cat "$toolchain" "${qt_patches[@]}") |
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
  local patch
  for patch in "${qt_patches[@]}"; do patch -d "$work/qtbase" -p1 --quiet < "$patch"; done
  # Qt's source file names reach the library through __FILE__: relative to Qt's source,
  # so that no folder of the build machine is written into the program.
  local map="-fmacro-prefix-map=$work/="
  cmake -S "$work/qtbase" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix.partial" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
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
# that link QtTest. The link drops every section nothing refers to, and writes no time
# into the executable (nor does rcc, see CMakeLists.txt), so that the same source gives
# the same program.
win_build=$root/build/windows
# A git checkout of the project (an unpacked source tarball is none, wherever it lies).
checkout=false
[ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$root" ] || checkout=true

echo "== kurswandler.exe"
# CMake keeps the Qt it found first: a build against another Qt (new options, new stamp)
# starts from an empty cache.
grep -qsxF "Qt6_DIR:PATH=$qt_prefix/lib/cmake/Qt6" "$win_build/CMakeCache.txt" ||
  rm -rf "$win_build/CMakeCache.txt" "$win_build/CMakeFiles"
cmake -S . -B "$win_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -Wl,--gc-sections -Wl,--no-insert-timestamp" -DKURSWANDLER_WERROR=ON > /dev/null
exe=$win_build/app/kurswandler.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
name=kurswandler-$version-win64
# A build that fails leaves nothing of an earlier one that would pass for its own.
rm -rf "${win_build:?}/$name" "$win_build/$name.zip" "$win_build/$name.msi"
cmake --build "$win_build" --parallel "$jobs"
source_name=kurswandler-$version-src.tar.gz
cli_exe=$win_build/cli/kurswandler-cli.exe
echo "kurswandler.exe: $(stat -c %s "$exe") bytes"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
echo "kurswandler-cli.exe: $(stat -c %s "$cli_exe") bytes"

# What of Qt the link put into the executable, from its link line: the modules, the
# plugins (type/name) and the third-party libraries from Qt's source.
linked_qt() {
  local libraries
  libraries=$(awk '/^build app\/kurswandler.exe:/ { found = 1 } found && /LINK_LIBRARIES/ { print; exit }' \
    "$win_build/build.ninja" | tr ' ' '\n' | LC_ALL=C sort -u)
  qt_modules=$(sed -n 's|.*/lib/libQt6\([A-Za-z]*\)\.a$|\1|p' <<< "$libraries" | grep -v '^Bundled\|^EntryPoint$' | paste -sd ',' | sed 's/,/, /g')
  qt_plugins=$(sed -n 's|.*/plugins/\([a-z]*\)/lib\([a-z]*\)\.a$|\2 (\1)|p' <<< "$libraries" | paste -sd ',' | sed 's/,/, /g')
  qt_bundled=$(sed -n 's|.*/lib/libQt6Bundled\([A-Za-z0-9]*\)\.a$|\1|p' <<< "$libraries" |
    sed 's/^Freetype$/FreeType/; s/^Harfbuzz$/HarfBuzz/; s/^Libpng$/libpng/; s/^Pcre2$/PCRE2/; s/^ZLIB$/zlib/' | paste -sd ',' | sed 's/,/, /g')
}

# The Debian source packages whose bytes are in the programs, each with its version and
# the name its copyright file has in the zip: Qt (its source here is the source package
# itself, fetched above), Qt's translations, and the compiler's runtime libraries. Also
# the languages of Qt's texts compiled in (app/CMakeLists.txt takes every one there is).
bundled_sources() {
  local binary file source
  debian_sources=""
  while read -r binary file; do
    source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$binary")
    debian_sources+=$(printf '  %-27s %s' "${source% *} ${source#* }" "$file")$'\n'
  done <<'EOF2'
qt6-base-dev Qt-copyright.txt
qt6-translations-l10n Qt-translations-copyright.txt
mingw-w64-x86-64-dev mingw-w64-copyright.txt
g++-mingw-w64-x86-64-posix gcc-copyright.txt
EOF2
  debian_sources=${debian_sources%$'\n'}
  qt_languages=$(sed -n 's|.*alias="qtbase_\([A-Za-z_]*\)\.qm">.*/qtbase_\([A-Za-z_]*\)\.qm<.*|\1 \2|p' "$win_build/app/windows.qrc" |
    awk '$1 == $2 { print $1; next } { print $1 " (" $2 ")" }' | paste -sd ',' | sed 's/,/, /g' |
    fold -s -w 60 | sed 's/ *$//; 2,$s/^/                              /')
}

# A text file as every Windows editor reads it, the Notepads of Windows 10 and of Wine
# included: UTF-8 with a byte-order mark, CRLF line ends.
windows_text() {
  local from=$1 to=$2
  iconv -f UTF-8 -t UTF-8 "$from" > /dev/null || { echo "FAIL: $from is not UTF-8"; return 1; }
  { printf '\xef\xbb\xbf'; awk '{ sub(/\r$/, ""); printf "%s\r\n", $0 }' "$from"; } > "$to"
}

# The notice beside the program: what it needs, what it holds, under which licences, and
# how to rebuild it and to relink it with a changed Qt.
notice() {
  local commit=$1
  cat <<EOF2
Kurswandler $version für Windows (64 Bit)
==========================================

Systemvoraussetzung: Windows 10 ab Version 1809 oder Windows 11, 64 Bit. Das Programm
braucht keine Installation: kurswandler.exe starten.

Inhalt
  kurswandler.exe             das Programm; es braucht keine DLL außer denen von Windows
  kurswandler-cli.exe         rechnet in der Eingabeaufforderung um ("kurswandler-cli --help");
                              es enthält kein Qt
  LICENSE.txt                 die Lizenz von Kurswandler (MIT)
  $source_name
                              der vollständige Quelltext von Kurswandler, Stand
                              $commit
  Qt-LGPL-3.0.txt             die Lizenz, unter der Qt gebunden ist (GNU LGPL, Version 3),
  Qt-GPL-3.0.txt              und die GNU GPL, Version 3, auf die sie sich stützt
  Qt-copyright.txt            Urheber und Lizenzen aller Teile von Qt, auch der
                              mitgelieferten Bibliotheken
  Qt-translations-copyright.txt
                              Urheber und Lizenz von Qts übersetzten Texten (GNU GPL,
                              Version 3, mit der Qt-Ausnahme 1.0)
  mingw-w64-copyright.txt     Urheber und Lizenzen der Laufzeit von MinGW-w64, darunter
                              winpthreads (MIT)
  gcc-copyright.txt           Urheber und Lizenzen von libstdc++ und libgcc (GNU GPL 3 mit
                              der GCC Runtime Library Exception)

kurswandler.exe enthält Qt $qt_version, statisch gebunden:
  Module                      $qt_modules
  Plugins                     $qt_plugins
  Bibliotheken aus Qt         $qt_bundled
  Qts Texte (einkompiliert)   $qt_languages
dazu die Laufzeitbibliotheken des Compilers: libstdc++, libgcc, winpthreads und die
Laufzeit von MinGW-w64. Das Programm liest keine Datei außerhalb seines Ordners.

Die Programme enthalten Teile dieser Quellpakete von Debian 12 (Version, Urheber und
Lizenzen):
$debian_sources

Qts Quelltext ist Debians Quellpaket qt6-base $qt_source_version mit Debians Patches und
denen im Ordner scripts/windows-qt/ des Quelltexts von Kurswandler:
apt-get source qt6-base=$qt_source_version (von deb.debian.org, dauerhaft auch unter
https://snapshot.debian.org/package/qt6-base/$qt_source_version/).

Neu bauen, auch mit einem geänderten Qt: auf Debian 12 (amd64) den Quelltext auspacken
und das Skript aufrufen:

    tar xzf $source_name
    cd kurswandler-$version
    bash scripts/windows.sh

Es holt Qts Quelltext, baut daraus Qt mit den Einstellungen im Skript und damit
kurswandler.exe (build/windows/app/kurswandler.exe). Ein geändertes Qt: die Änderung als
Patch (diff -u, Pfade ab dem Ordner qtbase) in den Ordner scripts/windows-qt/ legen und
dasselbe Kommando aufrufen; das Skript wendet alle Patches dort an, baut Qt neu und bindet
kurswandler.exe damit neu.

-------------------------------------------------------------------------------------------

Kurswandler $version for Windows (64-bit)

System requirement: Windows 10 version 1809 or later, or Windows 11, 64-bit. No
installation: run kurswandler.exe.

kurswandler.exe contains Qt $qt_version, statically linked under the GNU LGPL version 3
(Qt-LGPL-3.0.txt, which builds on Qt-GPL-3.0.txt; all copyrights and licences of Qt:
Qt-copyright.txt):
  modules                     $qt_modules
  plugins                     $qt_plugins
  libraries from Qt           $qt_bundled
  Qt's texts (compiled in)    $qt_languages (GPL 3 with the Qt exception 1.0,
                              Qt-translations-copyright.txt)
It also holds the compiler's runtime: libstdc++ and libgcc (GPL 3 with the GCC Runtime Library Exception,
gcc-copyright.txt), winpthreads (MIT) and the MinGW-w64 runtime (mingw-w64-copyright.txt).
The programs hold parts of these source packages of Debian 12 (version, copyright file):
$debian_sources
Kurswandler itself is under the MIT licence (LICENSE.txt); its complete source, revision
$commit, is $source_name.

Qt's source is Debian's source package qt6-base $qt_source_version with Debian's patches
and those in scripts/windows-qt/ of Kurswandler's source.

To rebuild, also with a modified Qt: on Debian 12 (amd64), unpack the source and run
"bash scripts/windows.sh" in it (the commands above). It fetches Qt's source, builds Qt
with the script's options and kurswandler.exe with it. To relink with a modified Qt, put
the change as a patch (diff -u, paths from the qtbase folder) into scripts/windows-qt/
and run the same command: the script applies every patch there, rebuilds Qt and relinks
kurswandler.exe.
EOF2
}

# The zip: the program, the licences of everything in it, the complete source of the
# commit it was built from (git archive: the commit's own file times, so the same commit
# gives the same tarball) and the notice. Only from a git checkout: the source of an
# unpacked tarball rebuilds the program, and that source is the tarball itself.
make_zip() {
  local dir=$win_build/$name commit
  commit=$(git rev-parse HEAD)
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "WARNING: uncommitted changes: kurswandler.exe holds them, the source in the zip ($commit) does not" >&2
  fi
  rm -rf "${dir:?}" "$dir.zip"
  mkdir "$dir"
  cp "$exe" "$cli_exe" "$dir/"
  local licences=$qt_prefix/share/licenses/qt6-base
  windows_text LICENSE "$dir/LICENSE.txt"
  windows_text "$licences/LGPL-3.0-only.txt" "$dir/Qt-LGPL-3.0.txt"
  windows_text "$licences/GPL-3.0-only.txt" "$dir/Qt-GPL-3.0.txt"
  windows_text "$licences/copyright" "$dir/Qt-copyright.txt"
  windows_text /usr/share/doc/qt6-translations-l10n/copyright "$dir/Qt-translations-copyright.txt"
  windows_text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/mingw-w64-copyright.txt"
  windows_text /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright "$dir/gcc-copyright.txt"
  git archive --format=tar.gz --prefix="kurswandler-$version/" -o "$dir/$source_name" "$commit"
  linked_qt
  bundled_sources
  notice "$commit" > "$win_build/HINWEIS.txt"
  windows_text "$win_build/HINWEIS.txt" "$dir/HINWEIS.txt"
  (cd "$win_build" && cmake -E tar cf "$name.zip" --format=zip "$name")
  echo "$win_build/$name.zip: $(stat -c %s "$win_build/$name.zip") bytes (the source in it: $(stat -c %s "$dir/$source_name") bytes)"
}

if $checkout; then
  make_zip
  # The installer, per user, with the same files as the zip.
  bash packaging/windows/build_msi.sh "$win_build" "$win_build/$name" "$win_build/$name.msi"
else
  echo "not a git checkout: the programs only, no zip and no installer"
fi
