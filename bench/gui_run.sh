#!/usr/bin/env bash
# Builds the wizard's benchmarks in Release (build-bench/, or $BUILD) and
# runs them under xvfb-run: the longest event-loop stall while a page of
# GUI_MB megabytes (default 20) loads and builds in the real window, then
# the start-up time to the first shown window of the wizard and of an
# empty Qt Widgets window ($RUNS runs each, default 15).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build-bench}
runs=${RUNS:-15}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKELVANE_BENCHMARKS=ON \
  -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" -j2 skelvane skelvane_gui_bench skelvane_empty_window skelvane_startup_bench \
  help_file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Settings]\nmain dir=%s/\nsk_id=12864\n' "$build" > "$work/skelvane.ini"
export XDG_RUNTIME_DIR="$work"

echo "== event-loop stalls in the wizard's window"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/skelvane_gui_bench" "${GUI_MB:-20}"

echo
echo "== start-up to the first shown window"
SKELVANE_PROFILE_DIR="$work" XDG_CACHE_HOME="$work/cache" xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c "'$build/bench/skelvane_startup_bench' $runs '$build/skelvane' &&
         '$build/bench/skelvane_startup_bench' $runs '$build/bench/skelvane_empty_window'"
