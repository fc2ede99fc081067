#!/usr/bin/env bash
# The windows-cross preset finds the Windows libraries where ZOVAN_WIN_DEPS says, and where
# -DZOVAN_WIN_DEPS_PREFIX says when both are given. Configures only, in scratch build trees: the
# real prefix is reached through a link in a cache folder of the test's own.
#
#   deps_prefix_test.sh SCRATCH_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$1"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$root"

prefix="$(bash scripts/build-windows-deps.sh | tail -n 1)"
mkdir -p "$scratch/deps" "$scratch/other"
ln -s "$prefix" "$scratch/deps/prefix-3"
ln -s "$prefix" "$scratch/other/prefix"

# The folder the build found libjpeg-turbo's package in.
jpeg_dir() {
  sed -n 's/^libjpeg-turbo_DIR:PATH=//p' "$1/CMakeCache.txt"
}
configure() {
  local tree="$1"
  shift
  if ! cmake --preset windows-cross -B "$tree" "$@" >"$tree.log" 2>&1; then
    cat "$tree.log" >&2
    echo "deps_prefix_test: configuring $tree failed" >&2
    exit 1
  fi
}
status=0
expect_under() {
  local tree="$1" want="$2" got
  got="$(jpeg_dir "$tree")"
  if [[ "$got" != "$want"/* ]]; then
    echo "deps_prefix_test: $tree found libjpeg-turbo in '$got', not under $want" >&2
    status=1
  fi
}

ZOVAN_WIN_DEPS="$scratch/deps" configure "$scratch/from-env"
expect_under "$scratch/from-env" "$scratch/deps/prefix-3"

ZOVAN_WIN_DEPS="$scratch/deps" configure "$scratch/from-option" \
  -DZOVAN_WIN_DEPS_PREFIX="$scratch/other/prefix"
expect_under "$scratch/from-option" "$scratch/other/prefix"

# Without either, the deps script's default cache.
env -u ZOVAN_WIN_DEPS HOME="$scratch/home" bash -c 'mkdir -p "$HOME/.cache/zovan-win-deps" &&
  ln -s "$0" "$HOME/.cache/zovan-win-deps/prefix-3"' "$prefix"
env -u ZOVAN_WIN_DEPS HOME="$scratch/home" cmake --preset windows-cross -B "$scratch/default" \
  >"$scratch/default.log" 2>&1 || { cat "$scratch/default.log" >&2; exit 1; }
expect_under "$scratch/default" "$scratch/home/.cache/zovan-win-deps/prefix-3"

((status == 0)) && rm -rf "$scratch"
exit "$status"
