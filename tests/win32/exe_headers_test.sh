#!/usr/bin/env bash
# What the headers of the shipped zovan.exe promise a Windows user.
#
#   exe_headers_test.sh ZOVAN_EXE
set -euo pipefail
exe="$1"
headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
status=0
fail() {
  echo "exe_headers_test: $exe: $*" >&2
  status=1
}

# A windowed program: no console window opens beside it from Explorer or a shortcut.
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" ||
  fail "not a windowed (GUI subsystem) program: $(grep '^Subsystem' <<<"$headers")"

exit "$status"
