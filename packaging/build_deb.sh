#!/usr/bin/env bash
# Builds the Debian packages kurswandler, kurswandler-cli and libkurswandler-conversion-dev into BUILD_DIR
# (default build/deb) with Debian's hardening flags, installed under /usr.
# Usage: packaging/build_deb.sh [BUILD_DIR]. Reproducible when SOURCE_DATE_EPOCH is set.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/deb}

# dpkg-buildflags gives Debian's flags; +all adds bind-now (-z now). CMake reads CXXFLAGS
# and LDFLAGS from the environment on the first configure, but not CPPFLAGS, which holds
# _FORTIFY_SOURCE: it goes into CXXFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
rm -rf "$build"
mkdir -p "$build"
# dpkg's flags map the source tree's path away; the build directory's is mapped as well,
# since it would otherwise reach the build-id through the debugging data.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$(cd "$build" && pwd)=build"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
