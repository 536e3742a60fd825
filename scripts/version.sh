#!/usr/bin/env bash
# Prints the project's version, as the top-level CMakeLists.txt's project() gives it: the
# one place where it is written. For the shell scripts; CMake code has PROJECT_VERSION.
set -euo pipefail
version=$(sed -nE 's/^project\(Kurswandler VERSION ([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' \
  "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt's project()" >&2; exit 1; }
echo "$version"
