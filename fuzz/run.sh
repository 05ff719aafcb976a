#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each one.
#
#   fuzz/run.sh [SECONDS [TARGET...]]     (default 30 s; targets: load build webbot rules profile)
#
# The hand-made seeds in fuzz/corpus/TARGET/ are only read; what the fuzzer
# finds goes to build-fuzz/corpus/TARGET/. A crash or mismatch leaves its
# input in fuzz/crashes/TARGET-... ; replay it with
#   build-fuzz/fuzz/fuzz_TARGET fuzz/crashes/TARGET-...
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-30}
shift || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then targets=(load build webbot rules profile); fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKELVANE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null || exit 1
# Two jobs at most: the machine is shared.
ninja -C "$build" -j2 "${targets[@]/#/fuzz_}" || exit 1

mkdir -p "$root/fuzz/crashes"
failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  extra=()
  # The webbot target compares against a quadratic reference.
  if [[ "$target" == webbot ]]; then extra=(-max_len=4096); fi
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "$work" "$root/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$root/fuzz/crashes/$target-" "${extra[@]}" \
      >"$build/fuzz_$target.log" 2>&1; then
    failed+=("$target")
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+[[:space:]]+DONE)' \
    "$build/fuzz_$target.log" || true
  grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz_$target.log" || true
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "findings in: ${failed[*]} (inputs in fuzz/crashes/, logs in build-fuzz/)"
  exit 1
fi
echo "no crash or mismatch"
