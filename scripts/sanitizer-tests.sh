#!/usr/bin/env bash
# The sanitizer half of `make test`, run after the normal suite:
#   address  every test, built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   thread   the tests labelled "tsan" (event server, handlers, streamer), built with
#            ThreadSanitizer (build-tsan/)
#
#   sanitizer-tests.sh [address] [thread]     both when no argument is given
#
# Any report fails the run, also one from a process a test started (the program under test):
# the test presets send every ASan, LSan and TSan report to build-*/sanitizer-logs/, checked here.
# UBSan writes to standard error in a combined ASan build, and ends the process at once.
set -euo pipefail
cd "$(dirname "$0")/.."

legs=("$@")
((${#legs[@]})) || legs=(address thread)

# GCC's ThreadSanitizer cannot map its shadow memory on kernels that randomise mmap addresses with
# more bits than it expects, so its tests run without address randomisation where that is
# allowed (a container's seccomp profile may refuse it; then they run as they are).
no_aslr=()
if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" --addr-no-randomize)
fi

# Prints every report file under $1 and fails when there is one.
check_reports() {
  local logs="$1" found=0
  for report in "$logs"/*; do
    [[ -e "$report" ]] || continue
    found=1
    echo "---- sanitizer report: $report" >&2
    cat "$report" >&2
  done
  ((found == 0))
}

run_leg() {
  local preset="$1" launcher=()
  [[ "$preset" == tsan ]] && launcher=("${no_aslr[@]}")
  local logs="build-$preset/sanitizer-logs"
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  rm -rf "$logs"
  mkdir -p "$logs"
  echo "== $preset: tests"
  local status=0
  "${launcher[@]}" ctest --preset "$preset" || status=$?
  check_reports "$logs" || { echo "== $preset: sanitizer reports above" >&2; status=1; }
  return "$status"
}

status=0
for leg in "${legs[@]}"; do
  case "$leg" in
    address) run_leg asan || status=1 ;;
    thread) run_leg tsan || status=1 ;;
    *) echo "sanitizer-tests.sh: unknown sanitizer '$leg' (address, thread)" >&2; exit 2 ;;
  esac
done
exit "$status"
