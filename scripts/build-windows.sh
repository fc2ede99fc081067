#!/usr/bin/env bash
# Cross-builds the Windows tree (build-win/bin/zovan.exe and the Windows test programs) with the
# windows-cross preset, after making sure its libraries are built, and checks that every program
# runs without DLLs of its own beside it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The deps script prints its prefix last; the build is pointed at exactly that one.
prefix="$(bash scripts/build-windows-deps.sh | tail -n 1)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
cmake --preset windows-cross -DZOVAN_WIN_DEPS_PREFIX="$prefix" >"$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }
cmake --build --preset windows-cross -j "${ZOVAN_JOBS:-6}"

# Only system DLLs may be imported; the mingw runtime (libstdc++, libgcc, winpthread) is linked in.
status=0
for exe in build-win/bin/*.exe; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }')"
  own="$(grep -viE '^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|shcore|ole32|oleaut32|comctl32|comdlg32|dwmapi|uxtheme|ws2_32|mswsock|iphlpapi|msvcrt|ucrtbase|bcrypt|crypt32|secur32|winmm|imm32|version|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)"
  if [[ -n "$own" ]]; then
    echo "build-windows: $exe needs DLLs that Windows does not have: $own" >&2
    status=1
  fi
done
exit "$status"
