#!/usr/bin/env bash
# Times kurswandler-cli on 1,000,000 lines of amounts against the same conversions called
# in a loop in one process, and on 1,000,000 lines that all fail against the converting
# ones (the median of ROUNDS runs of each, taken in turn), and gives the program's peak
# memory for 100,000 and for 1,000,000 lines. A measurement, not a test.
# Usage: cli/bench/bench.sh [ROUNDS]   (default 5; builds into build/cli-bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
build=build/cli-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKURSWANDLER_BUILD_GUI=OFF -DBUILD_TESTING=OFF \
  -DKURSWANDLER_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target kurswandler-cli cli_conversion_loop >/dev/null
cli=$build/cli/kurswandler-cli
loop=$build/cli/bench/cli_conversion_loop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$loop" write 1000000 "$work/1e6.txt"
"$loop" write-failing 1000000 "$work/failing.txt"
head -n 100000 "$work/1e6.txt" >"$work/1e5.txt"

# The program's wall time from start to exit, reading a file and writing one, and its
# messages another; the loop's own clock around its conversions alone. The last run's
# output goes first: the shell's truncating it on redirection would free its pages inside
# the timing.
run_program() {
  rm -f "$work/out.txt" "$work/errors.txt"
  local start=$EPOCHREALTIME
  LC_ALL=C "$cli" --separator=, DEM EUR <"$1" >"$work/out.txt" 2>"$work/errors.txt"
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", e - s }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

program_times=()
loop_times=()
failing_times=()
for ((round = 0; round < rounds; round++)); do
  failing_times+=("$(run_program "$work/failing.txt")")
  [ "$(wc -l <"$work/errors.txt")" -eq 1000000 ] || { echo "not every spoilt line failed"; exit 1; }
  program_times+=("$(run_program "$work/1e6.txt")")
  read -r seconds lines characters < <("$loop" run "$work/1e6.txt")
  loop_times+=("$seconds")
done
# Both converted the same amounts to the same texts: as many bytes, newlines aside.
[ "$lines" -eq 1000000 ] && [ "$(stat -c %s "$work/out.txt")" -eq $((characters + lines)) ] ||
  { echo "the program's output differs from the loop's results"; exit 1; }
program=$(median "${program_times[@]}")
loop_median=$(median "${loop_times[@]}")
echo "1,000,000 lines, median of $rounds: kurswandler-cli $program s, loop $loop_median s," \
  "ratio $(awk -v p="$program" -v l="$loop_median" 'BEGIN { printf "%.2f", p / l }')"
echo "  kurswandler-cli: ${program_times[*]}"
echo "  loop:            ${loop_times[*]}"
failing=$(median "${failing_times[@]}")
echo "1,000,000 failing lines, median of $rounds: kurswandler-cli $failing s, ratio to converting lines" \
  "$(awk -v f="$failing" -v p="$program" 'BEGIN { printf "%.2f", f / p }')"
echo "  failing lines:   ${failing_times[*]}"

for file in 1e5 1e6; do
  kilobytes=$( { LC_ALL=C /usr/bin/time -f %M "$cli" --separator=, DEM EUR <"$work/$file.txt" >/dev/null; } 2>&1)
  echo "peak memory (maximum resident set) for $file lines: $kilobytes KiB"
done
