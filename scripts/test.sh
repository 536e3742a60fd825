#!/usr/bin/env bash
# The test suite in sections: installs what they need, runs the sections asked for (all of
# them when none is named) each to its end, whatever the ones before did, and ends with one
# line a section and the overall result. `scripts/test.sh --help` lists the sections.
set -uo pipefail
cd "$(dirname "$0")/.."

# One line a section: its name, what it checks, and the command that runs it. `tests LABEL`
# builds build/test and runs its tests of that ctest label (a test's LABELS, or its
# directory's); a test whose label has a section of its own runs only in that section.
names=() labelled=()
declare -A what command
section() { names+=("$1") what[$1]=$2 command[$1]=$(printf '%q ' "${@:3}"); [ "$3" != tests ] || labelled+=("$4"); }
section core "unit, differential and sweep tests of the conversion core" tests core
section cli "kurswandler-cli's command lines, recorded results, clipboard and a LibreOffice Calc export" tests cli
section window "the window's tests, the installed program on X11 and Wayland" tests window
section desktops "the window and its error box on GNOME's and KDE's mutter, gnome-shell and kwin, on X11 and Wayland" tests desktops
section package "the Debian packages, and the conversion core used from other projects" bash packaging/check_package.sh
section source "built as a distribution builds it: from a source tarball, without git, a display or desktop tools" bash packaging/check_source_build.sh
section fuzz "ConvertAmount, ConvertStatutory and kurswandler-cli's spreadsheet cells fuzzed (clang, ASan, UBSan) for FUZZ_SECONDS each, 60 by default" fuzz
section cross "the conversion core on AArch64, i686 and s390x (qemu-user)" bash scripts/cross-test.sh aarch64 i686 s390x
section windows "the Windows build under de_DE, kurswandler.exe, the conversion core, the window and the installer under Wine" bash packaging/windows/check_windows.sh

usage() {
  echo "usage: scripts/test.sh [--no-setup] [SECTION...]   (all sections when none is named)"
  echo "  --no-setup  installs no Debian package (as KURSWANDLER_NO_SETUP=1 does): for a machine set up before"
  for name in "${names[@]}"; do printf '  %-8s %s\n' "$name" "${what[$name]}"; done
}

# Every warning is an error here, and every test must run: a missing tool fails, not skips.
# The build is done once, by the first section that needs it; the sections run in
# subshells, so what it gave is kept in a file.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
build() {
  if [ ! -e "$state/build" ]; then
    echo failed >"$state/build"
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
      -DCONVERSION_BUILD_BENCHMARK=ON -DKURSWANDLER_WERROR=ON -DKURSWANDLER_REQUIRE_ALL_TESTS=ON &&
      cmake --build build/test && echo built >"$state/build"
  fi
  [ "$(cat "$state/build")" = built ] || { echo "FAIL: build/test did not build"; return 1; }
}

# A test of a section of its own carries its directory's label too (the directory property
# LABELS): a section leaves out the tests of the other sections' own labels, never those of
# a directory's.
directory_labels=" $(grep -rhoE --include=CMakeLists.txt 'set_property\(DIRECTORY PROPERTY LABELS [a-z]+' \
  conversion cli ui app | awk '{print $NF}' | tr '\n' ' ') "
tests() {
  local label=$1 others=() exclude=()
  for other in "${labelled[@]}"; do
    [ "$other" = "$label" ] || [[ "$directory_labels" == *" $other "* ]] || others+=("$other")
  done
  [ ${#others[@]} -eq 0 ] || exclude=(-LE "^($(IFS='|'; echo "${others[*]}"))\$")
  build
  # A label that selects nothing is a fault of the test command, not a pass.
  ctest --test-dir build/test --output-on-failure --no-tests=error -j "$(nproc)" -L "^$label\$" "${exclude[@]}"
}

fuzz() {
  cmake -S conversion -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCONVERSION_BUILD_TESTS=OFF -DCONVERSION_BUILD_FUZZER=ON \
    -DKURSWANDLER_WERROR=ON -DCONVERSION_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
  cmake --build build/fuzz
  ctest --test-dir build/fuzz --output-on-failure
  cmake -S cli/fuzz -B build/fuzz-cli -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKURSWANDLER_WERROR=ON -DCLI_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
  cmake --build build/fuzz-cli
  ctest --test-dir build/fuzz-cli --output-on-failure
}

asked=()
for argument in "$@"; do
  case "$argument" in
    --no-setup) export KURSWANDLER_NO_SETUP=1 ;;
    -h | --help) usage; exit 0 ;;
    *) [ -n "${what[$argument]+set}" ] || { echo "unknown section: $argument" >&2; usage >&2; exit 2; }
       [[ " ${asked[*]} " == *" $argument "* ]] || asked+=("$argument") ;;
  esac
done
[ ${#asked[@]} -gt 0 ] || asked=("${names[@]}")

bash scripts/setup.sh test || { echo "FAIL: the Debian packages the tests need could not be installed"; exit 1; }

results=() failed=()
for name in "${asked[@]}"; do
  echo "== $name: ${what[$name]}"
  start=$SECONDS
  # A section stops at its first failing step, in a subshell of its own.
  (set -e; eval "${command[$name]}")
  status=$?
  time=$(printf '%dm%02ds' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))
  if [ $status -eq 0 ]; then
    results+=("$(printf 'PASS  %-8s %7s  %s' "$name" "$time" "${what[$name]}")")
  else
    results+=("$(printf 'FAIL  %-8s %7s  %s' "$name" "$time" "${what[$name]}")")
    failed+=("$name")
  fi
done

echo "== Summary"
printf '%s\n' "${results[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${#failed[@]} of ${#asked[@]} sections (${failed[*]})"
  exit 1
fi
echo "PASSED: all ${#asked[@]} sections"
