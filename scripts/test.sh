#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the unit and window tests, the Debian
# packages and the core's use by other projects, the fuzz target for a minute, the
# conversion core cross-built for AArch64, i686 and s390x under qemu, and the Windows
# program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
jobs=$(nproc)

echo "== Build and unit tests (g++)"
# Every warning is an error here, and every test must run: a missing tool fails, not skips.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCONVERSION_BUILD_BENCHMARK=ON -DKURSWANDLER_WERROR=ON -DKURSWANDLER_REQUIRE_ALL_TESTS=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== The Debian packages, and the conversion core used from other projects"
bash packaging/check_package.sh

echo "== Built as a distribution builds it: from a source tarball, without git, a display or desktop tools"
bash packaging/check_source_build.sh

echo "== Fuzzing ConvertAmount (clang, ASan, UBSan)"
cmake -S conversion -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCONVERSION_BUILD_TESTS=OFF -DCONVERSION_BUILD_FUZZER=ON -DKURSWANDLER_WERROR=ON \
  -DCONVERSION_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure

echo "== Conversion core on AArch64, i686 and s390x (qemu-user)"
bash scripts/cross-test.sh aarch64 i686 s390x

echo "== Windows: kurswandler.exe, the conversion core and the window under Wine"
bash scripts/windows.sh test
