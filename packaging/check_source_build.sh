#!/usr/bin/env bash
# Builds and tests the project as a distribution's package build would: from a `git
# archive` tarball unpacked outside any repository, with neither git nor a desktop's tools
# (display servers, window managers, compositors, the desktop files' validators) on the
# PATH, without network where the system allows, configured as debhelper's cmake build
# system configures (CMAKE_BUILD_TYPE=None, /usr, Debian's flags), and ctest with no
# DISPLAY. The tests that need what is missing must be skipped with their reason, never
# fail; and the release date stays the source's, whatever SOURCE_DATE_EPOCH says.
# Usage: packaging/check_source_build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# Outside the repository, so that nothing in the build can reach one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tracked files as they are now, committed or not, as git archive packs them.
tree=$(git stash create 2>/dev/null || true)
mkdir "$work/source" "$work/home"
git archive --format=tar "${tree:-HEAD}" | tar -x -C "$work/source"

# A PATH like a build machine's: this one's programs but git and a desktop's tools.
hidden=" git Xvfb Xwayland Xorg jwm openbox sway swaymsg weston wtype grim xdotool desktop-file-validate appstreamcli "
mkdir "$work/bin"
for dir in /usr/local/bin /usr/bin /bin /usr/local/sbin /usr/sbin /sbin; do
  for program in "$dir"/*; do
    name=${program##*/}
    [[ $hidden == *" $name "* || -e $work/bin/$name ]] || ln -s "$program" "$work/bin/$name"
  done
done

# No network: a namespace of its own where the system lets an unprivileged user make one.
isolate=()
if unshare -rn true 2>/dev/null; then isolate=(unshare -rn); else echo "(no network namespace here: the network stays)"; fi

# debhelper's cmake build system: Debian's flags (it adds CPPFLAGS to CXXFLAGS), these
# options, Makefiles, and `make test`'s ctest. The sweep and the generated differential
# cases are cut down as under emulation; the recorded x87 results are all compared.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
jobs=$(nproc)
build_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS
  PATH="$work/bin" HOME="$work/home" SOURCE_DATE_EPOCH=1893456000
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
  KURSWANDLER_SWEEP_STRIDE=20011 KURSWANDLER_DIFFERENTIAL_CASES=100000)
build=$work/source/obj-$multiarch
if "${isolate[@]}" "${build_env[@]}" cmake -S "$work/source" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr \
     -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var \
     -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
     -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON -DFETCHCONTENT_FULLY_DISCONNECTED=ON \
     -DCMAKE_INSTALL_RUNSTATEDIR=/run -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "-GUnix Makefiles" \
     -DCMAKE_VERBOSE_MAKEFILE=ON -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" >"$work/configure.log" 2>&1 &&
   "${isolate[@]}" "${build_env[@]}" make -C "$build" -j "$jobs" >"$work/build.log" 2>&1; then
  pass
else
  tail -n 40 "$work/configure.log" "$work/build.log"
  fail "the build from the tarball"
  echo "source build: $passed passed, $failed failed"
  exit 1
fi

if "${isolate[@]}" "${build_env[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" >"$work/ctest.log" 2>&1; then
  pass
else
  cat "$work/ctest.log"
  fail "ctest in the tarball's build"
fi
# What could not run here was skipped, each saying why; every desktop test among them.
skipped=$(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$work/ctest.log" | sort)
echo "Skipped in the tarball's build:"
for test in $skipped; do
  reason=$(awk -v test="$test" '/^[0-9]+\/[0-9]+ Test: / { inside = ($3 == test) }
    inside && /SKIPPED: / { sub(/.*SKIPPED: /, ""); print; exit }' "$build/Testing/Temporary/LastTest.log")
  echo "  $test: ${reason:-(no reason given)}"
  [ -n "$reason" ] || fail "$test was skipped without a reason"
done
desktop_tests=$(ctest --test-dir "$build" -N | sed -nE 's/^ *Test +#[0-9]+: (installed_program.*|x11_.*|cli_clipboard)$/\1/p')
[ -n "$desktop_tests" ] || fail "no desktop tests found"
for test in $desktop_tests; do
  grep -qx "$test" <<<"$skipped" || fail "$test was not skipped without a display server"
done

# The release date is the source's, though SOURCE_DATE_EPOCH says 2030-01-01.
release_day=$(sed -nE 's/^set\(KURSWANDLER_RELEASE_DATE ([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' cmake/ReleaseDate.cmake)
version=$(bash scripts/version.sh)
if [ -n "$release_day" ] && grep -q "<release version=\"$version\" date=\"$release_day\">" "$build/app/"*.metainfo.xml &&
   grep -qF "  $(date -u -d "$release_day" -R)" "$build/packaging/changelog" &&
   grep -qF ".TH KURSWANDLER 1 \"$release_day\"" "$build/app/kurswandler.1" &&
   grep -qF ".TH KURSWANDLER-CLI 1 \"$release_day\"" "$build/cli/kurswandler-cli.1"; then
  pass
else fail "the release date in the tarball's build is not the source's ($release_day)"; fi

echo "source build: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
