#!/usr/bin/env bash
# The conversion core and its tests cross-built for other processors and run under
# qemu-user: aarch64 (long double is not x87), i686 (32-bit: no 128-bit integer type, but
# x87, so the hardware reference runs there too) and s390x (big-endian). The targets
# build and run side by side; their logs are shown one after the other.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64 i686 s390x)
jobs=$(nproc)
mkdir -p build

# Under emulation the generated differential cases and the sweep are cut down to what
# proves the paths; the 8000 recorded x87 results are compared in full everywhere. The
# sweep stays in one thread: qemu-user 7.2 hangs an i386 process that starts a thread.
run_target() {
  local target=$1
  cmake -S conversion -B "build/$target" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$target-linux-gnu.cmake" -DCONVERSION_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DKURSWANDLER_WERROR=ON
  cmake --build "build/$target"
  KURSWANDLER_DIFFERENTIAL_CASES=100000 KURSWANDLER_SWEEP_STRIDE=20011 KURSWANDLER_SWEEP_THREADS=1 \
    ctest --test-dir "build/$target" --output-on-failure -j "$jobs"
}

pids=()
for target in "${targets[@]}"; do
  run_target "$target" >"build/$target.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  echo "-- ${targets[$i]} (build/${targets[$i]}.log)"
  if wait "${pids[$i]}"; then
    grep -E '^ *[0-9]+/[0-9]+ Test .*(RecordedHardwareResults|HardwareDifferential\.|SingleAmountSweep)|tests passed|Total Test time' "build/${targets[$i]}.log"
  else
    cat "build/${targets[$i]}.log"
    failed+=("${targets[$i]}")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAIL: the conversion core on ${failed[*]}"
  exit 1
fi
