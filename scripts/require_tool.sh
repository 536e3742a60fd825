#!/usr/bin/env bash
# Sourced by a test: `require_tool PROGRAM PACKAGE` ends the test as skipped (exit code 77,
# see cmake/SkippableTests.cmake) when PROGRAM (a name on the PATH or a path) is missing,
# saying which Debian package has it; `require_python_module MODULE PACKAGE [PYTHON]` does
# the same for a Python module. Run as a script with PROGRAM PACKAGE, it checks just that.
require_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "SKIPPED: $1 is not installed (Debian package $2)"
  exit 77
}

require_python_module() {
  "${3:-python3}" -c "import $1" 2>/dev/null && return 0
  echo "SKIPPED: the Python module $1 is not installed (Debian package $2)"
  exit 77
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  require_tool "$1" "$2"
fi
