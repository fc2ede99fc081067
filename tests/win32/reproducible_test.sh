#!/usr/bin/env bash
# The same sources give the same zovan.exe, byte for byte, whatever folder and time they are
# built in: builds the program a second time in a tree of its own and compares it with the one
# of build-win/. The second tree is kept between runs, so later runs rebuild only what changed.
#
#   reproducible_test.sh SHIPPED_EXE SECOND_TREE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
shipped="$1" tree="$2"
cd "$root"
prefix="$(bash scripts/build-windows-deps.sh | tail -n 1)"
log="$tree.log"
mkdir -p "$(dirname "$tree")"
if ! { cmake --preset windows-cross -B "$tree" -DZOVAN_WIN_DEPS_PREFIX="$prefix" \
         -DZOVAN_BUILD_TESTS=OFF -DZOVAN_BUILD_BENCH=OFF &&
       cmake --build "$tree" --target zovan -j "${ZOVAN_JOBS:-6}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "reproducible_test: the second build failed" >&2
  exit 1
fi
if ! cmp "$shipped" "$tree/bin/zovan.exe"; then
  echo "reproducible_test: $shipped and $tree/bin/zovan.exe differ" >&2
  exit 1
fi
echo "reproducible_test: $(stat -c %s "$shipped") bytes, equal in both trees"
