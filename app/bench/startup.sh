#!/usr/bin/env bash
# Times start-up to the mapped window and the peak memory up to then, for Kurswandler and
# for a bare Qt window, alternating, on Xvfb with jwm; prints medians and ratios.
# Usage: app/bench/startup.sh BUILD_DIR [ROUNDS]   (BUILD_DIR configured with -DKURSWANDLER_BUILD_BENCHMARKS=ON)
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-21}
work=$(mktemp -d)
source "$(dirname "$0")/../tests/x11_session.sh"
trap 'end_x11_session; rm -rf "$work"' EXIT
start_x11_session "$work"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

measure() { LC_ALL=de_DE.UTF-8 "$build/app/bench/wait_for_window" "$@"; }
# One warm-up each, so that both start from the same file cache.
measure "$build/app/kurswandler" >/dev/null
measure "$build/app/bench/bare_window" >/dev/null
for _ in $(seq "$rounds"); do
  measure "$build/app/kurswandler" >>"$work/kurswandler"
  measure "$build/app/bench/bare_window" >>"$work/bare"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
k_ms=$(cut -f1 "$work/kurswandler" | median)
b_ms=$(cut -f1 "$work/bare" | median)
k_kb=$(cut -f2 "$work/kurswandler" | median)
b_kb=$(cut -f2 "$work/bare" | median)
printf '%-12s %12s %16s\n' "" "median ms" "median peak KiB"
printf '%-12s %12s %16s\n' kurswandler "$k_ms" "$k_kb" bare "$b_ms" "$b_kb"
awk -v a="$k_ms" -v b="$b_ms" -v c="$k_kb" -v d="$b_kb" \
  'BEGIN { printf "ratio        %12.3f %16.3f   (targets: 1.2 and 1.15)\n", a / b, c / d }'
