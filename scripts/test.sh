#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the unit and window tests, the fuzz
# target for a minute, and the conversion core cross-built for AArch64 under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
jobs=$(nproc)

echo "== Build and unit tests (g++)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCONVERSION_BUILD_BENCHMARK=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== The conversion core used from another CMake project"
cmake -S conversion/tests/consumer -B build/consumer -G Ninja
cmake --build build/consumer
build/consumer/consumer

echo "== The Debian package"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/package
(cd build/package && rm -f kurswandler_*.deb && cpack -G DEB >/dev/null)
package=$(ls build/package/kurswandler_*.deb)
dpkg-deb --field "$package" Depends | grep -q libqt6widgets6 || { echo "FAIL: the package misses its Qt dependency"; exit 1; }
# Would apt take it, with its dependencies, on this system? (Simulated: nothing is installed.)
apt-get install --simulate -qq "./$package" >/dev/null
echo "package $(basename "$package"): 1 passed, 0 failed"

echo "== Fuzzing ConvertAmount (clang, ASan, UBSan)"
cmake -S conversion -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCONVERSION_BUILD_TESTS=OFF -DCONVERSION_BUILD_FUZZER=ON \
  -DCONVERSION_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure

echo "== Conversion core on AArch64 (qemu-user)"
cmake -S conversion -B build/aarch64 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DCONVERSION_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build/aarch64
ctest --test-dir build/aarch64 --output-on-failure -j "$jobs"

echo "== Windows: kurswandler.exe, the conversion core and the window under Wine"
bash scripts/windows.sh test
