#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs them, then times a
# whole skelvane-cli build run against the limit program on the same page.
#
#   bench/run.sh [extra skelvane_bench flags, e.g. --sizes=1,10 --benchmark_filter=load]
#
# MIN_TIME (seconds per case, default 0.2) and WHOLE_MB (page size of the
# whole-process comparison, default 16) may be set in the environment.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
min_time=${MIN_TIME:-0.2}
whole_mb=${WHOLE_MB:-16}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELVANE_BENCHMARKS=ON \
  -DBUILD_TESTING=OFF >/dev/null
# Two jobs at most: the machine is shared.
ninja -C "$build" -j2 skelvane_bench skelvane_limit skelvane_write_page skelvane-cli

echo
echo "== engine benchmarks (min time ${min_time}s per case)"
"$build/bench/skelvane_bench" --benchmark_min_time="$min_time" "$@"

echo
echo "== whole process on a ${whole_mb} MB ordinary page (best of 5)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/skelvane_write_page" ordinary "$whole_mb" "$work/page.htm"
bytes=$(stat -c %s "$work/page.htm")

# Best wall time in nanoseconds of five runs of the command given.
best_of_5() {
  local best="" start stop took
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    stop=$(date +%s%N)
    took=$((stop - start))
    if [[ -z "$best" || "$took" -lt "$best" ]]; then best=$took; fi
  done
  echo "$best"
}

cli_ns=$(best_of_5 "$build/skelvane-cli" build "$work/page.htm" --account 12864 \
  --form-number 1 --template "$root/data/skmodel.txt" -o "$work/out.htm")
limit_ns=$(best_of_5 "$build/bench/skelvane_limit" "$work/page.htm" "$work/limit.htm")

# A build that silently failed would time nothing: the output must hold
# the processor's action.
if ! grep -q 'process.cgi' "$work/out.htm"; then
  echo "skelvane-cli build wrote no updated page" >&2
  exit 1
fi

awk -v b="$bytes" -v c="$cli_ns" -v l="$limit_ns" 'BEGIN {
  mb = b / 1048576
  cli = mb / (c / 1e9); lim = mb / (l / 1e9)
  printf "page: %d bytes; skelvane-cli build best %.1f ms, limit best %.1f ms\n", b, c / 1e6, l / 1e6
  # The ratio is how many times faster the limit runs.
  printf "skelvane-cli build: %.1f MB/s, limit: %.1f MB/s, ratio %.2f\n", cli, lim, lim / cli
}'
