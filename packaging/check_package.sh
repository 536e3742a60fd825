#!/usr/bin/env bash
# Checks the three Debian packages as a distribution would take them: built twice to the same
# bytes, lintian-clean, with a manual page, desktop entry and metainfo that their tools
# accept; and the conversion core used by other projects in all three documented ways, by a
# program with headers of its own beside it, and as a shared library.
# Usage: packaging/check_package.sh (from anywhere; build directories go under build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
failed=0
passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# The date that goes into the packages: the caller's SOURCE_DATE_EPOCH, else the last
# commit's, else (no git, no repository, an unreadable one) the newest source file's.
is_epoch() { [[ ${1:-} =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ]; }
if ! is_epoch "${SOURCE_DATE_EPOCH:-}"; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
  if ! is_epoch "$SOURCE_DATE_EPOCH"; then
    SOURCE_DATE_EPOCH=$(find . -path ./build -prune -o -path ./.git -prune -o -type f -printf '%T@\n' |
      sort -n | tail -n 1 | cut -d. -f1)
    is_epoch "$SOURCE_DATE_EPOCH" || SOURCE_DATE_EPOCH=$(date +%s)
  fi
fi
export SOURCE_DATE_EPOCH
version=$(bash scripts/version.sh)
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" +%F))"

# Two builds from scratch, in different directories, must give the same bytes.
bash packaging/build_deb.sh build/package-a >/dev/null
bash packaging/build_deb.sh build/package-b >/dev/null
packages=()
for name in kurswandler kurswandler-cli libkurswandler-conversion-dev; do
  debs=(build/package-a/"${name}"_*.deb)
  [ -e "${debs[0]}" ] || { fail "no package $name"; continue; }
  packages+=("${debs[0]}")
  if cmp -s "${debs[0]}" "build/package-b/$(basename "${debs[0]}")"; then pass; else fail "$name: two builds differ"; fi
done
[ ${#packages[@]} -eq 3 ] || { echo "package: $passed passed, $failed failed"; exit 1; }
program=${packages[0]} command_line=${packages[1]} library=${packages[2]}

# Every tag counts, infos and pedantic ones too; what remains is overridden with a reason.
lintian_out=$(lintian --info --display-info --pedantic --display-experimental "${packages[@]}" 2>&1 || true)
if grep -E '^[EWIPX]: ' <<<"$lintian_out"; then fail "lintian"; else pass; fi

stage=build/package-stage
rm -rf "$stage" && mkdir -p "$stage/program" "$stage/cli" "$stage/library"
dpkg-deb -x "$program" "$stage/program"
# kurswandler-cli installed by dpkg into a scratch root of its own (its libraries are this
# system's, so their packages are not asked for there).
mkdir -p "$stage/cli/var/lib/dpkg/info" "$stage/cli/var/lib/dpkg/updates"
touch "$stage/cli/var/lib/dpkg/status"
dpkg --root="$stage/cli" --force-not-root --force-depends --log=/dev/null -i "$command_line" >/dev/null 2>&1 ||
  fail "dpkg did not install kurswandler-cli into a scratch root"
dpkg-deb -x "$library" "$stage/library"

# The manual page as man shows it: groff must not warn.
for man_page in "$stage/program/usr/share/man/man1/kurswandler.1.gz" "$stage/cli/usr/share/man/man1/kurswandler-cli.1.gz"; do
  if [ -f "$man_page" ] && [ -z "$(zcat "$man_page" | groff -ww -man -z 2>&1)" ] &&
     MANWIDTH=80 man -l "$man_page" >/dev/null 2>&1; then pass; else fail "manual page $(basename "$man_page")"; fi
done

# The command-line converter: its program and manual page and nothing else, as dpkg
# records them, no Qt, and the installed program converts.
if [ "$(dpkg --root="$stage/cli" -L kurswandler-cli | grep -vE '^/usr/share/(doc|lintian)/' |
        while read -r path; do [ -d "$stage/cli$path" ] || echo "$path"; done)" = \
     "$(printf '%s\n' /usr/bin/kurswandler-cli /usr/share/man/man1/kurswandler-cli.1.gz)" ]; then pass
else fail "kurswandler-cli's files"; fi
if dpkg-deb --field "$command_line" Depends | grep -q qt; then fail "kurswandler-cli depends on Qt"; else pass; fi
cli_out=$(printf '99,99\n1\nabc\n' | LC_ALL=C "$stage/cli/usr/bin/kurswandler-cli" --separator=, DEM EUR 2>&1) && cli_status=0 || cli_status=$?
if [ "$cli_out" = "$(printf '51,1241\n0,5113\n\nZeile 3: %s' "'abc' ist kein gueltiger Betrag.")" ] && [ "$cli_status" -eq 1 ]; then pass
else fail "the installed kurswandler-cli: $cli_out (exit status $cli_status)"; fi

# The desktop entry: errors and warnings fail; hints (Finance would also like Office) do not.
id=de.kurswandler.Kurswandler
desktop_out=$(desktop-file-validate "$stage/program/usr/share/applications/$id.desktop" 2>&1) ||
  fail "desktop-file-validate"
if grep -E ': (error|warning): ' <<<"$desktop_out"; then fail "desktop entry"; else pass; fi

# The metainfo with Debian 12's appstream 0.16: no error or warning, and no info or
# pedantic note beyond two known ones. 0.16 predates the AppStream 1.0 <developer> element;
# the component id is also the desktop file's and the icon's name, which the program
# announces as its Wayland app id.
metainfo=$stage/program/usr/share/metainfo/$id.metainfo.xml
appstream_out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
  { echo "$appstream_out"; fail "appstreamcli validate"; }
if grep -E '^[EWIP]: ' <<<"$appstream_out" |
   grep -vE '^(I: .*: unknown-tag developer|P: .*: cid-contains-uppercase-letter .*)$'; then
  fail "metainfo"
else pass; fi
# The release date is the one the source gives (cmake/ReleaseDate.cmake), in the metainfo,
# the changelog and the manual pages alike, whatever SOURCE_DATE_EPOCH says.
release_day=$(sed -nE 's/^set\(KURSWANDLER_RELEASE_DATE ([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' cmake/ReleaseDate.cmake)
if [ -n "$release_day" ] && grep -q "<release version=\"$version\" date=\"$release_day\">" "$metainfo" &&
   zcat "$stage/program/usr/share/doc/kurswandler/changelog.gz" | grep -qF "  $(date -u -d "$release_day" -R)" &&
   zcat "$stage/program/usr/share/man/man1/kurswandler.1.gz" | grep -qF ".TH KURSWANDLER 1 \"$release_day\"" &&
   zcat "$stage/cli/usr/share/man/man1/kurswandler-cli.1.gz" | grep -qF ".TH KURSWANDLER-CLI 1 \"$release_day\""; then
  pass
else fail "the release date is not the source's ($release_day) everywhere"; fi

# The program's dependencies, and would apt take all three packages on this system?
# (Simulated: nothing is installed.)
if dpkg-deb --field "$program" Depends | grep -q libqt6widgets6; then pass; else fail "the package misses its Qt dependency"; fi
if apt-get install --simulate -qq "./$program" "./$command_line" "./$library" >/dev/null; then pass; else fail "apt would not install the packages"; fi

# The -dev package installs beside the same package of another architecture.
if [ "$(dpkg-deb --field "$library" Multi-Arch)" = same ]; then pass; else fail "the -dev package is not Multi-Arch: same"; fi

# The library package holds the library and nothing else; the core built on its own, with
# its tests configured, installs exactly the same files.
core=build/package-core
cmake -S conversion -B "$core" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$core" --target conversion >/dev/null
rm -rf "$stage/core" && DESTDIR=$root/$stage/core cmake --install "$core" >/dev/null
list_files() { (cd "$1" && find . -type f ! -path './usr/share/doc/*' ! -path './usr/share/lintian/*' | sort); }
# The headers of the source tree, and the version header that the build writes.
expected_headers=$( (cd conversion/include && find . -name '*.h'; echo ./kurswandler/Version.h) |
  sed 's#^\.#./usr/include#' | sort)
library_files=$(list_files "$stage/library")
if [ "$library_files" = "$(list_files "$stage/core")" ] &&
   [ "$(grep '^./usr/include/' <<<"$library_files")" = "$expected_headers" ] &&
   [ "$(grep -v '^./usr/include/' <<<"$library_files" | sed -E 's#^\./usr/lib/[^/]+/#./usr/lib/ARCH/#')" = "$(printf '%s\n' \
      ./usr/lib/ARCH/cmake/KurswandlerConversion/KurswandlerConversionConfig.cmake \
      ./usr/lib/ARCH/cmake/KurswandlerConversion/KurswandlerConversionConfigVersion.cmake \
      ./usr/lib/ARCH/cmake/KurswandlerConversion/KurswandlerConversionTargets-release.cmake \
      ./usr/lib/ARCH/cmake/KurswandlerConversion/KurswandlerConversionTargets.cmake \
      ./usr/lib/ARCH/libkurswandler-conversion.a \
      ./usr/lib/ARCH/pkgconfig/kurswandler-conversion.pc)" ]; then
  pass
else
  fail "library files"
  diff <(echo "$library_files") <(list_files "$stage/core") || true
fi

# Three ways to use the core from another project; each converts 99,99 DM to euro.
consumers=build/package-consumers
rm -rf "$consumers" && mkdir -p "$consumers"
run_consumer() {
  local what=$1 executable=$2
  if [ -x "$executable" ] && "$executable" >/dev/null; then pass; else fail "consumer through $what"; fi
}
# add_subdirectory, with the alias Kurswandler::conversion
cmake -S conversion/tests/consumer -B "$consumers/subdirectory" -G Ninja >/dev/null &&
  cmake --build "$consumers/subdirectory" >/dev/null || true
run_consumer add_subdirectory "$consumers/subdirectory/consumer"
# find_package against the library package's files
prefix=$root/$stage/library/usr
cmake -S conversion/tests/consumer/installed -B "$consumers/find_package" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null &&
  cmake --build "$consumers/find_package" >/dev/null || true
run_consumer find_package "$consumers/find_package/consumer"
grep -q "^KurswandlerConversion_DIR:PATH=$prefix/" "$consumers/find_package/CMakeCache.txt" ||
  fail "find_package took another installation of the core"
# A 2.0 would promise another interface: the version file must refuse it.
if cmake -S conversion/tests/consumer/installed -B "$consumers/find_package_2" -G Ninja \
     -DCMAKE_PREFIX_PATH="$prefix" -DKURSWANDLER_CONVERSION_VERSION=2.0 >/dev/null 2>&1; then
  fail "find_package(KurswandlerConversion 2.0) accepted version $version"
else pass; fi
# pkg-config on the plain compiler command line; the sysroot maps the package's /usr paths
# into the unpacked files.
pc_dir=$(dirname "$(find "$stage/library" -name kurswandler-conversion.pc | head -n 1)")
pc_flags=$(PKG_CONFIG_SYSROOT_DIR=$root/$stage/library PKG_CONFIG_LIBDIR=$root/$pc_dir \
  pkg-config --cflags --libs kurswandler-conversion) &&
  c++ -std=c++20 conversion/tests/consumer/Consumer.cpp $pc_flags -o "$consumers/pkg-config" || true
run_consumer pkg-config "$consumers/pkg-config"

# A user's program with headers of its own under generic names, on an -I after
# pkg-config's, and `using namespace kurswandler;` beside its own IsDigit: built by g++ and
# clang in C++20 and C++23 with every warning an error, through pkg-config's plain -I.
warnings=(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
pc=(env PKG_CONFIG_SYSROOT_DIR="$root/$stage/library" PKG_CONFIG_LIBDIR="$root/$pc_dir" pkg-config)
pc_cflags=$("${pc[@]}" --cflags kurswandler-conversion)
pc_libs=$("${pc[@]}" --libs kurswandler-conversion)
shadow=conversion/tests/consumer/shadow
# What it finds in the version header must be the project's version.
expected_version=(-DKURSWANDLER_EXPECTED_VERSION="\"$version\"" -DKURSWANDLER_EXPECTED_MAJOR="${version%%.*}")
# clang 14 names C++23 c++2b.
for build in g++:c++20 g++:c++23 clang++:c++20 clang++:c++2b; do
  compiler=${build%%:*} standard=${build#*:}
  executable=$consumers/shadow-$compiler-$standard
  $compiler -std="$standard" "${warnings[@]}" "${expected_version[@]}" $pc_cflags -I"$shadow" \
    "$shadow/ShadowConsumer.cpp" $pc_libs \
    -o "$executable" || true
  run_consumer "pkg-config with its own headers ($compiler -std=$standard)" "$executable"
done
# Below C++20, one error that names the standard, and no other.
for compiler in g++ clang++; do
  errors=$($compiler -std=c++17 -fsyntax-only $pc_cflags conversion/tests/consumer/Consumer.cpp 2>&1 | grep 'error:' || true)
  if [ "$(grep -c . <<<"$errors")" -eq 1 ] && grep -q 'needs C++20' <<<"$errors"; then pass
  else fail "$compiler -std=c++17: $errors"; fi
done

# A shared build: libkurswandler-conversion.so.1 by its SONAME, exporting the interface
# and nothing else (the list is kept beside the build), and a program that links it.
shared=build/package-shared
cmake -S conversion -B "$shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DCONVERSION_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$shared" >/dev/null
rm -rf "$stage/shared" && DESTDIR=$root/$stage/shared cmake --install "$shared" >/dev/null
shared_object=$(find "$stage/shared" -name "libkurswandler-conversion.so.$version" | head -n 1)
shared_dir=$(dirname "$shared_object")
if [ -f "$shared_object" ] && [ -L "$shared_dir/libkurswandler-conversion.so.1" ] &&
   [ -L "$shared_dir/libkurswandler-conversion.so" ] &&
   readelf -d "$shared_object" | grep -qF '(SONAME)             Library soname: [libkurswandler-conversion.so.1]'; then
  pass
else fail "no libkurswandler-conversion.so.1 with its SONAME"; fi
nm -D --defined-only "$shared_object" | awk '{ print $3 }' | c++filt | sort -u >"$shared/exported-symbols.txt"
interface='^(kurswandler::(ConvertAmount|TryConvertAmount|FindRow|ConversionRows|ListTexts|IsUsableSeparator|CurrToStr(\[abi:cxx11\])?|QuoteForMessage(\[abi:cxx11\])?|ConvertStatutory|StatutoryDecimals|MinorUnitsToStr(\[abi:cxx11\])?)\(.*|kurswandler::Exception::~?Exception\(.*|(typeinfo|typeinfo name|vtable) for kurswandler::Exception)$'
if grep -vE "$interface" "$shared/exported-symbols.txt"; then fail "the shared library exports more than the interface"
else pass; fi
for name in 'ConvertAmount(int' 'ConvertAmount(kurswandler::ConversionRow' 'FindRow(int' 'FindRow(std' ConversionRows \
            ListTexts IsUsableSeparator CurrToStr ConvertStatutory StatutoryDecimals MinorUnitsToStr \
            'Exception::Exception(' 'Exception::~Exception(' 'typeinfo for'; do
  grep -qF "$name" "$shared/exported-symbols.txt" || fail "the shared library does not export $name"
done
shared_pc=(env PKG_CONFIG_SYSROOT_DIR="$root/$stage/shared" PKG_CONFIG_LIBDIR="$root/$shared_dir/pkgconfig" pkg-config)
g++ -std=c++20 "${warnings[@]}" "${expected_version[@]}" $("${shared_pc[@]}" --cflags kurswandler-conversion) -I"$shadow" \
  "$shadow/ShadowConsumer.cpp" $("${shared_pc[@]}" --libs kurswandler-conversion) -Wl,-rpath,"$root/$shared_dir" \
  -o "$consumers/shared" || true
run_consumer "the shared library" "$consumers/shared"
readelf -d "$consumers/shared" | grep -qF '(NEEDED)             Shared library: [libkurswandler-conversion.so.1]' ||
  fail "the program does not load libkurswandler-conversion.so.1"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
