#!/usr/bin/env bash
# The frame pipeline of the Windows build under Wine beside the native Linux build, one after the
# other in one run, with the machine's load before and after: figures of different runs on a
# shared machine do not compare.
#
#   bench/win32/frame_pipeline_wine_vs_native.sh [FILTER]   (default: the 1920x1080 frames)
#
# Needs build/ and build-win/ built. The Pillow baseline runs with the native build only (Wine's
# programs cannot start the Linux Python).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
filter="${1:-1920x1080}"
echo "load before: $(uptime)"
echo "== native (Linux build)"
"$root/build/bin/frame_pipeline_bench" --pillow_repeats=10 --benchmark_filter="$filter"
echo "== Windows build under Wine"
"$root/tests/support/wine-run" --layout single --timeout 1200 -- \
  "$root/build-win/bin/frame_pipeline_bench.exe" --pillow_repeats=0 --benchmark_filter="$filter"
echo "load after: $(uptime)"
